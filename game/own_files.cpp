// Telling whether a file name stands for one of the door's own files.
#include "game/own_files.hpp"

#include <cstdlib>
#include <vector>

#include "game/visit_log.hpp"
#include "game/word_draw.hpp"
#include "game/word_table.hpp"
#include "platform/cp437.hpp"
#include "platform/files.hpp"
#include "platform/program_exit.hpp"
#include "register/register_file.hpp"

namespace zb {
namespace {

// Compares each bulletin's file name with a list of the door's files and stops the program on a
// match. The list is built afresh for every lookup, so no paths are kept between checks. The check
// must run before a bulletin is written, since it protects a file only by ending the program
// first.
struct OwnFile {
  std::string what;       // for the sysop's line
  std::string host_path;  // as the door opens it
};

std::vector<OwnFile> OwnFiles() {
  std::vector<OwnFile> files = {
      {std::string("the settings ") + kSettingsFileName, ResolveFileName(kSettingsFileName)},
      {std::string("the word list ") + std::string(kWordListName), ResolveFileName(kWordListName)},
      {std::string("the word table ") + std::string(kWordTableName), ResolveFileName(kWordTableName)},
      {std::string("the player register ") + kRegisterFileName, ResolveFileName(kRegisterFileName)},
      {std::string("the register's lock ") + kRegisterLockName, ResolveFileName(kRegisterLockName)},
  };
  const char* setting = std::getenv(kVisitLogVariable);
  const LogTarget log = VisitLogTarget(setting);
  // A log that does not go to a file has no path a bulletin could replace, so it stays off the
  // list.
  if (log.kind == LogTarget::kFile) {
    // The default name is found in any letter case, as the door's other files are.
    files.push_back({"the visit log " + log.path, setting == nullptr ? ResolveFileName(log.path) : log.path});
  }
  return files;
}

void CheckBulletin(std::string_view cp437_name, int line, const char* kind) {
  const auto own = OwnFileNamedBy(cp437_name);
  if (!own) return;
  StopProgram(kExitBulletinIsOwnFile,
              SysopLine(std::string(kSettingsFileName) + " line " + std::to_string(line) + ": the " + kind +
                        " bulletin \"" + Utf8FromCp437(cp437_name) + "\" is " + *own +
                        "; writing it would replace that file, so nothing was written"));
}

}  // namespace

std::optional<std::string> OwnFileNamedBy(std::string_view cp437_name) {
  if (cp437_name.empty()) return std::nullopt;
  const std::string path = ResolveFileName(cp437_name);
  for (const OwnFile& own : OwnFiles()) {
    // The first match in list order wins: if ZORBELIN_LOG points at the register, the answer names
    // the register, which is listed before the log.
    if (NameTheSameFile(path, own.host_path)) return own.what;
  }
  return std::nullopt;
}

void StopIfABulletinIsAnOwnFile(const Settings& settings) {
  CheckBulletin(settings.ansi_bulletin, 4, "ANSI");
  CheckBulletin(settings.plain_bulletin, 6, "plain");
  CheckBulletin(settings.html_page, 12, "HTML");
}

void SweepOwnTemporariesWithTheRegister() { SetOtherLeftoverNames(IsTemporaryWordFileName); }

}  // namespace zb
