// A caller with a screen reader plays a whole visit through the real program with /R, in
// the Finnish door folder and in the English one: every byte on the line is text or a CR
// LF line end, the lines come in reading order, and each key brings exactly one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/bbs_side.hpp"
#include "tests/e2e/visit_steps.hpp"

namespace zb::e2e {
namespace {

// The complete lines received so far (CP437, without their CR LF); a failure names the
// first byte that is neither text nor part of a CR LF.
std::vector<std::string> LinesOf(const std::string& received) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < received.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(received[i]);
    if (byte == '\r' && i + 1 < received.size() && received[i + 1] == '\n') {
      lines.push_back(line);
      line.clear();
      ++i;
      continue;
    }
    EXPECT_TRUE(byte >= 0x20 && byte != 0x7F && !(byte >= 0xB0 && byte <= 0xDF))
        << "byte " << static_cast<int>(byte) << " at " << i << " after \"" << line << "\"";
    line += received[i];
  }
  return lines;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

struct Language {
  const char* question;
  std::string new_word;   // the first words of a game's first line (CP437)
  std::string blank;      // a letter not found yet in the word so far, with its space
  std::string none_left;  // the end of a key's line once no miss is left
  std::string won, lost;
  const char* again;
  const char* farewell;
  const char* letters;  // tried in this order until the game ends
  const char* no;       // the answer that ends the visit at the play-again question
};

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void PlayAVisit(DoorRun& run, const Language& l) {
  ASSERT_TRUE(run.WaitForText(l.question)) << run.Received() << run.SysopLog();
  run.Send("K");
  ASSERT_TRUE(run.WaitUntil([&](const CallerTerminal&) {
    const std::vector<std::string> lines = LinesOf(run.Received());
    return !lines.empty() && StartsWith(lines.back(), l.new_word);
  })) << run.Received();
  const std::size_t before_keys = LinesOf(run.Received()).size();
  std::size_t keys = 0;
  bool over = false;
  for (const char* key = l.letters; *key != '\0' && !over; ++key) {
    const std::size_t lines_before = LinesOf(run.Received()).size();
    run.Send(std::string(1, *key));
    ++keys;
    ASSERT_TRUE(run.WaitUntil([&](const CallerTerminal&) { return LinesOf(run.Received()).size() > lines_before; }))
        << "no line for " << *key << "\n"
        << run.Received();
    // The key's line tells whether it ended the game: no blank left, or no miss.
    const std::string last = LinesOf(run.Received()).back();
    EXPECT_TRUE(StartsWith(last, std::string(1, *key))) << last;
    over = last.find(l.blank) == std::string::npos || EndsWith(last, l.none_left);
  }
  ASSERT_TRUE(over) << run.Received();
  ASSERT_TRUE(run.WaitForText(l.again)) << run.Received();
  run.Send(l.no);
  ASSERT_TRUE(run.WaitForText(l.farewell)) << run.Received();
  EXPECT_EQ(run.WaitForExit(), 0) << run.SysopLog();

  const std::string& received = run.Received();
  ASSERT_GE(received.size(), 2u);
  EXPECT_EQ(received.substr(received.size() - 2), "\r\n") << "the last line is not ended";
  const std::vector<std::string> lines = LinesOf(received);
  ASSERT_GT(lines.size(), before_keys + keys);
  EXPECT_EQ(lines[0], "Quelvon RazoRurazu * ZORBELIN 1.04");
  EXPECT_EQ(lines[1], Cp(l.question));
  // One line for every key, then the end of the game.
  const std::string& end = lines[before_keys + keys];
  EXPECT_TRUE(StartsWith(end, l.won) || StartsWith(end, l.lost)) << end;
  EXPECT_EQ(lines.back(), "    Synchronet 3.19c");
  EXPECT_TRUE(StartsWith(lines[lines.size() - 2], Cp(l.farewell))) << lines[lines.size() - 2];
}

TEST(PlainLinesDoor, AWholeVisitInFinnish) {
  ASSERT_TRUE(DoorFolder::HaveWordList());
  const DoorFolder folder;
  folder.Write("DOOR32.SYS", Door32Sys(2, DoorRun::kLineFd, "Seppo Testaaja", 30, "\n"));
  DoorRun run(folder, LineKind::kInheritedSocket);
  run.Start({"/D2", folder.PathOf("DOOR32.SYS").string(), "/R"});
  const Language finnish{kPlainQuestion,
                         Cp("Uusi sana, "),
                         Cp(" tyhjä"),
                         Cp("jäljellä 0."),
                         Cp("Pelastuit! Sana oli "),
                         Cp("Kuolit! Sana oli "),
                         "Uusi peli (K/e) ?",
                         kFarewell,
                         "AEINTSLOKUMVRJHYPDGBFCWXZQ\x8E\x99\x8F",
                         "E"};
  PlayAVisit(run, finnish);
}

TEST(PlainLinesDoor, AWholeVisitInEnglish) {
  if (!DoorFolder::HaveEnglishDoor()) GTEST_SKIP() << "no English door folder (wamerican not installed)";
  DoorFolder folder;
  folder.CopyEnglishDoor();
  folder.Write("DOOR32.SYS", Door32Sys(2, DoorRun::kLineFd, "Alice", 30, "\n"));
  DoorRun run(folder, LineKind::kInheritedSocket);
  run.Start({"/D2", folder.PathOf("DOOR32.SYS").string(), "/R"});
  const Language english_door{"Play in plain lines for a screen reader (Y/n) ?",
                              "A new word of ",
                              " blank",
                              "left: 0.",
                              "You're saved! The word was ",
                              "You died! The word was ",
                              "Play again (Y/n) ?",
                              "Returning to the bulletin board system",
                              "ETAOINSRHLDCUMFPGWYBVKXJQZ",
                              "N"};
  PlayAVisit(run, english_door);
}

// Over the caller's own telnet connection the door asks the client's terminal type (a
// telnet question, taken off the line before the caller sees it) but writes nothing on
// the caller's screen to tell UTF-8 terminals apart; the type still decides the set.
TEST(PlainLinesDoor, ATelnetCallerIsAskedNothingOnTheScreen) {
  for (const bool utf8 : {false, true}) {
    const DoorFolder folder;
    DoorRun run(folder, LineKind::kTelnetSocket);
    run.SetTerminalType(utf8 ? "xterm-256color" : "syncterm");
    run.SetUtf8Terminal(utf8);
    run.Start({"/D1", "/T30", "/C1", "Seppo", run.PortSwitch(), "/R"});
    ASSERT_TRUE(run.WaitForText(kPlainQuestion)) << Dump(run.Screen()) << run.SysopLog();
    run.Send("e");
    ASSERT_TRUE(run.WaitForText(kReturning)) << Dump(run.Screen());
    EXPECT_EQ(run.WaitForExit(), 0) << run.SysopLog();
    const std::string question = utf8 ? std::string(kPlainQuestion) : Cp(kPlainQuestion);
    EXPECT_EQ(run.Received(), "Quelvon RazoRurazu * ZORBELIN 1.04\r\n" + question + "\r\nReturning..\r\n") << utf8;
  }
}

}  // namespace
}  // namespace zb::e2e
