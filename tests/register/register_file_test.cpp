// The register file: its bytes, loading, creating, and saves that keep the old file and
// what other nodes saved meanwhile (also with two real processes).
#include "register/register_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "game/own_files.hpp"
#include "platform/cp437.hpp"
#include "support/fakes.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

constexpr int kChildCrashed = 250;

// Runs `body` in a child process and returns its exit code (the code of a program stop,
// or what `body` returns).
int InChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = kChildCrashed;
    try {
      code = body();
    } catch (const ProgramExit& stop) {
      code = stop.code;
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : kChildCrashed;
}

std::unique_ptr<PlayerRegister> NewRegister() {
  auto players = std::make_unique<PlayerRegister>();
  players->Clear();
  return players;
}

std::string Bytes(const PlayerRegister& players) {
  return std::string(reinterpret_cast<const char*>(players.Raw().data()), players.Raw().size());
}

// Two callers on disk: KALLE in record 1, MATTI in record 2.
std::unique_ptr<PlayerRegister> TwoCallers() {
  auto players = NewRegister();
  players->Add(1, "KALLE");
  players->SetDayStamp(1, 500);
  players->SetScore(1, 10);
  players->SetGamesLeft(1, 1);
  players->Add(2, "MATTI");
  players->SetDayStamp(2, 500);
  players->SetScore(2, 3);
  return players;
}

std::unique_ptr<PlayerRegister> LoadedRegister() {
  auto players = std::make_unique<PlayerRegister>();
  LoadRegister(*players);
  return players;
}

std::set<std::string> FolderEntries() {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

TEST(RegisterFile, CreateWritesSixteenHundredEmptyRecords) {
  TempFolder folder;
  EXPECT_FALSE(RegisterExists());
  auto players = std::make_unique<PlayerRegister>();
  CreateRegister(*players);
  EXPECT_TRUE(RegisterExists());
  const std::string file = ReadFile("zorbeln.usr");
  ASSERT_EQ(file.size(), 64000u);
  std::string record = "\x1E";
  for (int c = 0xDC; c <= 0xF9; ++c) record.push_back(static_cast<char>(c));
  record += std::string(9, '\0');
  for (int n = 0; n < kRecordCount; ++n) {
    ASSERT_EQ(Hex(file.substr(static_cast<std::size_t>(n) * 40, 40)), Hex(record)) << "record " << n + 1;
  }
  EXPECT_EQ(Bytes(*players), file);
}

TEST(RegisterFile, CreateLoadsARegisterThatAppearedMeanwhile) {
  TempFolder folder;
  const std::string other = Bytes(*TwoCallers());
  WriteFile("zorbeln.usr", other);
  auto players = std::make_unique<PlayerRegister>();
  CreateRegister(*players);
  EXPECT_EQ(ReadFile("zorbeln.usr"), other);
  EXPECT_EQ(players->FindByName("MATTI"), 2);
}

TEST(RegisterFile, NameIsFoundInAnyCaseAndKeptOnSave) {
  TempFolder folder;
  WriteFile("ZorBeln.USR", Bytes(*TwoCallers()));
  ASSERT_TRUE(RegisterExists());
  auto players = LoadedRegister();
  players->SetScore(1, 77);
  SaveRegister(*players, 1);
  EXPECT_EQ(FolderEntries().count("zorbeln.usr"), 0u);
  EXPECT_EQ(LoadedRegister()->Score(1), 77);
  EXPECT_EQ(ReadFile("ZorBeln.USR").size(), 64000u);
}

// Another user who could open the lock file could hold it and stop every node's save.
TEST(RegisterFile, TheLockFileIsForTheOwnerAndGroupOnlyUnlessTheSysopSetsAnotherMode) {
  TempFolder folder;
  const mode_t old_mask = ::umask(0);
  auto players = std::make_unique<PlayerRegister>();
  CreateRegister(*players);
  struct stat st {};
  ASSERT_EQ(::stat("zorbeln.lck", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  ASSERT_EQ(::chmod("zorbeln.lck", 0600), 0);
  SaveRegister(*players, 1);
  ASSERT_EQ(::stat("zorbeln.lck", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ::umask(old_mask);
}

TEST(RegisterFile, ALinkedRegisterStaysLinkedAndItsTargetIsSaved) {
  TempFolder folder;
  std::filesystem::create_directory("data");
  WriteFile("data/players.usr", Bytes(*TwoCallers()));
  std::filesystem::create_symlink("data/players.usr", "zorbeln.usr");
  auto players = LoadedRegister();
  players->SetScore(2, 55);
  SaveRegister(*players, 2);
  EXPECT_TRUE(std::filesystem::is_symlink("zorbeln.usr"));
  EXPECT_EQ(LoadedRegister()->Score(2), 55);
}

// Killed runs leave register copies and word files; only the door's own names, only
// regular files and only old ones go, under the lock of a create or a save.
TEST(RegisterFile, TheLockRemovesOldTemporariesOfTheDoorsOwnNamesOnly) {
  TempFolder folder;
  const std::string word_stem = Utf8FromCp437("$$_zorbe.\xDB\xB2\xB1.");
  const struct {
    std::string name;
    bool old;
    bool removed;
  } cases[] = {
      {"zorbeln.usr.aB3xZ9", true, true},   {word_stem + "Qw12Er", true, true},
      {"zorbeln.usr.aB3xZ8", false, false}, {word_stem + "Qw12Es", false, false},
      {"zorbeln.usr.bak", true, false},     {"zorbeln.usr.aB3xZ90", true, false},
      {"zorbeln.usr.aB-xZ9", true, false},  {"old.zorbeln.usr.aB3xZ9", true, false},
      {"zorbeln.asc.aB3xZ9", true, false},  {word_stem + "Qw12E", true, false},
      {"$$_zorbe.Qw12Er", true, false},
  };
  const auto two_hours_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
  for (const auto& c : cases) {
    WriteFile(c.name, "left over");
    if (c.old) std::filesystem::last_write_time(c.name, two_hours_ago);
  }
  // An old link and an old folder of the register copies' pattern stay too.
  WriteFile("outside", "a sysop's file");
  std::filesystem::create_symlink("outside", "zorbeln.usr.Link01");
  std::filesystem::create_directory("zorbeln.usr.Dir001");
  std::filesystem::last_write_time("zorbeln.usr.Dir001", two_hours_ago);

  SweepOwnTemporariesWithTheRegister();
  auto players = std::make_unique<PlayerRegister>();
  CreateRegister(*players);
  for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(c.name), !c.removed) << c.name;
  EXPECT_TRUE(std::filesystem::is_symlink("zorbeln.usr.Link01"));
  EXPECT_TRUE(std::filesystem::is_directory("zorbeln.usr.Dir001"));
  EXPECT_EQ(ReadFile("outside"), "a sysop's file");

  WriteFile("zorbeln.usr.Late01", "left over");
  std::filesystem::last_write_time("zorbeln.usr.Late01", two_hours_ago);
  SaveRegister(*players, 1);
  EXPECT_FALSE(std::filesystem::exists("zorbeln.usr.Late01"));
}

TEST(RegisterFile, ShortFileStopsWithReadShortAndLongerFileLoadsItsFirst64000Bytes) {
  TempFolder folder;
  auto players = std::make_unique<PlayerRegister>();
  EXPECT_EQ(StopCode([&] { LoadRegister(*players); }), 2);
  for (const std::size_t size : {std::size_t{0}, std::size_t{40}, std::size_t{63999}}) {
    WriteFile("zorbeln.usr", std::string(size, 'x'));
    EXPECT_EQ(StopCode([&] { LoadRegister(*players); }), 100) << size << " bytes";
  }

  const std::string bytes = Bytes(*TwoCallers());
  WriteFile("zorbeln.usr", bytes + "trailing bytes");
  EXPECT_EQ(StopCode([&] { LoadRegister(*players); }), -1);
  EXPECT_EQ(Bytes(*players), bytes);
  SaveRegister(*players, 1);
  EXPECT_EQ(ReadFile("zorbeln.usr"), bytes);
}

TEST(RegisterFile, SaveKeepsThePermissionsOfTheOldFile) {
  TempFolder folder;
  WriteFile("zorbeln.usr", Bytes(*TwoCallers()));
  ASSERT_EQ(::chmod("zorbeln.usr", 0640), 0);
  auto players = LoadedRegister();
  SaveRegister(*players, 2);
  struct stat st {};
  ASSERT_EQ(::stat("zorbeln.usr", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Root (a sysop's tool) saving a register of the BBS's user: the register stays the
// user's, and a lock made now is the user's too, so the door can still open both.
TEST(RegisterFile, RootSavingKeepsTheOwnerGroupAndModeOfTheRegisterAndItsNewLock) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  constexpr uid_t kBbsUser = 12345;
  constexpr gid_t kBbsGroup = 12346;
  TempFolder folder;
  WriteFile("zorbeln.usr", Bytes(*TwoCallers()));
  ASSERT_EQ(::chown("zorbeln.usr", kBbsUser, kBbsGroup), 0);
  ASSERT_EQ(::chmod("zorbeln.usr", 0620), 0);
  ASSERT_FALSE(std::filesystem::exists("zorbeln.lck"));
  ChangeRegister([](PlayerRegister& players) {
    players.SetScore(1, 99);
    return true;
  });
  for (const char* name : {"zorbeln.usr", "zorbeln.lck"}) {
    struct stat st {};
    ASSERT_EQ(::stat(name, &st), 0);
    EXPECT_EQ(st.st_uid, kBbsUser) << name;
    EXPECT_EQ(st.st_gid, kBbsGroup) << name;
  }
  struct stat st {};
  ASSERT_EQ(::stat("zorbeln.usr", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0620u);
  EXPECT_EQ(LoadedRegister()->Score(1), 99);
}

// A register that is a FIFO or a device stops a load or a save at once with access
// denied, never hanging in the open nor reading the device.
TEST(RegisterFile, ARegisterThatIsNoPlainFileStopsAtOnce) {
  for (const bool fifo : {true, false}) {
    TempFolder folder;
    if (fifo) {
      ASSERT_EQ(::mkfifo("zorbeln.usr", 0600), 0);
    } else {
      std::filesystem::create_symlink("/dev/zero", "zorbeln.usr");
    }
    auto players = std::make_unique<PlayerRegister>();
    players->Clear();
    players->Add(1, "MATTI");
    EXPECT_EQ(StopCode([&] { LoadRegister(*players); }), 5) << (fifo ? "FIFO" : "/dev/zero");
    EXPECT_EQ(StopCode([&] { SaveRegister(*players, 1); }), 5) << (fifo ? "FIFO" : "/dev/zero");
  }
}

TEST(RegisterFile, AFullDiskStopsWith101AndLeavesTheOldFile) {
  TempFolder folder;
  const std::string old = Bytes(*TwoCallers());
  WriteFile("zorbeln.usr", old);
  const auto before = FolderEntries();
  const int code = InChild([] {
    auto players = LoadedRegister();
    players->SetScore(1, 99);
    // Files may grow to 1000 bytes only: the write of the new register runs out of room.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    SaveRegister(*players, 1);
    return 0;
  });
  EXPECT_EQ(code, 101);
  EXPECT_EQ(ReadFile("zorbeln.usr"), old);
  auto after = FolderEntries();
  after.erase("zorbeln.lck");
  EXPECT_EQ(after, before);  // no half-written file left behind
}

// A read-only register as a user who may not write it (root may write anything, so the
// child drops to nobody first).
TEST(RegisterFile, AReadOnlyRegisterStopsCreateAndSaveAndStaysAsItWas) {
  TempFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
  const std::string old = Bytes(*TwoCallers());
  WriteFile("zorbeln.usr", old);
  ASSERT_EQ(::chmod("zorbeln.usr", 0444), 0);
  auto as_reader = [](const std::function<int()>& body) {
    return InChild([&] {
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return kChildCrashed;
      return body();
    });
  };

  EXPECT_EQ(as_reader([] { return RegisterExists() ? 1 : 0; }), 0);
  EXPECT_EQ(as_reader([] {
              auto players = std::make_unique<PlayerRegister>();
              CreateRegister(*players);
              return 0;
            }),
            5);
  EXPECT_EQ(ReadFile("zorbeln.usr"), old);
  EXPECT_EQ(as_reader([] {
              auto players = LoadedRegister();
              players->SetScore(1, 99);
              SaveRegister(*players, 1);
              return 0;
            }),
            5);
  EXPECT_EQ(ReadFile("zorbeln.usr"), old);
}

// What another node does to the file between this visit's load and its save.
struct MergeCase {
  const char* what;
  std::function<int(PlayerRegister&)> visit;   // changes the loaded copy, returns the caller's record
  std::function<void(PlayerRegister&)> other;  // changes the file's register; null: removes the file
  int expected_stop;                           // -1: the save succeeds
  int expected_record;
  std::function<void(const PlayerRegister&)> check;  // the file afterwards
};

TEST(RegisterFileSave, PutsOnlyTheCallersRecordIntoTheFileAsItIsNow) {
  const MergeCase cases[] = {
      {"another node changed another caller",
       [](PlayerRegister& p) {
         p.SetScore(1, 12);
         return 1;
       },
       [](PlayerRegister& p) { p.SetScore(2, 8); }, -1, 1,
       [](const PlayerRegister& p) {
         EXPECT_EQ(p.Score(1), 12);
         EXPECT_EQ(p.Score(2), 8);
       }},
      {"another node gave the new caller's slot to someone else",
       [](PlayerRegister& p) {
         p.Add(3, "UUSI");
         p.SetGamesLeft(3, 7);
         return 3;
       },
       [](PlayerRegister& p) { p.Add(3, "TOINEN"); }, -1, 4,
       [](const PlayerRegister& p) {
         EXPECT_EQ(p.Name(3), "TOINEN");
         EXPECT_EQ(p.Name(4), "UUSI");
         EXPECT_EQ(p.DayStamp(4), 1);
         EXPECT_EQ(p.GamesLeft(4), 7);
       }},
      {"another node added the same caller elsewhere",
       [](PlayerRegister& p) {
         p.Add(3, "UUSI");
         p.SetDayStamp(3, 600);
         p.SetGamesLeft(3, 7);
         return 3;
       },
       [](PlayerRegister& p) {
         p.Add(3, "TOINEN");
         p.Add(4, "UUSI");
         p.SetScore(4, 5);
       },
       -1, 4,
       [](const PlayerRegister& p) {
         EXPECT_EQ(p.Name(3), "TOINEN");
         EXPECT_EQ(p.FindByName("UUSI"), 4);
         EXPECT_EQ(p.DayStamp(4), 600);
         EXPECT_EQ(p.GamesLeft(4), 7);
         EXPECT_EQ(p.Name(5), Cp437("▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙"));
       }},
      {"the file was removed",
       [](PlayerRegister& p) {
         p.SetScore(2, 4);
         return 2;
       },
       nullptr, -1, 2,
       [](const PlayerRegister& p) {
         EXPECT_EQ(p.Score(1), 10);
         EXPECT_EQ(p.Score(2), 4);
       }},
      {"another node filled every free slot",
       [](PlayerRegister& p) {
         p.Add(3, "UUSI");
         return 3;
       },
       [](PlayerRegister& p) {
         for (int r = 3; r <= kRecordCount; ++r) p.Add(r, std::to_string(r));
       },
       1, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    WriteFile("zorbeln.usr", Bytes(*TwoCallers()));
    auto mine = LoadedRegister();
    const int caller = c.visit(*mine);

    if (c.other) {
      auto theirs = LoadedRegister();
      c.other(*theirs);
      WriteFile("zorbeln.usr", Bytes(*theirs));
    } else {
      std::filesystem::remove("zorbeln.usr");
    }
    const std::string on_disk = ReadFile("zorbeln.usr");

    int record = 0;
    EXPECT_EQ(StopCode([&] { record = SaveRegister(*mine, caller); }), c.expected_stop);
    if (c.expected_stop >= 0) {
      EXPECT_EQ(ReadFile("zorbeln.usr"), on_disk);
      continue;
    }
    EXPECT_EQ(record, c.expected_record);
    auto saved = LoadedRegister();
    EXPECT_EQ(Bytes(*saved), Bytes(*mine));
    c.check(*saved);
  }
}

// One node's visit: find or add the caller, give it a score, wait until every node has
// loaded, then save.
struct NodeVisit {
  const char* name;
  std::int32_t score;
};

int RunNode(const NodeVisit& node, int ready_fd, int go_fd) {
  auto players = LoadedRegister();
  int caller = players->FindByName(node.name).value_or(0);
  if (caller == 0) {
    caller = players->FindFreeSlot().value();
    players->Add(caller, node.name);
  }
  players->SetScore(caller, node.score);
  const char byte = 'r';
  if (::write(ready_fd, &byte, 1) != 1) return kChildCrashed;
  ::close(ready_fd);
  char go = 0;
  if (::read(go_fd, &go, 1) != 1) return kChildCrashed;
  SaveRegister(*players, caller);
  return 0;
}

TEST(RegisterFileSave, TwoProcessesSavingAtOnceBothKeepTheirChanges) {
  const std::pair<NodeVisit, NodeVisit> cases[] = {
      {{"KALLE", 41}, {"MATTI", 42}},    // two known callers
      {{"UUSI A", 43}, {"UUSI B", 44}},  // two newcomers, both loaded record 3 as free
      {{"KALLE", 45}, {"UUSI B", 46}},
  };
  for (const auto& [first, second] : cases) {
    SCOPED_TRACE(std::string(first.name) + " and " + second.name);
    TempFolder folder;
    WriteFile("zorbeln.usr", Bytes(*TwoCallers()));
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (const NodeVisit* node : {&first, &second}) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        int code = kChildCrashed;
        try {
          code = RunNode(*node, ready[1], go[0]);
        } catch (const ProgramExit& stop) {
          code = stop.code;
        } catch (...) {
        }
        ::_exit(code);
      }
      children.push_back(pid);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char byte = 0;
    int loaded = 0;
    while (loaded < 2 && ::read(ready[0], &byte, 1) == 1) ++loaded;
    EXPECT_EQ(loaded, 2);
    const char both[2] = {'g', 'g'};
    EXPECT_EQ(::write(go[1], both, 2), 2);
    ::close(go[1]);
    ::close(ready[0]);
    for (const pid_t pid : children) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    auto saved = LoadedRegister();
    for (const NodeVisit* node : {&first, &second}) {
      const auto record = saved->FindByName(node->name);
      ASSERT_TRUE(record.has_value()) << node->name;
      EXPECT_EQ(saved->Score(*record), node->score) << node->name;
    }
    EXPECT_TRUE(saved->FindByName("KALLE").has_value());
    EXPECT_TRUE(saved->FindByName("MATTI").has_value());
    const int newcomers = (first.name[0] == 'U') + (second.name[0] == 'U');
    EXPECT_EQ(saved->FindFreeSlot(), 3 + newcomers);
  }
}

}  // namespace
}  // namespace zb::test

namespace zb::test {
namespace {

// The same caller on two nodes at once: each visit loaded the record before the other
// saved, and both visits' points and used games must count.
TEST(RegisterFileSave, TheSameCallerOnTwoNodesKeepsBothVisits) {
  struct Case {
    const char* what;
    std::int32_t stamp_on_disk;  // before both visits
    std::uint8_t games_on_disk;
  };
  const Case cases[] = {
      {"both on a day already begun", 700, 6},
      {"both gave today's allowance", 600, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    auto start = TwoCallers();
    start->SetDayStamp(1, c.stamp_on_disk);
    start->SetGamesLeft(1, c.games_on_disk);
    start->SetScore(1, 10);
    WriteFile("zorbeln.usr", Bytes(*start));

    auto first = LoadedRegister();
    auto second = LoadedRegister();
    CallerBaseline base;
    base.score = 10;
    for (PlayerRegister* node : {first.get(), second.get()}) {
      if (c.stamp_on_disk != 700) {
        node->SetDayStamp(1, 700);  // today's allowance of 5
        node->SetGamesLeft(1, 5);
      }
    }
    base.games = first->GamesLeft(1);
    base.granted = c.stamp_on_disk != 700;
    // The first node plays two games and wins both, the second one game and loses it.
    first->SetGamesLeft(1, static_cast<std::uint8_t>(base.games - 2));
    first->SetScore(1, 14);
    second->SetGamesLeft(1, static_cast<std::uint8_t>(base.games - 1));
    second->SetScore(1, 9);
    SaveRegister(*first, 1, base);
    SaveRegister(*second, 1, base);

    auto saved = LoadedRegister();
    EXPECT_EQ(saved->DayStamp(1), 700);
    EXPECT_EQ(saved->GamesLeft(1), base.games - 3);
    EXPECT_EQ(saved->Score(1), 13);
  }
}

}  // namespace
}  // namespace zb::test

namespace zb::test {
namespace {

TEST(RegisterFileView, ListsWhatIsSavedAndNotTheVisitsUnsavedChanges) {
  TempFolder folder;
  WriteFile("zorbeln.usr", Bytes(*TwoCallers()));
  auto mine = LoadedRegister();
  mine->Add(3, "UUSI");  // this visit's newcomer, not saved yet
  mine->SetScore(3, 2);
  mine->SetScore(1, 40);  // points a save has not written yet
  auto theirs = LoadedRegister();
  theirs->SetScore(2, 30);  // another node's save during this visit
  theirs->Add(3, "TOINEN");
  WriteFile("zorbeln.usr", Bytes(*theirs));
  const std::string on_disk = ReadFile("zorbeln.usr");

  auto view = std::make_unique<PlayerRegister>();
  SavedRegisterView(*mine, *view);
  EXPECT_EQ(Bytes(*view), on_disk);
  EXPECT_EQ(ReadFile("zorbeln.usr"), on_disk);  // only read

  std::filesystem::remove("zorbeln.usr");
  SavedRegisterView(*mine, *view);
  EXPECT_EQ(Bytes(*view), Bytes(*mine));
}

}  // namespace
}  // namespace zb::test
