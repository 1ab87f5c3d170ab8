// The daily allowance of the settings file, read as DOS text.
#include "game/settings.hpp"

#include <gtest/gtest.h>

#include "support/fakes.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

struct AllowanceCase {
  const char* text;
  int expected;  // the stored byte, or the I/O error number of the stop when negative
};

TEST(DailyAllowance, FirstTokenAfterLineOneKeptToItsLowEightBits) {
  const AllowanceCase cases[] = {
      {"Zorbelin\r\n5\r\nbul.ans\r\n", 5},
      {"Zorbelin\r\n0\r\n", 0},
      {"Zorbelin\r\n2", 2},
      {"Zorbelin\r\n300\r\n", 44},
      {"Zorbelin\r\n\r\n5\r\n", 5},              // empty line 2: the number on line 3
      {"Zorbelin\r\n \t 7 games a day\r\n", 7},  // the rest of the line is not read
      {"Zorbelin\r\n+12\r\n", 12},
      {"Zorbelin\r\n-1\r\n", 255},
      {"Zorbelin\r\n99999999999999999999\r\n", 255},  // 10^20 - 1 = 255 modulo 256
      {"Zorbelin\r\n", 0},                            // no token: 0
      {"Zorbelin", 0},                                // no line 2 at all
      {"Zorbelin\r\n\x1A\r\n5\r\n", 0},               // Ctrl-Z ends the file
      {"Zorbelin\r\n9\x1A", 9},
      {"one\ntwo 4\r\n6\r\n", 6},  // a lone LF does not end line 1
      {"Zorbelin\n\r\n8", 8},
      {"Zorbelin\r\nabc\r\n", -106},
      {"Zorbelin\r\n12abc\r\n", -106},
      {"Zorbelin\r\n-\r\n", -106},
      {"Zorbelin\r\n1.5\r\n", -106},
      {"Zorbelin\r\n$10\r\n", -106},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.text));
    int got = 0;
    const int stop = StopCode([&] { got = ParseDailyAllowance(c.text); });
    if (c.expected < 0) {
      EXPECT_EQ(stop, -c.expected);
    } else {
      EXPECT_EQ(stop, -1);
      EXPECT_EQ(got, c.expected);
    }
  }
}

TEST(DailyAllowance, ReadsTheFileInAnyCaseAndStopsWith2WhenItIsMissing) {
  TempFolder folder;
  EXPECT_EQ(StopCode([] { ReadDailyAllowance(); }), 2);
  WriteFile("Zorbeln.Cfg", "Zorbelin\r\n11\r\nbul.ans\r\n\r\nbul.asc\r\n");
  std::uint8_t got = 0;
  EXPECT_EQ(StopCode([&] { got = ReadDailyAllowance(); }), -1);
  EXPECT_EQ(got, 11);
}

TEST(DailyAllowance, TheBundledSettingsFileGivesItsAllowance) {
  const std::string text = ReadFile(std::string(ZORBELIN_SOURCE_DIR) + "/data/zorbeln.cfg");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(ParseDailyAllowance(text), 5);  // with LF-only line ends line 1 would take it all
}

}  // namespace
}  // namespace zb::test
