// Whole visits of the real program, played by a caller over a socket line, in a scratch
// door folder where something fails: the disk fills up (a file-size limit, or a small
// tmpfs where a mount namespace is allowed), the folder or the register may not be
// written, the settings or the word list are missing. Each visit must end with the DOS
// I/O error number as its exit code, one line on stderr naming the file and the cause,
// no half-written file left behind, and the register exactly as it was (the bulletin too,
// unless a game ended before the fault and rewrote it).
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/cp437.hpp"
#include "register/player_register.hpp"
#include "tests/support/door_launch.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kLineFd = 10;                 // where the child finds its end of the caller's line
constexpr std::chrono::seconds kGuard{60};  // a visit that has not ended by then has hung

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::int32_t TodaysStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  return zb::DayStampOf(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// KALLE has played before (an old day, so the games of `today` are due), MATTI has used
// up his games on `today`, and a third caller holds the top score.
std::string OldRegister(std::int32_t today) {
  auto players = std::make_unique<zb::PlayerRegister>();
  players->Clear();
  players->Add(1, "KALLE");
  players->SetDayStamp(1, 20261201 & 0xFFFF);
  players->SetScore(1, 12);
  players->Add(2, "MATTI");
  players->SetDayStamp(2, today);
  players->SetScore(2, 7);
  players->SetGamesLeft(2, 0);
  players->Add(3, "LIISA");
  players->SetDayStamp(3, 500);
  players->SetScore(3, 40);
  const auto& raw = players->Raw();
  return std::string(reinterpret_cast<const char*>(raw.data()), raw.size());
}

std::string EmptyRegister() {
  auto players = std::make_unique<zb::PlayerRegister>();
  players->Clear();
  const auto& raw = players->Raw();
  return std::string(reinterpret_cast<const char*>(raw.data()), raw.size());
}

// The user the program runs as. As root, permissions do not stop a write, so the visit
// runs as nobody; the folder and its files then belong to nobody.
struct RunUser {
  bool drop = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

std::optional<RunUser> ChooseRunUser() {
  if (::geteuid() != 0) return RunUser{};
  const passwd* pw = ::getpwnam("nobody");
  if (pw == nullptr) return std::nullopt;
  return RunUser{true, pw->pw_uid, pw->pw_gid};
}

struct Visit : zb::harness::PlayedVisit {
  int exit_code = -1;
};

struct Limits {
  rlim_t file_size = RLIM_INFINITY;
};

// Starts `zorbelin /D1 /T30 /C1 /Pfd:10 <name>` in `folder` and plays the visit; under
// `clock` when one is given, else under the machine's.
Visit RunVisit(const fs::path& folder, const std::string& name, const RunUser& user, const Limits& limits,
               const std::optional<zb::harness::FakeTime>& clock = std::nullopt) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return {};
  // stderr is a pipe: a file there would fall under the same file-size limit as the door
  // folder.
  int err_pipe[2];
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return {};
  zb::harness::DoorLaunch launch;
  launch.folder = folder;
  launch.args = {"/D1", "/T30", "/C1", "/Pfd:" + std::to_string(kLineFd), name};
  launch.stderr_fd = err_pipe[1];
  launch.inherit = {{pair[1], kLineFd}};
  // The visit log goes to stderr: the door folder may be the very thing that is broken.
  launch.env = {"ZORBELIN_SEQUENCE=", "ZORBELIN_LOG=-"};
  launch.fake_time = clock;
  launch.in_child = [&limits, &user] {
    // SIGXFSZ as a BBS leaves it: the program itself must turn a write past the limit
    // into EFBIG rather than be killed by the signal.
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit fsize{limits.file_size, limits.file_size};
    if (::setrlimit(RLIMIT_FSIZE, &fsize) != 0) return false;
    return !user.drop || (::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0);
  };
  const pid_t pid = zb::harness::Launch(launch);
  ::close(pair[1]);
  ::close(err_pipe[1]);
  Visit visit;
  static_cast<zb::harness::PlayedVisit&>(visit) = zb::harness::PlayThrough(pair[0], err_pipe[0], pid, kGuard);
  ::close(pair[0]);
  ::close(err_pipe[0]);
  visit.exit_code = zb::harness::WaitForExit(pid);
  return visit;
}

// A scratch area holding the door folder `door/` with the bundled settings and word list.
class ScratchArea {
 public:
  ScratchArea() {
    char pattern[] = "/tmp/zb_faults_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    root_ = pattern;
    ::chmod(root_.c_str(), 0755);
    fs::create_directory(Door());
    CopyData();
  }
  ~ScratchArea() {
    std::error_code ec;
    if (root_.empty()) return;
    if (mounted_) ::umount2(Door().c_str(), MNT_DETACH);
    for (const auto& e : fs::recursive_directory_iterator(root_, ec))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(Door(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }
  ScratchArea(const ScratchArea&) = delete;
  ScratchArea& operator=(const ScratchArea&) = delete;

  bool Ok() const { return !root_.empty() && fs::exists(Door() / "zorbeln.dat"); }
  fs::path Door() const { return root_ / "door"; }

  // Puts the door folder on a tmpfs of its own, in a mount namespace of this test
  // process alone. False where that is not allowed (not root, no namespaces).
  bool MountSmallDisk() {
    if (::unshare(CLONE_NEWNS) != 0) return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (::mount("zb_faults", Door().c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0) return false;
    mounted_ = true;
    CopyData();
    return true;
  }

  // Gives the folder and everything in it to the user the program runs as.
  void HandOver(const RunUser& user) const {
    if (!user.drop) return;
    ::chown(Door().c_str(), user.uid, user.gid);
    for (const auto& e : fs::directory_iterator(Door())) ::chown(e.path().c_str(), user.uid, user.gid);
  }

  // Entries a visit leaves behind half-done: temporary word files and new registers.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(Door())) {
      const std::string n = e.path().filename().string();
      if (n.starts_with("$$_zorbe") || n.starts_with("zorbeln.usr.") || n.starts_with("zorbeln.ans.") ||
          n.starts_with("zorbeln.asc."))
        found.push_back(n);
    }
    return found;
  }

 private:
  void CopyData() const {
    std::error_code ec;
    fs::copy_file(ZORBELIN_SETTINGS, Door() / "zorbeln.cfg", ec);
    fs::copy_file(ZORBELIN_PACKED_WORDS, Door() / "zorbeln.dat", ec);
  }

  fs::path root_;
  bool mounted_ = false;
};

// Room on the small disk for the expanded word list (about 45 KB) and new bulletins, but
// not for the new register (64000 bytes) beside the old one.
constexpr std::uintmax_t kRoomForTheWordList = 14 * 4096;

// Fills the disk of `folder` until `room` bytes are left.
void FillDiskLeaving(const fs::path& folder, std::uintmax_t room) {
  struct statvfs st {};
  if (::statvfs(folder.c_str(), &st) != 0) return;
  const std::uintmax_t free_bytes = static_cast<std::uintmax_t>(st.f_bavail) * st.f_frsize;
  if (free_bytes <= room) return;
  WriteFile(folder / "filler", std::string(free_bytes - room, 'x'));
}

enum class Spoil { kNothing, kSmallDisk, kFolderReadOnly, kRegisterReadOnly, kNoSettings, kNoWordList };

void ApplySpoil(Spoil spoil, const fs::path& door) {
  switch (spoil) {
    case Spoil::kNothing:
      break;
    case Spoil::kSmallDisk:
      FillDiskLeaving(door, kRoomForTheWordList);
      break;
    case Spoil::kFolderReadOnly:
      ::chmod(door.c_str(), 0555);
      break;
    case Spoil::kRegisterReadOnly:
      ::chmod((door / "zorbeln.usr").c_str(), 0444);
      break;
    case Spoil::kNoSettings:
      fs::remove(door / "zorbeln.cfg");
      break;
    case Spoil::kNoWordList:
      fs::remove(door / "zorbeln.dat");
      break;
  }
}

struct FaultCase {
  const char* label;
  const char* caller;  // KALLE has games due today, MATTI has none left
  bool register_present;
  Spoil spoil;
  rlim_t file_size_limit;  // RLIM_INFINITY: no limit
  int exit_code;
  const char* file;   // the file the message names
  const char* cause;  // the cause it gives
  bool after_a_game;  // the fault strikes after a game, whose bulletin is out by then
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.label; }

// The register is 64000 bytes and the bulletins a few hundred; the word draw writes
// nothing.
constexpr rlim_t kJustBelowRegister = zb::kRegisterSize - 1;
constexpr rlim_t kTiny = 64;

const FaultCase kCases[] = {
    // The first save is the one that pays for the first game, before it starts.
    {"DiskFullAtTheSave", "KALLE", true, Spoil::kNothing, kJustBelowRegister, 101, "ZORBELN.USR", "File too large",
     false},
    {"DiskFullCreatingTheRegister", "KALLE", false, Spoil::kNothing, kJustBelowRegister, 101, "ZORBELN.USR",
     "File too large", false},
    {"DiskFullAtTheBulletin", "MATTI", true, Spoil::kNothing, kTiny, 101, "zorbeln.ans", "File too large", false},
    {"DiskFullOnASmallTmpfs", "KALLE", true, Spoil::kSmallDisk, RLIM_INFINITY, 101, "ZORBELN.USR",
     "No space left on device", false},
    {"ReadOnlyFolderAtTheBulletin", "MATTI", true, Spoil::kFolderReadOnly, RLIM_INFINITY, 5, "zorbeln.ans",
     "Permission denied", false},
    {"ReadOnlyFolderWithoutRegister", "KALLE", false, Spoil::kFolderReadOnly, RLIM_INFINITY, 5, "ZORBELN.LCK",
     "Permission denied", false},
    {"ReadOnlyRegister", "KALLE", true, Spoil::kRegisterReadOnly, RLIM_INFINITY, 5, "ZORBELN.USR", "Permission denied",
     false},
    {"ReadOnlyRegisterOfACallerWithoutGames", "MATTI", true, Spoil::kRegisterReadOnly, RLIM_INFINITY, 5, "ZORBELN.USR",
     "Permission denied", false},
    {"MissingSettings", "KALLE", true, Spoil::kNoSettings, RLIM_INFINITY, 2, "ZORBELN.CFG", "No such file or directory",
     false},
    {"MissingSettingsWithoutRegister", "KALLE", false, Spoil::kNoSettings, RLIM_INFINITY, 2, "ZORBELN.CFG",
     "No such file or directory", false},
    {"MissingWordList", "KALLE", true, Spoil::kNoWordList, RLIM_INFINITY, 2, "zorbeln.dat", "No such file or directory",
     false},
};

class FaultVisit : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultVisit, EndsWithTheIoErrorAndLosesNothing) {
  const FaultCase& c = GetParam();
  const auto user = ChooseRunUser();
  if (!user) GTEST_SKIP() << "running as root and there is no user nobody to run the program as";
  ScratchArea area;
  ASSERT_TRUE(area.Ok()) << "no scratch folder or no packed word list at " << ZORBELIN_PACKED_WORDS;
  if (c.spoil == Spoil::kSmallDisk && !area.MountSmallDisk())
    GTEST_SKIP()
        << "no tmpfs in a private mount namespace here (needs root); the file-size limit cases cover a full disk";
  const fs::path door = area.Door();
  const std::string old_register = OldRegister(TodaysStamp());
  const std::string old_bulletin = "the bulletin of an earlier visit\r\n";
  if (c.register_present) WriteFile(door / "zorbeln.usr", old_register);
  WriteFile(door / "zorbeln.ans", old_bulletin);
  area.HandOver(*user);
  ApplySpoil(c.spoil, door);

  const Visit visit = RunVisit(door, c.caller, *user, Limits{c.file_size_limit});

  ASSERT_TRUE(visit.ended) << "the visit did not end; the caller saw:\n" << visit.line;
  EXPECT_NE(visit.line.find("Onko sinulla ANSI-tuki"), std::string::npos) << "the visit never started";
  EXPECT_EQ(visit.exit_code, c.exit_code) << "stderr: " << visit.err;
  // One line for the sysop, naming the file and the cause with the error number, then
  // the visit log's line with the same error.
  const std::size_t first_end = visit.err.find('\n');
  ASSERT_NE(first_end, std::string::npos) << visit.err;
  const std::string sysop_line = visit.err.substr(0, first_end);
  const std::string log_line = visit.err.substr(first_end + 1);
  EXPECT_EQ(sysop_line.find("Zorbelin: "), 0u) << visit.err;
  EXPECT_NE(sysop_line.find(c.file), std::string::npos) << visit.err;
  EXPECT_NE(sysop_line.find(c.cause), std::string::npos) << visit.err;
  EXPECT_NE(sysop_line.find("(I/O error " + std::to_string(c.exit_code) + ")"), std::string::npos) << visit.err;
  const std::string error_fields =
      " end=error error=" + std::to_string(c.exit_code) + " exit=" + std::to_string(c.exit_code) + " ";
  EXPECT_EQ(log_line.find("time="), 0u) << visit.err;
  EXPECT_NE(log_line.find(error_fields), std::string::npos) << visit.err;
  EXPECT_EQ(log_line.find('\n'), log_line.size() - 1) << visit.err;

  if (c.register_present) {
    EXPECT_TRUE(ReadFile(door / "zorbeln.usr") == old_register) << "the register changed";
  } else if (fs::exists(door / "zorbeln.usr")) {
    EXPECT_TRUE(ReadFile(door / "zorbeln.usr") == EmptyRegister()) << "the register holds part of the visit";
  }
  EXPECT_EQ(visit.line.find("Paina kirjainta") != std::string::npos, c.after_a_game) << "where the fault struck";
  if (c.after_a_game) {
    EXPECT_NE(ReadFile(door / "zorbeln.ans"), old_bulletin);
  } else {
    EXPECT_EQ(ReadFile(door / "zorbeln.ans"), old_bulletin);
  }
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
  if (c.spoil == Spoil::kRegisterReadOnly) {
    EXPECT_EQ(fs::status(door / "zorbeln.usr").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
}

INSTANTIATE_TEST_SUITE_P(WholeProgram, FaultVisit, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.label); });

// The same folder and callers with nothing spoiled: the visit is saved. Shows that the
// caller above really reaches the points where the faults strike.
TEST(FaultVisitBaseline, AHealthyFolderSavesTheVisit) {
  const auto user = ChooseRunUser();
  if (!user) GTEST_SKIP() << "running as root and there is no user nobody to run the program as";
  const struct {
    const char* caller;
    bool register_present;
    bool plays;  // MATTI has no games left: his record is saved as it was
  } cases[] = {{"KALLE", true, true}, {"MATTI", true, false}, {"KALLE", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.caller) + (c.register_present ? " with a register" : " without a register"));
    ScratchArea area;
    ASSERT_TRUE(area.Ok());
    const fs::path door = area.Door();
    const std::string old_register = OldRegister(TodaysStamp());
    if (c.register_present) WriteFile(door / "zorbeln.usr", old_register);
    WriteFile(door / "zorbeln.ans", "the bulletin of an earlier visit\r\n");
    area.HandOver(*user);
    // A file-size limit one byte above the one that fails the save.
    const Visit visit = RunVisit(door, c.caller, *user, Limits{zb::kRegisterSize});

    ASSERT_TRUE(visit.ended);
    EXPECT_EQ(visit.exit_code, 0) << "stderr: " << visit.err;
    // Nothing for the sysop but the visit log's one line.
    EXPECT_EQ(visit.err.find("time="), 0u) << visit.err;
    EXPECT_NE(visit.err.find(" user=\"" + std::string(c.caller) + "\" "), std::string::npos) << visit.err;
    EXPECT_NE(visit.err.find(" end=farewell exit=0\n"), std::string::npos) << visit.err;
    EXPECT_EQ(visit.err.find('\n'), visit.err.size() - 1) << visit.err;
    const std::string saved = ReadFile(door / "zorbeln.usr");
    EXPECT_EQ(saved.size(), static_cast<std::size_t>(zb::kRegisterSize));
    if (c.plays) {
      EXPECT_FALSE(saved == old_register) << "the visit was not saved";
      EXPECT_NE(visit.line.find("Paina kirjainta"), std::string::npos);
    }
    EXPECT_NE(ReadFile(door / "zorbeln.ans"), "the bulletin of an earlier visit\r\n");
    EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
  }
}

// Another local user's process holds the register lock for the whole visit: the door
// must not wait past a few seconds, tell the sysop which file held it up and leave the
// register as it was. A game does not start while its charge cannot be saved; at the
// farewell, the farewell is sent before the wait.
//
// The door's wall clock stands still on one day: MATTI's games are used up on the day
// the door sees, even when the machine's date changes during the visit.
TEST(FaultVisitLock, ALockHeldOutsideEndsTheVisitInBoundedTimeAndLosesNothing) {
  const auto user = ChooseRunUser();
  if (!user) GTEST_SKIP() << "running as root and there is no user nobody to run the program as";
  const zb::harness::FakeTime clock{"2026-12-23 10:00:00", 1, true};
  const std::int32_t door_day = zb::DayStampOf(2026, 12, 23);
  const struct {
    const char* label;
    const char* caller;     // KALLE has games due on the door's day, MATTI has none left
    bool register_present;  // without one, the creation at the start waits
    bool farewell;
  } cases[] = {{"as the first game starts", "KALLE", true, false},
               {"at the farewell", "MATTI", true, true},
               {"creating the register", "KALLE", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchArea area;
    ASSERT_TRUE(area.Ok());
    const fs::path door = area.Door();
    const std::string old_register = OldRegister(door_day);
    if (c.register_present) WriteFile(door / "zorbeln.usr", old_register);
    WriteFile(door / "zorbeln.lck", "");
    area.HandOver(*user);
    const int held = ::open((door / "zorbeln.lck").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const Visit visit = RunVisit(door, c.caller, *user, Limits{}, clock);
    ::close(held);

    ASSERT_TRUE(visit.ended) << "the visit did not end; the caller saw:\n" << visit.line;
    EXPECT_EQ(visit.exit_code, 33) << "stderr: " << visit.err;
    EXPECT_NE(visit.err.find("waiting"), std::string::npos) << visit.err;
    const std::size_t last_at = visit.err.rfind("Zorbelin: ");
    ASSERT_NE(last_at, std::string::npos) << visit.err;
    const std::string last = visit.err.substr(last_at);
    EXPECT_NE(last.find("ZORBELN.LCK: cannot lock"), std::string::npos) << visit.err;
    EXPECT_NE(last.find("(I/O error 33)"), std::string::npos) << visit.err;
    if (c.register_present) {
      EXPECT_TRUE(ReadFile(door / "zorbeln.usr") == old_register) << "the register changed";
    } else {
      EXPECT_FALSE(fs::exists(door / "zorbeln.usr"));
    }
    EXPECT_EQ(visit.line.find("Paina kirjainta"), std::string::npos) << "a game was played that was not paid for";
    EXPECT_EQ(visit.line.find(zb::Cp437("Palataan elektroniseen")) != std::string::npos, c.farewell) << visit.line;
    EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
  }
}

}  // namespace
