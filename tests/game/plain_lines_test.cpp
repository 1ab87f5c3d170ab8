// A caller who plays in plain lines (/R): whole visits from the start-up question to the
// farewell on the scripted line, in both languages, checked byte for byte; the console
// beside them still shows the screens; chat, the inactivity warning and the time-left
// lines under plain lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "door/chat.hpp"
#include "door/startup.hpp"
#include "door/terminal_io.hpp"
#include "door/time_accounting.hpp"
#include "door/watchdogs.hpp"
#include "game/play_screen.hpp"
#include "game/visit.hpp"
#include "game/visit_state.hpp"
#include "platform/cp437.hpp"
#include "platform/program_exit.hpp"
#include "support/english_texts.hpp"
#include "support/fakes.hpp"
#include "support/golden.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;

// What plain lines promise the caller: text and CR LF line ends, nothing else (no padding
// before a line end either). Returns
// the bytes as UTF-8 lines ("\n" for each CR LF) for a golden; a failure names the first
// byte that breaks the promise.
std::string PlainLines(const std::string& sent) {
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(sent[i]);
    if (byte == '\r') {
      EXPECT_TRUE(i + 1 < sent.size() && sent[i + 1] == '\n') << "CR without LF at " << i;
      EXPECT_FALSE(i > 0 && sent[i - 1] == ' ') << "a line padded with spaces at " << i;
      ++i;
      continue;
    }
    EXPECT_GE(byte, 0x20) << "control byte " << Hex(sent.substr(i, 1)) << " at " << i;
    EXPECT_NE(byte, 0x7F) << "DEL at " << i;
    // Shades, blocks and box rules of code page 437.
    EXPECT_FALSE(byte >= 0xB0 && byte <= 0xDF) << "drawing character " << Hex(sent.substr(i, 1)) << " at " << i;
  }
  EXPECT_TRUE(sent.size() >= 2 && sent.substr(sent.size() - 2) == "\r\n") << "the last line is not ended";
  std::string lines;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    if (sent[i] == '\r' && i + 1 < sent.size() && sent[i + 1] == '\n') {
      lines += '\n';
      ++i;
    } else {
      lines += Utf8FromCp437(std::string_view(&sent[i], 1));
    }
  }
  return lines;
}

const char* const kSettings = "Zorbelin\r\n5\r\nANSI\r\nbul.ans\r\nplain\r\nbul.asc\r\n";

struct VisitCase {
  const char* name;
  bool english;
  const char* keys;  // the caller's keys after the start-up answer, one every few seconds
  int chat_after;    // the sysop chats after this many keys (0: no chat)
  int quiet_after;   // the caller is away for four minutes after this many keys (0: never)
  const char* golden;
};

// A newcomer plays one game of KISSA, asks for the used letters and the best players on
// the way, and ends at the play-again question; the sysop chats in the middle of one
// game, the caller leaves another for long enough to be asked whether still there.
const VisitCase kVisits[] = {
    {"WonInFinnish", false, "kx?k=1\r\nisae", 3, 0, "game/golden/plain_won.lines"},
    {"LostInFinnish", false, "qwerte", 0, 2, "game/golden/plain_lost.lines"},
    {"WonInEnglish", true, "kx?k=1isan", 3, 0, "game/golden/plain_won_en.lines"},
    {"LostInEnglish", true, "qwertn", 0, 2, "game/golden/plain_lost_en.lines"},
};

// TESTI, the register's only player, is the caller.
void TestiCalls(VisitState& visit) {
  visit.players.Clear();
  visit.players.Add(1, "TESTI");
  visit.caller = 1;
}

class PlainVisit : public ::testing::TestWithParam<VisitCase> {};

TEST_P(PlainVisit, WholeVisitInPlainLines) {
  const VisitCase& c = GetParam();
  const TempFolder folder;
  WriteFile("zorbeln.cfg", kSettings);
  DoorFixture f;
  if (c.english) f.door.texts = EnglishTexts();
  f.line.window = {40, 20};  // too small for the screens, and no matter to plain lines
  // The answer to the start-up question, then the keys, each a few seconds after the last
  // so that every game animation has ended before it comes.
  const std::string keys = std::string("k") + c.keys;
  std::int64_t at = 0;
  for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
    at += 5 * kSecond;
    if (c.quiet_after > 0 && i == c.quiet_after + 1) at += 4 * kMinute;
    f.line.Type(keys.substr(static_cast<std::size_t>(i), 1), at);
    if (c.chat_after > 0 && i == c.chat_after) {
      // F1, a line typed, and ESC, all before the caller's next key.
      f.keyboard.Extended(59, at + kSecond);
      f.keyboard.Type("Terve!\r", at + 2 * kSecond);
      f.keyboard.Type("\x1B", at + 3 * kSecond);
    }
  }

  auto visit = std::make_unique<VisitState>();
  visit->random.seed(7);
  VisitSteps steps = GameVisitSteps();
  steps.setup_word_draw = [](Random&, Clock&) {};
  steps.draw_word = [](Door&, Random&) { return std::string("KISSA"); };
  int code = -1;
  try {
    DoorStartup(f.door, {"/D1", "/T30", "/C1", "/R", "Kalle"}, "zorbelin", "ZORBELIN 1.04", true,
                [&f](const LineRequest&, LinePlan&) { return std::shared_ptr<Line>(&f.line, [](Line*) {}); });
    f.door.info.bbs_name = "Testi-BBS";
    f.door.hooks[0] = SysopChat;
    code = RunVisitAfterStartup(f.door, *visit, steps);
  } catch (const ProgramExit& stop) {
    FAIL() << "stopped with " << stop.code << ": " << stop.sysop_message;
  }
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(f.line.InputLeft());
  EXPECT_FALSE(f.keyboard.KeysLeft());
  EXPECT_EQ(f.door.emulation, 'N');
  ExpectMatchesGolden(PlainLines(f.line.sent), c.golden);
  // The bulletins are written as under ANSI, colours and all.
  EXPECT_NE(ReadFile("bul.ans").find("\x1B[2J"), std::string::npos);
  EXPECT_NE(ReadFile("bul.asc").find(c.english ? "BEST PLAYERS" : "PARHAAT PELAAJAT"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Visits, PlainVisit, ::testing::ValuesIn(kVisits),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A no to the start-up question returns to the BBS at once, as a declined ANSI does;
// any other key plays.
TEST(PlainLines, TheStartUpQuestionsNoReturnsToTheBbs) {
  const struct {
    const char* answer;
    bool returns;
  } cases[] = {{"n", true}, {"E", true}, {"k", false}, {"y", false}, {"\r", false}};
  for (const auto& c : cases) {
    DoorFixture f;
    f.line.Type(c.answer, kSecond);
    bool returned = false;
    try {
      DoorStartup(f.door, {"/D1", "/T30", "/C1", "/R", "Kalle"}, "zorbelin", "ZORBELIN 1.04", true,
                  [&f](const LineRequest&, LinePlan&) { return std::shared_ptr<Line>(&f.line, [](Line*) {}); });
    } catch (const ProgramExit& stop) {
      returned = true;
      EXPECT_EQ(stop.code, 0);
    }
    EXPECT_EQ(returned, c.returns) << c.answer;
    const std::string asked =
        Cp437("Quelvon RazoRurazu * ZORBELIN 1.04\r\nPelataanko tekstiriveinä ruudunlukijalle (K/e) ?\r\n");
    EXPECT_EQ(f.line.sent, c.returns ? asked + "Returning..\r\n" : asked) << c.answer;
    EXPECT_EQ(f.door.emulation, 'N');
  }
}

// The longest word is said whole, however long its line; a character that is no letter
// of the language stays a blank, and a letter shows in each of its places.
TEST(PlainLines, TheWordSoFarIsSaidWholeWithItsBlanks) {
  const std::string forty(40, 'K');
  const struct {
    std::string word;
    const char* keys;
    std::vector<std::string> lines;
  } cases[] = {
      {forty, "\x1B", {}},
      {"AB-BA",
       "b?",
       {"B osuu. Sana: tyhjä B tyhjä B tyhjä. Virheitä jäljellä 5.",
        "Käytetyt kirjaimet: B. Sana: tyhjä B tyhjä B tyhjä. Virheitä jäljellä 5."}},
  };
  for (const auto& c : cases) {
    DoorFixture f;
    f.Remote('N');
    f.door.plain_lines = true;
    VisitState visit;
    TestiCalls(visit);
    f.line.Type(c.keys);
    f.line.Type("qwxyz");  // five misses end the game
    PlayOneGame(f.door, visit, c.word);
    const std::string lines = PlainLines(f.line.sent);
    std::string start = "Uusi sana, " + std::to_string(c.word.size()) + " kirjainta. Sana:";
    for (std::size_t i = 0; i < c.word.size(); ++i) start += " tyhjä";
    start += ". Virheitä jäljellä 5.\n";
    EXPECT_EQ(lines.substr(0, start.size()), start);
    std::string said = start;
    for (const std::string& line : c.lines) said += line + "\n";
    EXPECT_EQ(lines.substr(0, said.size()), said);
  }
}

// The key's line and the end of the game go out before the console's animations wait.
TEST(PlainLines, TheAnswerComesBeforeTheAnimation) {
  DoorFixture f;
  f.Remote('N');
  f.door.plain_lines = true;
  VisitState visit;
  TestiCalls(visit);
  std::vector<std::string> at_waits;  // what the caller had at each animation wait
  f.console.SetBeforeWait([&] { at_waits.push_back(f.line.sent); });
  f.line.Type("ka");
  PlayOneGame(f.door, visit, "KA");
  ASSERT_FALSE(at_waits.empty());
  const auto ends_with = [](const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  EXPECT_TRUE(ends_with(at_waits.front(), Cp437("K osuu. Sana: K tyhjä. Virheitä jäljellä 5.\r\n")))
      << at_waits.front();
  EXPECT_TRUE(ends_with(at_waits.back(), "Pelastuit! Sana oli KA. Pisteesi nyt 2.\r\n")) << at_waits.back();
  EXPECT_EQ(at_waits.back(), f.line.sent) << "nothing after the banner";
}

// The sysop's console shows the very same game screen, cell for cell, as under ANSI.
TEST(PlainLines, TheConsoleShowsTheSameGameAsUnderAnsi) {
  std::string screens[2];
  for (const bool plain : {false, true}) {
    DoorFixture f;
    f.Remote(plain ? 'N' : 'A');
    f.door.plain_lines = plain;
    VisitState visit;
    TestiCalls(visit);
    visit.random.seed(7);
    f.line.Type("ka?7xqwery");
    PlayOneGame(f.door, visit, "KISSA");
    screens[plain ? 1 : 0] = ScreenWithAttributes(f.console);
  }
  EXPECT_EQ(screens[1], screens[0]);
}

// A door in the middle of a plain-lines game: the screen drawn for the console only.
struct PlainDoor : DoorFixture {
  PlainDoor() {
    Remote('N');
    door.plain_lines = true;
    door.title_text = "ZORBELIN 1.04" + std::string(13, ' ');
    door.status_name = "Caller";
    door.minutes_left_text = "45    ";
    StatusLinePreparation(door);
    {
      const CallerMuted console_only(door, true);
      Fcolor(door, 14, 1);
      Fwriteln(door, "Game screen");
      Fgotoxy(door, 7, 3);
    }
  }
};

// Each side's line reaches the caller whole once Enter ends it (a backspace mends it
// first), the sysop's unfinished line when the chat ends; the game screen comes back on
// the console only.
TEST(PlainLines, ChatSpeaksEachLineOnce) {
  PlainDoor f;
  f.line.Type("moi\r", 0);
  f.keyboard.Type("hej\x08i\r", kSecond);
  f.keyboard.Type(Cp437("vielä"), 2 * kSecond);
  f.keyboard.Type("\x1B", 3 * kSecond);
  SysopChat(f.door);
  EXPECT_EQ(f.line.sent, Cp437("Quelvon Primitive Chatter\r\n"
                               "ESC palaa takaisin: ZORBELIN 1.04\r\n"
                               "Aikaa jäljellä:45 minutes.\r\n"
                               "Sinä: moi\r\n"
                               "SysOp: hei\r\n"
                               "SysOp: vielä\r\n"
                               "Chat päättyi, peli jatkuu.\r\n"))
      << Hex(f.line.sent);
  EXPECT_EQ(f.ScreenRow(1).substr(0, 11), "Game screen");
}

// The inactivity warning is a line of words, not bells; the stop then comes as a line.
TEST(PlainLines, TheInactivityWarningAndStopAreLines) {
  PlainDoor f;
  f.door.texts = EnglishTexts();
  f.clock.SetMinute(10);
  TimeAccountingStart(f.door);
  f.line.sent.clear();
  try {
    Freadkey(f.door);
    FAIL() << "no stop";
  } catch (const ProgramExit& stop) {
    EXPECT_EQ(stop.code, 0);
  }
  EXPECT_EQ(f.line.sent,
            "Are you still there? The game ends soon unless you press a key.\r\n"
            "Error 3:Inactive for 5 minutes!\r\n")
      << Hex(f.line.sent);
  EXPECT_EQ(f.keyboard.beeps, 2);  // the console still beeps
}

// The minutes left are told as they fall to 5, 2 and 1, then time is up.
TEST(PlainLines, TheLastMinutesAreToldThenTimeIsUp) {
  PlainDoor f;
  f.clock.SetMinute(10);
  f.door.minutes_left_text = "6     ";
  TimeAccountingStart(f.door);
  f.line.sent.clear();
  // A key each minute keeps the inactivity watchdog quiet.
  for (int minute = 1; minute <= 7; ++minute) f.line.Type("x", minute * kMinute - kSecond);
  try {
    for (;;) Freadkey(f.door);
  } catch (const ProgramExit& stop) {
    EXPECT_EQ(stop.code, 0);
  }
  EXPECT_EQ(f.line.sent, Cp437("Aikaa on jäljellä 5 minuuttia.\r\n"
                               "Aikaa on jäljellä 2 minuuttia.\r\n"
                               "Aikaa on jäljellä 1 minuutti.\r\n"
                               "Error 2:Time up!\r\n"))
      << Hex(f.line.sent);
}

TEST(PlainLines, TimeLeftWarningMarks) {
  const struct {
    std::uint16_t before, after;
    bool due;
  } cases[] = {
      {7, 6, false}, {6, 5, true}, {5, 4, false}, {3, 2, true},          {2, 1, true},
      {1, 0, false}, {9, 3, true}, {5, 5, false}, {65535, 65534, false}, {4, 3, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimeLeftWarningDue(c.before, c.after), c.due) << c.before << " -> " << c.after;
  }
}

}  // namespace
}  // namespace zb::test
