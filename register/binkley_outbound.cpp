// File attaches in binkd's outbound (FTS-5005), under the node's busy flag.
#include "register/binkley_outbound.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/cp437.hpp"
#include "platform/files.hpp"

namespace zb {

// Queues a file for another node by adding a line to that node's flow file while a lock file
// beside it is held. AttachFile is the way in; the two helpers give it the folder and the file
// stem. Failures come back as text, and a lock once taken is given up whether or not the line
// could be added.
std::string OutboundFolderFor(const std::string& outbound, std::uint16_t own_zone, const FtnAddress& to) {
  if (to.zone == own_zone) return outbound;
  char zone[8];
  std::snprintf(zone, sizeof zone, ".%03x", to.zone);
  // Trailing slashes go first, so that "/out/" and zone 2 give "/out.002", a folder beside the
  // outbound, not "/out/.002" inside it.
  std::string folder = outbound;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + zone;
}

std::string NodeFileStem(const FtnAddress& address) {
  char stem[16];
  std::snprintf(stem, sizeof stem, "%04x%04x", address.net, address.node);
  return stem;
}

std::string AttachFile(const std::string& outbound, std::uint16_t own_zone, const FtnAddress& to,
                       const std::string& file, std::chrono::milliseconds wait) {
  if (file.empty() || file.front() != '/') return file + ": not an absolute path";
  if (HasControlBytes(file)) return "the packet's path holds a control byte";
  const std::string folder = OutboundFolderFor(outbound, own_zone, to);
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return folder + ": " + std::strerror(errno);
  const std::string stem = folder + "/" + NodeFileStem(to);
  const std::string busy = stem + ".bsy";
  const auto give_up = std::chrono::steady_clock::now() + wait;
  FileDescriptor flag;
  for (;;) {
    flag = OpenFile(busy, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (flag.IsOpen()) break;
    if (errno != EEXIST) return busy + ": " + std::strerror(errno);
    // Looked at only after a failed try, so even a `wait` of 0 makes one attempt.
    if (std::chrono::steady_clock::now() >= give_up)
      return FtnAddressText(to) + " is busy (" + busy + "): try again after the mailer's session";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // The flag's existence is the lock; the pid inside is only information, so a failed write does
  // not stop the attach.
  [[maybe_unused]] const bool told = WriteAll(flag.Get(), pid.data(), pid.size());
  flag.Close();
  std::string why;
  {
    FileDescriptor flo = OpenFile(stem + ".flo", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    const std::string line = "^" + file + "\n";
    if (!flo.IsOpen() || !WriteAll(flo.Get(), line.data(), line.size()) || !flo.Close())
      why = stem + ".flo: " + std::strerror(errno);
  }
  // Runs after a failed append too, or the node would stay busy.
  CurrentFiles().Remove(busy);
  return why;
}

}  // namespace zb
