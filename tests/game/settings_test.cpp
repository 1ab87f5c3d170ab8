// The settings file read as DOS text: the daily allowance and the two bulletin names.
#include "game/settings.hpp"

#include <gtest/gtest.h>

#include "support/fakes.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

struct SettingsCase {
  const char* text;
  int allowance;  // the stored byte, or the I/O error number of the stop when negative
  const char* ansi;
  const char* plain;
};

TEST(Settings, AllowanceIsTheFirstTokenAfterLineOneAndTheBulletinsAreLinesFourAndSix) {
  // clang-format off
  const SettingsCase cases[] = {
      {"Zorbelin\r\n5\r\nANSI:\r\nbul.ans\r\nPlain:\r\nbul.asc\r\nmore\r\n", 5, "bul.ans", "bul.asc"},
      {"Zorbelin\r\n0\r\n", 0, "", ""},
      {"Zorbelin\r\n2", 2, "", ""},
      {"Zorbelin\r\n300\r\n", 44, "", ""},
      {"Zorbelin\r\n\r\n5\r\nbul.ans\r\n", 5, "bul.ans", ""},  // empty line 2: the number on line 3
      {"Zorbelin\r\n \t 7 games a day\r\n", 7, "", ""},         // the rest of the line is not read
      {"Zorbelin\r\n+12\r\n", 12, "", ""},
      {"Zorbelin\r\n-1\r\n", 255, "", ""},
      {"Zorbelin\r\n99999999999999999999\r\n", 255, "", ""},  // 10^20 - 1 = 255 modulo 256
      {"Zorbelin\r\n", 0, "", ""},                            // no token: 0
      {"Zorbelin", 0, "", ""},                                // no line 2 at all
      {"Zorbelin\r\n\x1A\r\n5\r\nbul.ans\r\n", 0, "", ""},   // Ctrl-Z ends the file
      {"Zorbelin\r\n9\x1A", 9, "", ""},
      {"Zorbelin\n5\nANSI:\nbul.ans\nPlain:\nbul.asc\n", 5, "bul.ans", "bul.asc"},  // LF-only lines
      {"Zorbelin\n\n7\n", 7, "", ""},
      {"one\ntwo 4\r\n6\r\n", -106, "", ""},  // a lone LF ends line 1 too
      {"Zorbelin\n\r\n8", 8, "", ""},
      {"1\r\n5\r\n3\r\n\r\n5\r\nbul.asc", 5, "", "bul.asc"},            // empty line 4, no last line end
      {"1\r\n5\r\n3\r\nA B.ANS \r\n5\r\n\x84.txt\r\n", 5, "A B.ANS ", "\x84.txt"},  // names as they stand
      {"1\r\n5\r\n3\r\na.ans\rb\r\nc.txt\r\n", 5, "a.ans", "c.txt"},     // a lone CR ends a line
      {"1\r\n5\n3\r\na.ans\n\nc.txt", 5, "a.ans", "c.txt"},                // mixed line ends
      {"Zorbelin\r\nabc\r\nx\r\nbul.ans\r\n", -106, "bul.ans", ""},      // the names do not need the number
      {"Zorbelin\r\n12abc\r\n", -106, "", ""},
      {"Zorbelin\r\n-\r\n", -106, "", ""},
      {"Zorbelin\r\n1.5\r\n", -106, "", ""},
      {"Zorbelin\r\n$10\r\n", -106, "", ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.text));
    const Settings settings = ParseSettings(c.text);
    EXPECT_EQ(settings.ansi_bulletin, c.ansi);
    EXPECT_EQ(settings.plain_bulletin, c.plain);
    int got = 0;
    const int stop = StopCode([&] { got = DailyAllowanceOrStop(settings); });
    if (c.allowance < 0) {
      EXPECT_EQ(stop, -c.allowance);
    } else {
      EXPECT_EQ(stop, -1);
      EXPECT_EQ(got, c.allowance);
    }
  }
}

TEST(Settings, LineEightNamesTheCatalogueAndIsEmptyWhenMissing) {
  const struct {
    const char* text;
    const char* catalogue;
  } cases[] = {
      {"Z\r\n5\r\nA\r\nb.ans\r\nP\r\nb.asc\r\nLanguage:\r\nen.po\r\nmore\r\n", "en.po"},
      {"Z\r\n5\r\nA\r\nb.ans\r\nP\r\nb.asc\r\n", ""},    // a file written for the door before
      {"Z\n5\nA\nb.ans\nP\nb.asc\n\nen.po\n", "en.po"},  // LF-only lines
      {"Z\r\n5\r\nA\r\nb.ans\r\nP\r\nb.asc\r\nLanguage:\r\n\r\n", ""},
      {"Z\r\n5\r\nA\r\nb.ans\r\nP\r\nb.asc\r\n\x1A\r\nen.po\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.text));
    const Settings settings = ParseSettings(c.text);
    EXPECT_EQ(settings.catalogue, c.catalogue);
    EXPECT_EQ(settings.plain_bulletin, "b.asc");
  }
}

TEST(Settings, LineTenKeysPlayersByTheAliasField) {
  const std::string six = "Z\r\n5\r\n\r\nbul.ans\r\n\r\nbul.asc\r\n";
  const struct {
    std::string text;
    bool alias;
  } cases[] = {
      {six, false},
      {six + "\r\n\r\n\r\nalias\r\n", true},
      {six + "7\r\n8\r\nPlayers by:\r\n ALIAS \r\n", true},
      {"Z\n5\n\nbul.ans\n\nbul.asc\n\n\n\nHandle\n", true},  // LF-only lines
      {six + "\r\n\r\n\r\nalias", true},                     // no last line end
      {six + "\r\n\r\nalias\r\n", false},                    // line 9 is free text
      {six + "\r\n\r\n\r\nname\r\n", false},
      {six + "\r\n\r\n\r\nalias names\r\n", false},
      {six + "\r\n\r\n\r\n\x1A"
             "alias\r\n",
       false},  // Ctrl-Z ends the file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.text));
    const Settings settings = ParseSettings(c.text);
    EXPECT_EQ(settings.alias_names, c.alias);
    EXPECT_EQ(settings.plain_bulletin, "bul.asc");
  }
}

TEST(Settings, ReadsTheFileInAnyCaseAndStopsWith2WhenItIsMissing) {
  TempFolder folder;
  EXPECT_EQ(StopCode([] { ReadSettings(); }), 2);
  EXPECT_FALSE(TryReadSettings());
  WriteFile("Zorbeln.Cfg", "Zorbelin\r\n11\r\nbul.ans\r\n\r\nbul.asc\r\n");
  Settings got;
  EXPECT_EQ(StopCode([&] { got = ReadSettings(); }), -1);
  EXPECT_EQ(got.daily_allowance, 11);
  EXPECT_EQ(got.ansi_bulletin, "");
  EXPECT_EQ(got.plain_bulletin, "");
  ASSERT_TRUE(TryReadSettings());
  EXPECT_EQ(TryReadSettings()->daily_allowance, 11);
}

TEST(Settings, TheBundledSettingsFileGivesItsAllowanceAndBulletins) {
  const std::string text = ReadFile(std::string(ZORBELIN_SOURCE_DIR) + "/data/zorbeln.cfg");
  ASSERT_FALSE(text.empty());
  const Settings settings = ParseSettings(text);
  EXPECT_EQ(settings.daily_allowance, 5);
  EXPECT_EQ(settings.ansi_bulletin, "zorbeln.ans");
  EXPECT_EQ(settings.plain_bulletin, "zorbeln.asc");
}

TEST(Settings, LinesTwelveAndFourteenNameTheHtmlPageAndItsBbs) {
  const Settings page = ParseSettings("1\n5\n3\na.ans\n5\na.asc\n7\n\n9\n\n11\nweb/top.html\n13\nKissa BBS\n15\n");
  EXPECT_EQ(page.html_page, "web/top.html");
  EXPECT_EQ(page.page_bbs_name, "Kissa BBS");
  const Settings none = ParseSettings("1\r\n5\r\n3\r\na.ans\r\n5\r\na.asc\r\n");
  EXPECT_EQ(none.html_page, "");
  EXPECT_EQ(none.page_bbs_name, "");
}

}  // namespace
}  // namespace zb::test
