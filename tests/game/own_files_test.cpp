// Bulletin names that stand for one of the door's own files: found in any case, by
// another path, through links, before the file exists; every other name is harmless.
#include "game/own_files.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/program_exit.hpp"
#include "support/fakes.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope (unset: nullptr).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct NameCase {
  const char* name;
  const char* own;  // a word of what it is found to be, or null for a harmless name
};

TEST(OwnFiles, NamesThatResolveToTheDoorsOwnFiles) {
  TempFolder folder;
  ScopedEnv no_log_setting("ZORBELIN_LOG", nullptr);
  WriteFile("zorbeln.cfg", "Zorbelin\r\n5\r\n");
  WriteFile("ZORBELN.DAT", "ZRBN");
  WriteFile("zorbeln.usr", std::string(64000, '\0'));
  WriteFile("zorbeln.lck", "");
  WriteFile("zorbeln.ans", "an old bulletin\r\n");
  fs::create_directory("text");
  fs::create_symlink("../zorbeln.usr", "text/bull.asc");
  fs::create_symlink("zorbeln.log", "visits.txt");  // the log is not there yet
  fs::create_hard_link("zorbeln.usr", "copy.usr");
  fs::create_directory_symlink(".", "door");
  // clang-format off
  const NameCase cases[] = {
      {"zorbeln.usr", "register"},
      {"ZORBELN.USR", "register"},
      {"./zorbeln.usr", "register"},
      {"text/../Zorbeln.Usr", "register"},
      {"door/zorbeln.usr", "register"},  // through a linked folder
      {"text/bull.asc", "register"},     // a link to it
      {"copy.usr", "register"},          // a hard link of it
      {"zorbeln.dat", "word list"},
      {"ZORBELN.IDX", "word table"},      // not made yet
      {"ZORBELN.LCK", "lock"},
      {"zorbeln.CFG", "settings"},
      {"ZORBELN.LOG", "log"},             // not made yet
      {"visits.txt", "log"},              // a link to where it will be
      {"zorbeln.ans", nullptr},
      {"text/zorbeln.asc", nullptr},      // the same name in another folder
      {"zorbeln.usr.bak", nullptr},
      {"zorbeln", nullptr},
      {"", nullptr},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto own = OwnFileNamedBy(c.name);
    if (c.own == nullptr) {
      EXPECT_FALSE(own) << *own;
    } else {
      ASSERT_TRUE(own);
      EXPECT_NE(own->find(c.own), std::string::npos) << *own;
    }
  }
}

TEST(OwnFiles, TheRegisterCountsBeforeItExistsAndTheLogWhereZorbelinLogPutsIt) {
  TempFolder folder;
  fs::create_directory("logs");
  const std::string log = (folder.Path() / "logs" / "visits.log").string();
  const struct {
    const char* log_setting;  // ZORBELIN_LOG, or null when unset
    const char* name;
    bool own;
  } cases[] = {
      {nullptr, "Zorbeln.Usr", true},      {log.c_str(), "logs/visits.log", true},
      {log.c_str(), "zorbeln.log", false}, {"-", "zorbeln.log", false},
      {"", "zorbeln.log", false},          {"", "zorbeln.usr", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.log_setting ? c.log_setting : "(unset)") + " " + c.name);
    ScopedEnv log_setting("ZORBELIN_LOG", c.log_setting);
    EXPECT_EQ(OwnFileNamedBy(c.name).has_value(), c.own);
  }
}

TEST(OwnFiles, ABulletinNamedLikeAnOwnFileStopsWithOneSysopLine) {
  TempFolder folder;
  ScopedEnv no_log_setting("ZORBELIN_LOG", nullptr);
  const struct {
    const char* ansi;
    const char* plain;
    const char* line;  // in the message, or null when nothing stops
  } cases[] = {
      {"zorbeln.ans", "ZORBELN.USR", "line 6"},
      {"ZORBELN.DAT", "zorbeln.asc", "line 4"},
      {"zorbeln.ans", "zorbeln.asc", nullptr},
      {"", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ansi) + " " + c.plain);
    Settings settings;
    settings.ansi_bulletin = c.ansi;
    settings.plain_bulletin = c.plain;
    try {
      StopIfABulletinIsAnOwnFile(settings);
      EXPECT_EQ(c.line, nullptr) << "no stop";
    } catch (const ProgramExit& stop) {
      ASSERT_NE(c.line, nullptr) << stop.sysop_message;
      EXPECT_EQ(stop.code, kExitBulletinIsOwnFile);
      EXPECT_EQ(stop.sysop_message.find("Zorbelin: ZORBELN.CFG " + std::string(c.line)), 0u) << stop.sysop_message;
      EXPECT_EQ(stop.sysop_message.find('\n'), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace zb::test
