// zorbeln-reg season: the closing season's list kept in a dated file, every score to 0.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "platform/files.hpp"
#include "register/day_stamp_calendar.hpp"
#include "tools/reg/reg_tool.hpp"

namespace zb::reg {

// Creates a new file beside the register for the old season's list; never overwrites.
namespace {

std::optional<std::string> WriteSeasonFile(const std::string& text, std::string& why) {
  const std::string base = "zorbeln-season-" + IsoDate(SystemClock().Today());
  for (int n = 1; n < 100; ++n) {
    std::string name = base;
    if (n > 1) name.append("-").append(std::to_string(n));
    name += ".txt";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      why = name + ": cannot create: " + std::strerror(errno);
      return std::nullopt;
    }
    const bool ok = WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    const int err = errno;
    if (::close(fd) != 0 || !ok) {
      ::unlink(name.c_str());
      why = name + ": cannot write: " + std::strerror(ok ? errno : err);
      return std::nullopt;
    }
    return name;
  }
  why = base + ": too many season files of today";
  return std::nullopt;
}

}  // namespace

int Season(const Args& args, const Tool& tool) {
  if (!args.empty()) return Usage();
  return Change([&](PlayerRegister& players, std::string& report) -> std::string {
    std::string why;
    const std::string text =
        "Zorbelin: PARHAAT PELAAJAT " + MadeText() + " (" + tool.file_label + ")\n" + TopList(players, kDefaultTop);
    const auto file = WriteSeasonFile(text, why);
    if (!file) return why;
    for (int slot = 1; slot <= kRecordCount; ++slot) players.SetScore(slot, 0);
    report = "the old list is in " + *file + "; every score is 0\n";
    return {};
  });
}

}  // namespace zb::reg
