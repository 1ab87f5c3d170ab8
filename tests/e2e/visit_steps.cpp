// The caller's moves through a visit.
#include "tests/e2e/visit_steps.hpp"

#include <array>

namespace zb::e2e {

std::string Dump(const CallerTerminal& screen) {
  std::string out = "\n--- screen ---\n";
  for (int row = 1; row <= CallerTerminal::kRows; ++row) out += screen.TrimmedRow(row) + "\n";
  return out + "--------------\n";
}

bool ReachTheLetterPrompt(DoorRun& run) {
  if (!run.WaitForText(kAnsiQuestion)) return false;
  run.Send("K");
  return run.WaitForText(kLetterPrompt);
}

bool ConsoleVisitAtTheLetterPrompt(TmuxConsole& console, DoorRun& line, std::string& why) {
  console.Start({"/D1", "/T1501", "/C1", "Seppo", "Testaaja", line.PortSwitch()}, FakeTime{"2026-12-23 10:00:00", 1});
  if (!ReachTheLetterPrompt(line)) {
    why = "the caller has no letter prompt" + Dump(line.Screen());
    return false;
  }
  if (!console.WaitForText(line, kLetterPrompt)) {
    why = "the console has no letter prompt" + Dump(*console.Screen());
    return false;
  }
  line.Drain(300ms);
  return true;
}

bool PlayOneGame(DoorRun& run, std::string& why) {
  struct Letter {
    const char* shown;  // as the used-letters line shows it
    char sent;          // the CP437 byte the caller's terminal sends
  };
  static const std::array<Letter, 29> kLetters{
      {{"E", 'E'}, {"A", 'A'}, {"I", 'I'},    {"N", 'N'},    {"T", 'T'},   {"S", 'S'}, {"L", 'L'}, {"O", 'O'},
       {"K", 'K'}, {"U", 'U'}, {"M", 'M'},    {"V", 'V'},    {"R", 'R'},   {"J", 'J'}, {"H", 'H'}, {"Y", 'Y'},
       {"P", 'P'}, {"D", 'D'}, {"G", 'G'},    {"B", 'B'},    {"F", 'F'},   {"C", 'C'}, {"W", 'W'}, {"X", 'X'},
       {"Z", 'Z'}, {"Q", 'Q'}, {"Ä", '\x8E'}, {"Ö", '\x99'}, {"Å", '\x8F'}}};
  if (!run.WaitForText(kLetterPrompt)) {
    why = "no letter prompt" + Dump(run.Screen());
    return false;
  }
  const auto over = [](const CallerTerminal& t) { return t.Shows(kAnotherGame) || t.Shows("Paina jotakin"); };
  std::string used = "Käytetyt: ";
  for (const Letter& letter : kLetters) {
    used += letter.shown;
    run.Send(std::string(1, letter.sent));
    const bool taken =
        run.WaitUntil([&](const CallerTerminal& t) { return over(t) || t.Row(5).find(used) != std::string::npos; });
    if (!taken) {
      why = std::string("the door did not take the letter ") + letter.shown + Dump(run.Screen());
      return false;
    }
    // The word's row and the tries row are drawn before the used letters, so they tell
    // whether this letter ended the game; another key now would answer the next question.
    const CallerTerminal& t = run.Screen();
    const bool won = t.Row(2).find("∙") == std::string::npos;
    const bool lost = t.Row(1).find("Yritykset: *****") != std::string::npos;
    if (over(t) || won || lost) break;
  }
  if (!run.WaitUntil(over, 15s)) {
    why = "the game did not end" + Dump(run.Screen());
    return false;
  }
  return true;
}

}  // namespace zb::e2e
