// The register tool's library: stamps back to dates, names from UTF-8, the CSV read back,
// the check, and the change under the lock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/cp437.hpp"
#include "register/day_stamp_calendar.hpp"
#include "register/register_check.hpp"
#include "register/register_file.hpp"
#include "register/register_names.hpp"
#include "register/register_table.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

// The one day that the calendar and the check both take as today in these tests. Stamps and
// expected texts such as "2027-01-02, after today" hang on it, so moving it means going through
// the tables again.
constexpr CivilDate kToday{2026, 12, 24};

std::int32_t StampOf(CivilDate d) { return DayStampOf(d.year, d.month, d.day); }

// Three players that between them touch the edges of a valid record. Slot 1 has an ordinary score
// and day, slot 2 has no day at all and a name with umlauts, a comma and quotes, and slot 3 has
// the full 7 games. The other tests compare against this register or spoil a copy of it, so it
// must pass the check with no problem.
std::unique_ptr<PlayerRegister> SoundRegister() {
  auto players = std::make_unique<PlayerRegister>();
  players->Clear();
  players->Add(1, "KALLE");
  players->SetDayStamp(1, StampOf(kToday));
  players->SetScore(1, 12);
  players->SetGamesLeft(1, 4);
  players->Add(2, Cp437("ÄIJÄ, \"PAPPA\""));  // stays a newcomer
  players->Add(3, "VANHA");
  players->SetDayStamp(3, StampOf({2025, 6, 24}));  // a day moved off the free marker
  players->SetGamesLeft(3, 7);
  return players;
}

// The size is passed along with the pointer because a record is full of zero bytes, and a string
// built from the pointer alone would end at the first one. The result is a copy, so a test can
// spoil it without touching the register.
std::string Bytes(const PlayerRegister& players) {
  return std::string(reinterpret_cast<const char*>(players.Raw().data()), players.Raw().size());
}

TEST(DayStampCalendar, StampsOfTheWindowReadBackAsTheirDates) {
  // A stamp is a day number reduced modulo 65536, so it does not name a date by itself. The
  // calendar gets today to settle which dates it may mean.
  const DayStampCalendar calendar(kToday);
  // clang-format off
  const CivilDate dates[] = {
      kToday, {2026, 12, 23}, {2024, 2, 29}, {2022, 1, 1}, {2025, 6, 24}, {2025, 6, 25}, {2027, 12, 1},
  };
  // clang-format on
  for (const CivilDate d : dates) {
    // 24 and 25 June 2025 are both in the table because the first has a stamp moved off the free
    // marker. Each must still come back as itself, so the moved stamp may not collide with its
    // neighbour's.
    const auto back = calendar.DateOf(StampOf(d));
    // Stops the test here, because the next line dereferences the result.
    ASSERT_TRUE(back) << IsoDate(d);
    EXPECT_EQ(IsoDate(*back), IsoDate(d));
  }
  EXPECT_FALSE(calendar.DateOf(0));
  EXPECT_FALSE(calendar.DateOf(1));
  EXPECT_FALSE(calendar.DateOf(12345));  // 1...12345 mod 65536 is no day of these years
  // 2024 is a leap year: 28 February to 29 February to 1 March makes two days, where an ordinary
  // year would give one.
  EXPECT_EQ(DaysBetween({2024, 2, 28}, {2024, 3, 1}), 2);
  EXPECT_EQ(IsoDate(AddDays({2027, 1, 1}, -1)), "2026-12-31");
}

// The length limit counts characters and not bytes: 31 times "Ä" is 62 bytes of UTF-8, yet the
// refusal must speak of 31 characters. Trailing spaces are dropped and å, ä and ö are upper-cased,
// while "é" stays as typed. Byte positions in the refusals count from 1, so the bad sequence after
// "A" is at byte 2.
TEST(RegisterNames, TypedNamesBecomeStoredNamesOrAreRefused) {
  struct Case {
    const char* typed;
    const char* stored;  // UTF-8; nullptr: refused
    const char* why;
  };
  // clang-format off
  const Case cases[] = {
      {"matti  ", "MATTI", ""},
      {"äijä å ö", "ÄIJÄ Å Ö", ""},
      {"ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ", "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ", ""},
      {"░▒▓ é", "░▒▓ é", ""},
      {"ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ", nullptr, "31 characters"},
      {"Euro €", nullptr, "\"€\""},
      {"bad \xC3", nullptr, "not UTF-8"},
      // Overlong forms (a quote and a NUL), a surrogate, past U+10FFFF: as the UTF-8 line.
      {"\xC0\xA2X\xC0\x80", nullptr, "not UTF-8 text (byte 1)"},
      {"A\xE0\x81\x81", nullptr, "not UTF-8 text (byte 2)"},
      {"\xED\xA0\x80", nullptr, "not UTF-8"},
      {"\xF4\x90\x80\x80", nullptr, "not UTF-8"},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string why;
    const auto stored = StoredNameFromUtf8(c.typed, why);
    if (c.stored) {
      ASSERT_TRUE(stored) << c.typed << ": " << why;
      // Stored names are in the register's own character set, so the result is turned back into
      // UTF-8 before it is compared with the table.
      EXPECT_EQ(NameAsUtf8(*stored), c.stored);
    } else {
      EXPECT_FALSE(stored) << c.typed;
      // Only a part of the message is looked for, so its wording may change around the piece that
      // tells the user what was wrong.
      EXPECT_NE(why.find(c.why), std::string::npos) << c.typed << ": " << why;
    }
  }
  // A NUL would go out as "?" and never read back as the name it was.
  std::string why;
  // The explicit length 4 keeps the NUL and the "TI" after it; from the bare literal the string
  // would be just "M".
  EXPECT_FALSE(StoredNameFromUtf8(std::string("M\0TI", 4), why));
  EXPECT_NE(why.find("NUL character (character 2)"), std::string::npos) << why;
}

// The round trip is compared byte for byte over the whole file, so it covers the free slots too,
// as well as the quoted name in slot 2, its missing day and the moved stamp in slot 3.
TEST(PlayersCsv, WhatIsWrittenReadsBackToTheSameRegister) {
  const DayStampCalendar calendar(kToday);
  const auto players = SoundRegister();
  const std::string csv = CsvOf(PlayersBySlot(*players), calendar);
  const CsvRead read = ReadPlayersCsv(csv);
  // A failed read gives no rows, so going on would only compare an empty register and hide the
  // message.
  ASSERT_EQ(read.error, "");
  auto back = std::make_unique<PlayerRegister>();
  ReplacePlayers(*back, read.rows);
  EXPECT_EQ(Bytes(*back), Bytes(*players));
}

// A spreadsheet must not run a name as a formula; the import gives back the same name.
TEST(PlayersCsv, NamesThatStartAsFormulasGoOutAsTextAndComeBackAsTheyWere) {
  // An apostrophe is put in front when the name starts with =, +, - or @, or with apostrophes
  // followed by one of these. Names such as "'=X" need the extra one as well: it goes out as
  // "''=X", and taking one away gives "'=X" again. "'ABC" goes out unchanged, so the import must
  // not strip its apostrophe.
  struct Case {
    const char* name;
    const char* cell;
  };
  // clang-format off
  const Case cases[] = {
      {"=SUM(A1)", "\"'=SUM(A1)\""}, {"+1", "\"'+1\""}, {"-=KALLE=-", "\"'-=KALLE=-\""}, {"@X", "\"'@X\""},
      {"'=X", "\"''=X\""}, {"''-Y", "\"'''-Y\""}, {"'ABC", "\"'ABC\""}, {"A=B", "\"A=B\""},
  };
  // clang-format on
  const DayStampCalendar calendar(kToday);
  for (const Case& c : cases) {
    auto players = std::make_unique<PlayerRegister>();
    players->Clear();
    players->Add(1, c.name);
    const std::string csv = CsvOf(PlayersBySlot(*players), calendar);
    // The line break and "1," in front tie the match to the start of slot 1's row, and the comma
    // behind ties it to the end of the cell, so an extra or missing apostrophe cannot slip
    // through.
    EXPECT_NE(csv.find("\r\n1," + std::string(c.cell) + ","), std::string::npos) << csv;
    const CsvRead read = ReadPlayersCsv(csv);
    ASSERT_EQ(read.error, "") << c.name;
    auto back = std::make_unique<PlayerRegister>();
    ReplacePlayers(*back, read.rows);
    EXPECT_EQ(Bytes(*back), Bytes(*players)) << c.name;
  }
}

// A stored NUL (the only byte whose glyph is a control character) never goes out raw.
TEST(RegisterNames, AStoredNulIsWrittenAsTheBulletinsWriteIt) {
  // Four bytes go in: A, NUL, B and 1. Byte 1 has a printable glyph in code page 437, the smiling
  // face U+263A, so only the NUL turns into a question mark.
  EXPECT_EQ(NameAsUtf8(std::string("A\0B\x01", 4)), "A?B\u263A");
  // The same row goes through the list, CSV and JSON writers, as each one puts the name into its
  // own kind of text.
  const PlayerRow row{1, std::string("X\0", 2), 5, 1, 1};
  const DayStampCalendar calendar(kToday);
  for (const std::string& text : {ListLine(row, calendar), CsvOf({row}, calendar), JsonOf({row}, calendar)})
    EXPECT_EQ(text.find('\0'), std::string::npos) << text;
}

TEST(PlayersCsv, TheFirstBadLineIsNamedAndNoRowIsGiven) {
  struct Case {
    const char* lines;  // after the heading, which is line 1
    const char* error;
  };
  // clang-format off
  const Case cases[] = {
      {"1,\"A\",1,1,new\n0,\"B\",1,1,new\n", "line 3, column 1 (slot): the slot"},
      {"1,\"A\",1,1,new\n1,\"B\",1,1,new\n", "line 3, column 1 (slot): slot 1 is given twice"},
      {"1,\"A\",1,1,new\n2,\"a \",1,1,new\n", "line 3, column 2 (name): the name \"a \" is on line 2"},
      {"1,\"A\",1,1\n", "line 2: 4 fields"},
      {"1,\"A,1,1,new\n", "line 2: a quote"},
      {"1,\"A\"x,1,1,new\n", "line 2: a quote"},
      {"1,\"A\",-1,1,new\n", "line 2, column 3 (score): the score"},
      {"1,\"A\",1,256,new\n", "line 2, column 4 (games): games left"},
      {"1,\"A\",1,1,2026-02-30\n", "line 2, column 5 (day): \"2026-02-30\" is not a date"},
      {"1,\"A\",1,1,0\n", "line 2, column 5 (day): the day"},
      {"1,\"€\",1,1,new\n", "line 2, column 2 (name): the name holds"},
      {"\n\n1,\"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE\",1,1,new\n", "line 4, column 2 (name): the name has 31"},
  };
  // clang-format on
  for (const Case& c : cases) {
    const CsvRead read = ReadPlayersCsv(std::string(kCsvHeader) + "\r\n" + c.lines);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the message begins with the expected text; the rest is free.
    EXPECT_EQ(read.error.rfind(c.error, 0), 0u) << c.lines << " gave: " << read.error;
    // The first two cases have a sound row before the bad one. It must not be handed over either,
    // or an import could replace the register with half a file.
    EXPECT_TRUE(read.rows.empty()) << c.lines;
  }
  EXPECT_NE(ReadPlayersCsv("slot;name\n").error.find("line 1: the heading"), std::string::npos);
  EXPECT_NE(ReadPlayersCsv("").error.find("line 1"), std::string::npos);
}

TEST(RegisterCheck, ASoundRegisterHasNoProblem) {
  // The last argument is the most games a day gives. Slot 3 holds exactly 7, so the limit itself
  // must be accepted.
  EXPECT_EQ(RegisterProblems(Bytes(*SoundRegister()), kToday, 7), std::vector<std::string>{});
}

TEST(RegisterCheck, StampsFromBeforeTheirWrapAreNotAfterToday) {
  // 2032-01-01 is the first day whose full number passes a multiple of 65536 again.
  auto players = SoundRegister();
  players->SetDayStamp(1, StampOf({2031, 12, 30}));
  // Shows that the case is a real one: the earlier day has the larger stamp, so a check that
  // compared the bare numbers would report it as lying in the future.
  EXPECT_GT(StampOf({2031, 12, 30}), StampOf({2032, 1, 2}));
  EXPECT_EQ(RegisterProblems(Bytes(*players), {2032, 1, 2}, 7), std::vector<std::string>{});
}

TEST(RegisterCheck, EachFaultGivesItsLine) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> spoil;
    const char* line;
  };
  // A record is 40 bytes: the name's length at offset 0, its characters from 1 to 30, the day
  // stamp at 31, the score at 35 and the games left at 39. Slots count from 1, so the score of
  // slot 9 starts at byte 8 * 40 + 35 = 355.
  auto at = [](int slot, int offset) { return static_cast<std::size_t>((slot - 1) * 40 + offset); };
  // Writes the lowest byte first, as the file stores its numbers: 12345 is 0x3039 and becomes 39
  // 30 00 00.
  auto put32 = [](std::string& f, std::size_t pos, std::int32_t v) {
    for (int i = 0; i < 4; ++i) f[pos + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // clang-format off
  const Case cases[] = {
      {"short", [](std::string& f) { f.resize(63999); }, "the file holds 63999 bytes, not 64000"},
      {"long", [](std::string& f) { f += "x"; }, "the file holds 64001 bytes, not 64000"},
      {"name length", [&](std::string& f) { f[at(1, 0)] = 31; }, "slot 1: name length 31"},
      {"lower case", [&](std::string& f) { f[at(1, 1)] = 'k'; }, "slot 1: the name \"kALLE\" is not upper-cased"},
      {"trailing space", [&](std::string& f) { f[at(1, 5)] = ' '; }, "slot 1: the name \"KALL \" is not"},
      {"negative score", [&](std::string& f) { put32(f, at(1, 35), -3); }, "slot 1: negative score -3"},
      {"negative stamp", [&](std::string& f) { put32(f, at(1, 31), -3); }, "slot 1: negative day stamp -3"},
      {"games", [&](std::string& f) { f[at(1, 39)] = 8; }, "slot 1: 8 games left, a day gives at most 7"},
      {"future", [&](std::string& f) { put32(f, at(1, 31), StampOf({2027, 1, 2})); },
       "slot 1: day stamp 19478 is 2027-01-02, after today"},
      {"no date", [&](std::string& f) { put32(f, at(1, 31), 12345); }, "slot 1: day stamp 12345 is no date"},
      {"free with points", [&](std::string& f) { put32(f, at(9, 35), 5); }, "slot 9: free, but holds the score 5"},
      {"twice", [&](std::string& f) { f.replace(at(3, 0), 6, std::string("\x05KALLE", 6)); },
       "slot 3: the name \"KALLE\" is also in slot 1"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each case starts from a fresh sound file, so faults do not add up.
    std::string file = Bytes(*SoundRegister());
    c.spoil(file);
    const auto problems = RegisterProblems(file, kToday, 7);
    // Exactly one line is wanted: a fault may not set off further reports, and a file of the wrong
    // size must not have its slots listed as well. It also guards the index below.
    ASSERT_EQ(problems.size(), 1u) << c.what;
    EXPECT_EQ(problems[0].rfind(c.line, 0), 0u) << c.what << " gave: " << problems[0];
  }
}

TEST(ChangeRegister, AChangeIsSavedAndARefusedOneWritesNothing) {
  TempFolder folder;
  const std::string before = Bytes(*SoundRegister());
  WriteFile("zorbeln.usr", before);
  // The callback changes the score before it refuses, so the test shows that its return value
  // decides about saving, not whether anything was changed.
  EXPECT_FALSE(ChangeRegister([](PlayerRegister& players) {
    players.SetScore(1, 99);
    return false;
  }));
  EXPECT_EQ(ReadFile("zorbeln.usr"), before);
  EXPECT_TRUE(ChangeRegister([](PlayerRegister& players) {
    players.SetScore(1, 99);
    return true;
  }));
  auto players = std::make_unique<PlayerRegister>();
  LoadRegister(*players);
  EXPECT_EQ(players->Score(1), 99);
  // Undoing the one change must give the old file back byte for byte, which proves that the save
  // altered nothing else.
  players->SetScore(1, 12);
  EXPECT_EQ(Bytes(*players), before);
}

}  // namespace
}  // namespace zb::test
