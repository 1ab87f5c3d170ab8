// What the caller's keys at the first letter prompt make of the used letters, from the
// start-up on: cursor and function keys play nothing and the letter after them does; ä
// typed on a UTF-8 terminal (C3 A4) is the guess Ä whether the door's line speaks UTF-8
// or code page 437.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/bbs_side.hpp"
#include "tests/e2e/visit_steps.hpp"

namespace zb::e2e {
namespace {

struct FirstGuess {
  const char* name;
  bool utf8_line;                 // /U, and a caller's terminal that shows UTF-8
  FakeTime clock;                 // the still clock draws the same word every time
  std::vector<std::string> sent;  // raw bytes on the line, one write each
  const char* used;               // the used letters afterwards
};

void PrintTo(const FirstGuess& c, std::ostream* os) { *os << c.name; }

const FirstGuess kFirstGuesses[] = {
    {"CursorAndFunctionKeysPlayNothing",
     false,
     FakeTime{"2026-12-23 10:00:00", 10},
     {"\x1b[A\x1b[B\x1bOP\x1b[1~\x1b[15;2~", "E"},
     "E"},
    {"Utf8UmlautOnACp437Line", false, FakeTime{"2026-12-23 10:00:00", 1, true}, {"\xC3\xA4"}, "Ä"},
    {"Utf8UmlautOnAUtf8Line", true, FakeTime{"2026-12-23 10:00:00", 1, true}, {"\xC3\xA4"}, "Ä"},
};

class FirstLetterPrompt : public ::testing::TestWithParam<FirstGuess> {};

TEST_P(FirstLetterPrompt, TakesTheGuessAndNothingElse) {
  ASSERT_TRUE(DoorFolder::HaveWordList()) << "the build made no word list " << ZORBELIN_WORD_LIST;
  const FirstGuess& c = GetParam();
  DoorFolder folder;
  DoorRun run(folder, LineKind::kInheritedSocket);
  run.SetUtf8Terminal(c.utf8_line);
  folder.Write("door32.sys", Door32Sys(2, DoorRun::kLineFd, "Seppo Testaaja", 60, "\n"));
  std::vector<std::string> args{"/D2", folder.PathOf("door32.sys").string()};
  if (c.utf8_line) args.push_back("/U");
  run.Start(args, c.clock);
  ASSERT_TRUE(ReachTheLetterPrompt(run)) << Dump(run.Screen());
  for (const std::string& bytes : c.sent) run.SendRaw(bytes);
  const std::string label = "Käytetyt: ";
  ASSERT_TRUE(run.WaitUntil([&](const CallerTerminal& t) {
    return t.Row(5).find(label + c.used) != std::string::npos;
  })) << Dump(run.Screen());
  run.Drain(300ms);
  const std::string row = run.Screen().TrimmedRow(5);
  std::string used = row.substr(row.find(label) + label.size());
  used = used.substr(0, used.find("  "));
  EXPECT_EQ(used, c.used) << "keys were taken for letters" << Dump(run.Screen());
  run.HangUp();
  EXPECT_EQ(run.WaitForExit(), 0) << run.SysopLog();
}

INSTANTIATE_TEST_SUITE_P(Keys, FirstLetterPrompt, ::testing::ValuesIn(kFirstGuesses),
                         [](const ::testing::TestParamInfo<FirstGuess>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zb::e2e
