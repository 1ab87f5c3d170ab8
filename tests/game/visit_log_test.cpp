// The visit log's line and its append.
#include "game/visit_log.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/faulty_files.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

// One row pairs the three inputs of VisitEndName with the end and error it has to give back.
struct EndCase {
  int exit_code;
  StopCause cause;
  int error_code;
  const char* end;  // nullptr: no line at all
  int error;        // -1: no error field
};

TEST(VisitLog, NamesEveryWayARunEnds) {
  // Exit code and stop cause work together. Under kErrorExit the error code decides: 1, 2 and 3
  // have names of their own, while 9 comes out as "error" with 9 in the error field although the
  // exit code is 0. Under kOther the exit code decides: 0 is a farewell, and 2 becomes "error"
  // with error 2.
  const EndCase cases[] = {
      {0, StopCause::kOther, 0, "farewell", -1},
      {0, StopCause::kErrorExit, 1, "carrier_lost", -1},
      {0, StopCause::kErrorExit, 2, "time_up", -1},
      {0, StopCause::kErrorExit, 3, "inactive", -1},
      {0, StopCause::kErrorExit, 9, "error", 9},
      {0, StopCause::kCarrierLost, 0, "carrier_lost", -1},
      {255, StopCause::kSysopBreak, 0, "sysop_break", -1},
      {143, StopCause::kTerminated, 0, "sigterm", -1},
      {0, StopCause::kRefused, 0, "refused", -1},
      {0, StopCause::kAnsiDeclined, 0, "no_ansi", -1},
      {2, StopCause::kOther, 0, "error", 2},
      {1, StopCause::kOther, 0, "error", 1},
      {203, StopCause::kOther, 0, "error", 203},
      {0, StopCause::kUsage, 0, nullptr, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end ? c.end : "usage");
    // Starts as 77 so that the rows expecting -1 also prove VisitEndName clears the field; a value
    // left alone would show up as 77.
    std::optional<int> error = 77;
    const auto end = VisitEndName(c.exit_code, c.cause, c.error_code, error);
    if (c.end == nullptr) {
      EXPECT_FALSE(end.has_value());
      continue;
    }
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(*end, c.end);
    EXPECT_EQ(error.value_or(-1), c.error);
  }
}

// Fills the fields by hand instead of calling the C library, so the expected strings don't depend
// on the zone of the machine. tm counts years from 1900 and months from 0: December 2026 is stored
// as 126 and 11. The offset is in seconds east of UTC.
std::tm LocalTime(int year, int month, int day, int hour, int minute, int second, long offset) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_gmtoff = offset;
  return tm;
}

TEST(VisitLog, TimeIsIso8601WithTheZoneOffset) {
  EXPECT_EQ(Iso8601(LocalTime(2026, 12, 24, 9, 5, 7, 2 * 3600)), "2026-12-24T09:05:07+02:00");
  // The offset is -12600 seconds. The sign belongs to the whole offset, so hours and minutes are
  // both taken from its size: 3 and 30.
  EXPECT_EQ(Iso8601(LocalTime(2027, 1, 1, 23, 59, 59, -(3 * 3600 + 30 * 60))), "2027-01-01T23:59:59-03:30");
  EXPECT_EQ(Iso8601(LocalTime(2026, 6, 1, 0, 0, 0, 0)), "2026-06-01T00:00:00+00:00");
}

TEST(VisitLog, LineHoldsTheVisitWithTheNameAsUtf8AndControlBytesEscaped) {
  VisitLogFacts facts;
  facts.local_time = LocalTime(2026, 12, 24, 9, 5, 7, 7200);
  facts.node = 3;
  facts.line_kind = "telnet";
  facts.user_cp437 = "P\x99LL\x99 \"X\\\x1b[2J\x01\x7F";
  facts.summary = {true, 10, 12, 2, 1, 1};
  facts.minutes_left = 41;
  facts.seconds = 754;
  facts.end = "farewell";
  facts.exit_code = 0;
  EXPECT_EQ(VisitLogLine(facts),
            "time=2026-12-24T09:05:07+02:00 node=3 line=telnet user=\"PÖLLÖ \\\"X\\\\\\x1b[2J\\x01\\x7f\" games=2 "
            "won=1 lost=1 seconds=754 score_before=10 score_after=12 minutes_left=41 end=farewell exit=0\n");

  // The facts are reused, so time, node, line kind and minutes left carry over. With the summary
  // reset, the two score fields vanish from the line, while games, won and lost are still written
  // as 0.
  facts.summary = {};
  facts.seconds = 0;
  facts.user_cp437 = "";
  facts.end = "error";
  facts.error = 2;
  facts.exit_code = 2;
  // The line break inside the message has to come out as a backslash and an n, or one visit would
  // take up two lines of the log.
  facts.message = "zorbeln.cfg: cannot open:\nNo such file";
  EXPECT_EQ(VisitLogLine(facts),
            "time=2026-12-24T09:05:07+02:00 node=3 line=telnet user=\"\" games=0 won=0 lost=0 seconds=0 "
            "minutes_left=41 end=error "
            "error=2 exit=2 message=\"zorbeln.cfg: cannot open:\\nNo such file\"\n");
}

TEST(VisitLog, TargetFromTheEnvironment) {
  // Null is what getenv returns for a variable that is not set.
  EXPECT_EQ(VisitLogTarget(nullptr).kind, LogTarget::kFile);
  EXPECT_EQ(VisitLogTarget(nullptr).path, "zorbeln.log");
  EXPECT_EQ(VisitLogTarget("").kind, LogTarget::kNone);
  EXPECT_EQ(VisitLogTarget("-").kind, LogTarget::kStderr);
  EXPECT_EQ(VisitLogTarget("/var/log/zorbelin/visits.log").path, "/var/log/zorbelin/visits.log");
}

TEST(VisitLog, AppendsWholeLinesAndWarnsWhenItCannot) {
  TempFolder folder;
  const LogTarget log{LogTarget::kFile, "zorbeln.log"};
  // Lines longer than a pipe buffer's atomic size still arrive whole from many writers.
  std::vector<std::thread> writers;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while the threads run; log may be a
    // reference, since the threads are joined before it goes away.
    writers.emplace_back([&log, t] {
      const std::string line = "node=" + std::to_string(t) + " " + std::string(6000, static_cast<char>('a' + t)) + "\n";
      for (int i = 0; i < 50; ++i) EXPECT_EQ(AppendVisitLog(log, line), "");
    });
  }
  for (auto& w : writers) w.join();
  const std::string text = ReadFile("zorbeln.log");
  std::size_t at = 0;
  int lines = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(at, end - at);
    // The last character tells which writer made the line: 'c' means node 2. The whole line is
    // rebuilt from it, so a single byte mixed in from another thread fails the comparison.
    const char fill = line.back();
    EXPECT_EQ(line, "node=" + std::to_string(fill - 'a') + " " + std::string(6000, fill));
    at = end + 1;
    ++lines;
  }
  EXPECT_EQ(lines, 8 * 50);

  ::mkdir("no-entry", 0500);
  // Root is not held back by the folder's 0500 mode, so under root the open is made to fail with a
  // folder that does not exist.
  const std::string denied = geteuid() == 0 ? "missing/zorbeln.log" : "no-entry/zorbeln.log";
  const std::string warning = AppendVisitLog({LogTarget::kFile, denied}, "x=1\n");
  EXPECT_NE(warning.find("cannot open the visit log " + denied), std::string::npos) << warning;
  EXPECT_EQ(AppendVisitLog({LogTarget::kNone, {}}, "x=1\n"), "");
}

// Each way the file can fail gets its own warning; a part-written line is not taken for
// a written one.
TEST(VisitLog, WarnsOfAFullDiskAndARefusedOpen) {
  struct Case {
    // How many bytes the fake disk still takes. The line "x=1\n" has 4: with room for 0 the write
    // fails outright, with room for 2 it succeeds only in part.
    std::optional<std::size_t> room;
    int open_error;  // 0: the open succeeds
    const char* warning;
  };
  const Case cases[] = {
      {0, 0, "Zorbelin: cannot write the visit log zorbeln.log: No space left on device"},
      {2, 0, "Zorbelin: the visit log zorbeln.log took only part of the line (disk full?)"},
      {std::nullopt, EACCES, "Zorbelin: cannot open the visit log zorbeln.log: Permission denied"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    FaultyFiles files;
    files.room = c.room;
    if (c.open_error != 0) files.open_faults.push_back({"zorbeln.log", 0, c.open_error});
    // Declared after files, so it is destroyed first and the override never outlives the object it
    // refers to.
    const FilesOverride use(files);
    EXPECT_EQ(AppendVisitLog({LogTarget::kFile, "zorbeln.log"}, "x=1\n"), c.warning);
  }
}

}  // namespace
}  // namespace zb::test
