// Telling whether a file name stands for one of the door's own files.
#include "game/own_files.hpp"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "game/register_file.hpp"
#include "game/word_draw.hpp"
#include "platform/cp437.hpp"
#include "platform/files.hpp"
#include "platform/program_exit.hpp"

namespace zb {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultLogName = "zorbeln.log";
constexpr int kMostLinksFollowed = 40;  // as the kernel's own limit

struct OwnFile {
  std::string what;       // for the sysop's line
  std::string host_path;  // as the door opens it
};

std::vector<OwnFile> OwnFiles() {
  std::vector<OwnFile> files = {
      {std::string("the settings ") + kSettingsFileName, ResolveFileName(kSettingsFileName)},
      {std::string("the word list ") + std::string(kWordListName), ResolveFileName(kWordListName)},
      {std::string("the player register ") + kRegisterFileName, ResolveFileName(kRegisterFileName)},
      {std::string("the register's lock ") + kRegisterLockName, ResolveFileName(kRegisterLockName)},
  };
  // ZORBELIN_LOG: a path, "-" for stderr, empty for no log.
  const char* log = std::getenv("ZORBELIN_LOG");
  if (log == nullptr) {
    files.push_back({std::string("the visit log ") + kDefaultLogName, ResolveFileName(kDefaultLogName)});
  } else if (std::string_view(log) != "" && std::string_view(log) != "-") {
    files.push_back({std::string("the visit log ") + log, log});
  }
  return files;
}

std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The path a write to `path` ends up at: symbolic links of the last component followed
// (also a link to a file that does not exist yet), the folder made canonical.
fs::path WhereWritten(std::string path) {
  for (int i = 0; i < kMostLinksFollowed; ++i) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n < 0) break;
    const fs::path next(std::string(target, static_cast<std::size_t>(n)));
    path = next.is_absolute() ? next.string() : (fs::path(path).parent_path() / next).string();
  }
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  const fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
  return folder / absolute.filename();
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  // One of them is still to be made: the same place, the name in any letter case (the
  // door finds its files so).
  const fs::path wa = WhereWritten(a);
  const fs::path wb = WhereWritten(b);
  return wa.parent_path() == wb.parent_path() &&
         AsciiLower(wa.filename().string()) == AsciiLower(wb.filename().string());
}

void CheckBulletin(std::string_view cp437_name, int line, const char* kind) {
  const auto own = OwnFileNamedBy(cp437_name);
  if (!own) return;
  StopProgram(kExitBulletinIsOwnFile, "Zorbelin: " + std::string(kSettingsFileName) + " line " + std::to_string(line) +
                                          ": the " + kind + " bulletin \"" + Utf8FromCp437(cp437_name) + "\" is " +
                                          *own + "; writing it would replace that file, so nothing was written");
}

}  // namespace

std::optional<std::string> OwnFileNamedBy(std::string_view cp437_name) {
  if (cp437_name.empty()) return std::nullopt;
  const std::string path = ResolveFileName(cp437_name);
  for (const OwnFile& own : OwnFiles()) {
    if (SameFile(path, own.host_path)) return own.what;
  }
  return std::nullopt;
}

void StopIfABulletinIsAnOwnFile(const Settings& settings) {
  CheckBulletin(settings.ansi_bulletin, 4, "ANSI");
  CheckBulletin(settings.plain_bulletin, 6, "plain");
}

}  // namespace zb
