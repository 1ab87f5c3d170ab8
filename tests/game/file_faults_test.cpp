// The door's file faults without root, small disks or limits: a stand-in for the host's
// files refuses an open, runs out of room or finds the lock held, and each stop must give
// its I/O error, name the file, and leave the register, the bulletins and the folder as
// they were. Also the lock's bounded wait and the farewell sent before the save.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "expand/splay_encoder.hpp"
#include "game/bulletins.hpp"
#include "game/visit.hpp"
#include "game/visit_state.hpp"
#include "game/word_draw.hpp"
#include "platform/cp437.hpp"
#include "platform/signals.hpp"
#include "register/register_file.hpp"
#include "support/fakes.hpp"
#include "support/faulty_files.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

const char* const kSettings = "Zorbelin\r\n5\r\n\r\nbul.ans\r\n\r\nbul.asc\r\n";
const char* const kOldBulletin = "the bulletin of an earlier visit\r\n";

// Serves both as the file put on disk and as the expected content afterwards, so it must give the
// same bytes on every call.
std::string RegisterBytes() {
  auto players = std::make_unique<PlayerRegister>();
  players->Clear();
  players->Add(1, "KALLE");
  players->SetDayStamp(1, 500);
  players->SetScore(1, 10);
  return std::string(reinterpret_cast<const char*>(players->Raw().data()), players->Raw().size());
}

// The score goes from 10 to 99, so a save that wrongly went through would show as a changed
// register. The load comes first, and a fault meant for the save must let it pass.
void Save() {
  auto players = std::make_unique<PlayerRegister>();
  LoadRegister(*players);
  players->SetScore(1, 99);
  SaveRegister(*players, 1);
}

void Create() {
  auto players = std::make_unique<PlayerRegister>();
  CreateRegister(*players);
}

void Load() {
  auto players = std::make_unique<PlayerRegister>();
  LoadRegister(*players);
}

// The generator has to be set up from the clock before a word is drawn with it.
void Draw() {
  DoorFixture f;
  Random random;
  WordDrawSetup(random, f.clock);
  DrawWord(f.door, random);
}

// The players come from the register file, so the fault case must have put one there; slot 1 is
// KALLE.
void Bulletins() {
  DoorFixture f;
  auto visit = std::make_unique<VisitState>();
  LoadRegister(visit->players);
  visit->caller = 1;
  WriteBestPlayersBulletins(f.door, *visit);
}

struct FileFaultCase {
  const char* label;
  std::function<void(FaultyFiles&)> fault;
  bool register_present;
  void (*action)();
  int code;
  const char* names;  // what the sysop line says before the error number
};

TEST(FileFaults, EachStopsWithItsIoErrorAndLeavesTheFilesAsTheyWere) {
  using F = FaultyFiles;
  // The codes are the DOS and Turbo Pascal ones: 5 access denied, 33 lock violation, 101 disk
  // write error. The room given is less than what is to be written, 1000 bytes for a register and
  // 10 for a bulletin.
  const FileFaultCase cases[] = {
      {"full disk at the save", [](F& f) { f.room = 1000; }, true, Save, 101,
       "ZORBELN.USR: cannot write: No space left on device"},
      {"full disk creating the register", [](F& f) { f.room = 1000; }, false, Create, 101,
       "ZORBELN.USR: cannot write: No space left on device"},
      {"read-only register at the save",
       [](F& f) {
         // Limited to opening for writing, so that the load inside Save succeeds and the stop
         // comes from the save itself.
         f.open_faults.push_back({"zorbeln.usr", O_WRONLY});
       },
       true, Save, 5, "ZORBELN.USR: cannot open: Permission denied"},
      {"read-only register at the creation",
       [](F& f) {
         f.open_faults.push_back({"zorbeln.usr", O_WRONLY});
       },
       true, Create, 5, "ZORBELN.USR: cannot open: Permission denied"},
      {"unreadable register", [](F& f) { f.open_faults.push_back({"zorbeln.usr"}); }, true, Load, 5,
       "ZORBELN.USR: cannot open: Permission denied"},
      {"lock file not creatable",
       [](F& f) {
         f.open_faults.push_back({"zorbeln.lck", O_CREAT});
       },
       false, Create, 5, "ZORBELN.LCK: cannot open: Permission denied"},
      {"lock held at the save", [](F& f) { f.lock_held = true; }, true, Save, 33, "ZORBELN.LCK: cannot lock"},
      {"lock held at the creation", [](F& f) { f.lock_held = true; }, false, Create, 33, "ZORBELN.LCK: cannot lock"},
      {"full disk at the bulletin", [](F& f) { f.room = 10; }, true, Bulletins, 101,
       "bul.ans: cannot write: No space left on device"},
      {"unwritable bulletin folder", [](F& f) { f.create_fault = F::OpenFault{"bul.ans"}; }, true, Bulletins, 5,
       "bul.ans: cannot create: Permission denied"},
      {"unreadable word list", [](F& f) { f.open_faults.push_back({"zorbeln.dat"}); }, true, Draw, 5,
       "zorbeln.dat: cannot open: Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    WriteFile("zorbeln.cfg", kSettings);
    WriteFile("zorbeln.dat", PackWordListFile("kissa\r\nkoira\r\n"));
    WriteFile("bul.ans", kOldBulletin);
    WriteFile("bul.asc", kOldBulletin);
    if (c.register_present) WriteFile("zorbeln.usr", RegisterBytes());
    std::set<std::string> before;
    for (const std::string& name : folder.Names()) before.insert(name);
    // The lock file may remain after a stop. Any other name that was not there before counts as
    // left behind.
    before.insert("zorbeln.lck");

    FaultyFiles files;
    c.fault(files);
    std::string line;
    // Stays -1 if the action ends without a stop, which matches no case's code.
    int code = -1;
    {
      // Covers the action alone: the files are prepared before it and checked after its scope has
      // ended.
      FilesOverride use(files);
      try {
        c.action();
      } catch (const ProgramExit& stop) {
        code = stop.code;
        line = stop.sysop_message;
      }
    }
    EXPECT_EQ(code, c.code);
    EXPECT_NE(line.find(c.names), std::string::npos) << line;
    EXPECT_NE(line.find("(I/O error " + std::to_string(c.code) + ")"), std::string::npos) << line;
    if (c.register_present) {
      // Compared with == inside EXPECT_TRUE so that a failure does not print two whole binary
      // registers.
      EXPECT_TRUE(ReadFile("zorbeln.usr") == RegisterBytes()) << "the register changed";
    }
    EXPECT_EQ(ReadFile("bul.ans"), kOldBulletin);
    EXPECT_EQ(ReadFile("bul.asc"), kOldBulletin);
    for (const std::string& name : folder.Names()) EXPECT_TRUE(before.count(name)) << "left behind: " << name;
  }
}

TEST(FileFaults, AHeldLockIsWaitedForABoundedTimeThatTheSysopSees) {
  TempFolder folder;
  WriteFile("zorbeln.usr", RegisterBytes());
  FaultyFiles files;
  files.lock_held = true;
  int tries = 0;
  files.on_lock = [&] {
    // Another process lets go after a second of waiting.
    if (++tries > 1 && files.paused >= std::chrono::seconds(1)) files.lock_held = false;
  };
  std::vector<std::string> notices;
  // The callback outlives this statement and refers to the local vector, so it is cleared again
  // below before the vector goes away.
  SetRegisterLockWaitNotice([&](const std::string& notice) { notices.push_back(notice); });
  {
    FilesOverride use(files);
    // StopCode gives -1 when the call returns without a stop, so this save got the lock after
    // waiting.
    EXPECT_EQ(StopCode(Save), -1);
    EXPECT_GE(files.paused, std::chrono::seconds(1));

    // Now nobody releases the lock, and the pause count starts from zero so that it measures this
    // wait alone. It must reach the full limit and exceed it by less than a second.
    files.lock_held = true;
    files.on_lock = nullptr;
    files.paused = {};
    EXPECT_EQ(StopCode(Save), 33);
    EXPECT_GE(files.paused, kRegisterLockWait);
    EXPECT_LT(files.paused, kRegisterLockWait + std::chrono::seconds(1));

    // The BBS ending the door while it waits ends the wait at once.
    files.paused = {};
    RaiseFlagsForTest(false, true, false);
    EXPECT_EQ(StopCode(Save), kExitTerminated);
    // The flags are shared by the whole process, so they are lowered again before anything else
    // runs.
    RaiseFlagsForTest(false, false, false);
    EXPECT_LT(files.paused, std::chrono::seconds(1));
  }
  SetRegisterLockWaitNotice({});
  ASSERT_EQ(notices.size(), 2u);  // one per wait, not one per try; none when the wait ended at once
  EXPECT_NE(notices[0].find("ZORBELN.LCK"), std::string::npos) << notices[0];
  auto players = std::make_unique<PlayerRegister>();
  LoadRegister(*players);
  EXPECT_EQ(players->Score(1), 99);  // the save after the wait went through
}

TEST(FileFaults, TheFarewellReachesTheCallerBeforeTheSaveWaitsForTheLock) {
  TempFolder folder;
  WriteFile("zorbeln.cfg", kSettings);
  WriteFile("zorbeln.usr", RegisterBytes());
  DoorFixture f;
  f.Remote('A');
  f.door.info.user_name = "KALLE";
  f.door.info.bbs_name = "Testi-BBS";
  f.door.info.minutes_left = 0;  // straight to the farewell
  auto visit = std::make_unique<VisitState>();
  // The steps are replaced by stubs, with a fixed word, so the visit needs no word list and writes
  // no bulletins.
  VisitSteps steps{[](Random&, Clock&) {}, [](Door&, Random&) { return std::string("KISSA"); },
                   [](Door&, VisitState&, std::string_view) {}, [](Door&, const VisitState&) {}};
  FaultyFiles files;
  std::size_t unsent_at_lock = 0;
  std::string sent_at_lock;
  // Each try at the lock overwrites the snapshot, so what remains belongs to the last try of the
  // wait that ends in code 33.
  files.on_lock = [&] {
    // The bytes sent but not yet flushed. Zero at the end means that the farewell had really gone
    // out to the caller and was not sitting in a buffer during the wait.
    unsent_at_lock = f.line.sent.size() - f.line.flushed;
    sent_at_lock = f.line.sent;
    files.lock_held = true;  // the save's lock, after the start's one
  };
  FilesOverride use(files);
  EXPECT_EQ(StopCode([&] { RunVisitAfterStartup(f.door, *visit, steps); }), 33);
  EXPECT_NE(sent_at_lock.find(Cp437("Palataan elektroniseen")), std::string::npos);
  EXPECT_NE(sent_at_lock.find("Testi-BBS"), std::string::npos);
  EXPECT_EQ(unsent_at_lock, 0u);
}

}  // namespace
}  // namespace zb::test
