// One game of hangman: the gallows scene, the letter loop with its hit and miss
// animations, the five gallows stages, and the score at the end.
#include "game/play_screen.hpp"

#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "door/console.hpp"
#include "door/door.hpp"
#include "door/terminal_io.hpp"
#include "game/best_players_lines.hpp"
#include "game/game_lines.hpp"
#include "game/random.hpp"
#include "game/visit_state.hpp"
#include "platform/cp437.hpp"

namespace zb {
namespace {

constexpr int kMaxMisses = 5;
constexpr int kMaxWordLength = 40;
// The second byte of a terminal's Enter (CR LF): one key, one line.
constexpr std::uint8_t kLineFeed = 0x0A;

// One write of a drawing: colour, then (unless column is 0, "going on") the cell, then
// the text (UTF-8 here).
struct Stroke {
  std::uint8_t fg, bg;
  std::uint8_t column, row;
  const char* text;
};

// The dots after the misses label: one per allowed miss, columns 12-16.
const Stroke kMissDots = {3, 0, 0, 0, "·····"};

// The gallows and the box's rules, in the order they are drawn around the texts.
const Stroke kFigure[] = {
    {6, 0, 1, 21, "░▓░▒░▒░▒▓░▒░▒░"},
    {6, 0, 1, 22, "░▒░▒▓▒▒░▓░▒░▒▓▒░"},
    {6, 0, 1, 23, "░▓▒░▒░░▒░▓░▒░▓▒▓░"},
    {14, 6, 25, 17, "@"},
    {3, 0, 23, 18, "▀███▀"},
    {3, 0, 24, 19, "█▀█"},
    {3, 0, 24, 20, "█ █"},
    {5, 0, 21, 21, "█████████"},
    {5, 0, 22, 22, "███████"},
    {5, 0, 22, 23, "██▌ ▐██"},
};
const Stroke kBoxRules[] = {
    {8, 0, 48, 8, "├─────────────────┤"},
    {8, 0, 48, 10, "└─────────────────┘"},
    {8, 0, 48, 6, "┌─────────────────┐"},
};

const Stroke kStage1[] = {
    {8, 7, 11, 15, "▌ "}, {8, 7, 11, 16, "▌ "}, {8, 7, 11, 17, "▌ "},
    {8, 7, 11, 18, "▌ "}, {8, 7, 11, 19, "▌ "}, {8, 7, 11, 20, "▌ "},
};
const Stroke kStage2[] = {
    {8, 7, 13, 15, "▀▄"}, {8, 0, 0, 0, "▀"},   {8, 0, 13, 16, "▀"},
    {8, 0, 10, 18, "▐"},  {8, 0, 10, 19, "▌"}, {8, 0, 9, 20, "▐"},
};
const Stroke kStage3[] = {
    {7, 0, 12, 14, "▄▄▄▄▄▄▄▄▄▄▄▄▄▄"},
};
const Stroke kStage4[] = {
    {12, 0, 25, 15, "│"},
    {12, 0, 25, 16, "║"},
};
// Stage 5 ends with the groan, drawn separately.
const Stroke kStage5[] = {
    {15, 0, 21, 21, "         "},
    {15, 0, 22, 22, "       "},
    {15, 0, 22, 23, "       "},
    {3, 0, 23, 20, "▐▌ ▐▌"},
};
const std::span<const Stroke> kStages[kMaxMisses] = {kStage1, kStage2, kStage3, kStage4, kStage5};

const Text kGroans[] = {Text::kGroan1, Text::kGroan2, Text::kGroan3, Text::kGroan4, Text::kGroan5};

// The end banner: seven writes, each followed by its wait.
struct BannerStep {
  std::uint8_t fg;
  int wait_ms;
};
constexpr BannerStep kBanner[] = {{8, 100}, {5, 100}, {13, 100}, {15, 100}, {13, 400}, {5, 100}, {8, 100}};

void Draw(Door& door, const Stroke& s) {
  Fcolor(door, s.fg, s.bg);
  if (s.column != 0) Fgotoxy(door, s.column, s.row);
  Fwrite(door, Cp437(s.text));
}

void Draw(Door& door, std::span<const Stroke> strokes) {
  for (const Stroke& s : strokes) Draw(door, s);
}

void WriteAt(Door& door, std::uint8_t fg, int column, int row, std::string_view cp437) {
  Fcolor(door, fg, 0);
  Fgotoxy(door, static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
  Fwrite(door, cp437);
}

// "*** Oikein! ***": the box's word between its stars.
std::string Starred(const Door& door, Text word) { return "*** " + door.texts.Say(word) + " ***"; }

// The notice line, the misses label with its dots, the gallows and the box.
void DrawScene(Door& door) {
  WriteAt(door, 8, 40, 23, door.texts.Say(Text::kNoticeLine));
  WriteAt(door, 7, 1, 1, door.texts.Say(Text::kMisses));
  Draw(door, kMissDots);
  Draw(door, kFigure);
  WriteAt(door, 8, 48, 7, Cp437("│ ") + Starred(door, Text::kHit) + Cp437(" │"));
  WriteAt(door, 8, 48, 9, Cp437("│ ") + Starred(door, Text::kMiss) + Cp437(" │"));
  Draw(door, kBoxRules);
}

// The score only moves up by a few points at a time; a register file may hold anything,
// so the additions stop at the top of the range instead of wrapping to a negative score.
void AddToScore(VisitState& visit, std::int32_t points) {
  const std::int32_t score = visit.players.Score(visit.caller);
  const std::int32_t top = std::numeric_limits<std::int32_t>::max();
  visit.players.SetScore(visit.caller, score > top - points ? top : score + points);
}

// One key for the letter prompt. Keys that continue the hidden sequence, compared as
// received, are swallowed; the first key that breaks it is the guess. A whole sequence
// earns a point and the key after it is the guess.
std::uint8_t ReadGuess(Door& door, VisitState& visit) {
  const std::string& sequence = visit.hidden_sequence;
  std::uint8_t key = Freadkey(door);
  if (sequence.empty()) return key;
  for (const char expected : sequence) {
    if (key != static_cast<std::uint8_t>(expected)) return key;
    key = Freadkey(door);
  }
  AddToScore(visit, 1);
  return key;
}

void ShowHit(Door& door) {
  WriteAt(door, 10, 50, 7, Starred(door, Text::kHit));
  door.console.Delay(250);
  WriteAt(door, 15, 54, 7, door.texts.Say(Text::kHit));
  door.console.Delay(250);
  WriteAt(door, 8, 50, 7, Starred(door, Text::kHit));
}

void ShowMiss(Door& door, VisitState& visit, int misses) {
  WriteAt(door, 11, 11 + misses, 1, "*");
  WriteAt(door, 12, 50, 9, Starred(door, Text::kMiss));
  door.console.Delay(200);
  WriteAt(door, 15, 54, 9, door.texts.Say(Text::kMiss));
  Draw(door, kStages[misses - 1]);
  if (misses == kMaxMisses) {
    const int groan = UniformInt(visit.random, 0, 4);
    WriteAt(door, 8, 27, 17, door.texts.Say(kGroans[groan]));
  }
  door.console.Delay(250);
  WriteAt(door, 8, 50, 9, Starred(door, Text::kMiss));
}

void ShowBanner(Door& door, Text text) {
  const std::string banner = door.texts.Say(text);
  for (const BannerStep& step : kBanner) {
    WriteAt(door, step.fg, 50, 12, banner);
    door.console.Delay(step.wait_ms);
  }
}

}  // namespace

// Under plain lines the screen is the console's alone and the caller hears one line per
// key through `say` (which does nothing otherwise), before the console's animation, so
// the answer comes at once.
void PlayOneGame(Door& door, VisitState& visit, std::string_view word) {
  word = word.substr(0, kMaxWordLength);
  const int length = static_cast<int>(word.size());
  const int word_column = 41 - length;
  const bool plain = door.plain_lines;
  const CallerMuted console_only(door, plain);
  const GameLines lines(door.texts, word, kMaxMisses);
  const auto say = [&door, plain](const std::string& line) {
    if (plain) FsayLine(door, line);
  };

  Fclrscr(door);
  DrawScene(door);
  Fcolor(door, 13, 0);
  Fgotoxy(door, static_cast<std::uint8_t>(word_column), 2);
  for (int i = 0; i < length; ++i) Fwrite(door, Cp437("∙ "));
  Fcolor(door, 5, 0);
  Fgotoxy(door, static_cast<std::uint8_t>(word_column), 3);
  for (int i = 0; i < length; ++i) Fwrite(door, "~ ");
  say(lines.Start());

  std::string used;
  int hits = 0;
  int misses = 0;
  for (;;) {
    Fgotoxy(door, 50, 5);
    Fcolor(door, 15, 0);
    const std::string prompt = door.texts.Say(Text::kPressALetter);
    Fwrite(door, prompt);
    const std::uint8_t key = door.texts.Upper(ReadGuess(door, visit));
    Fgotoxy(door, 50, 5);
    Fwrite(door, std::string(prompt.size(), ' '));

    const bool letter = door.texts.IsLetter(key);
    const bool tried = letter && used.find(static_cast<char>(key)) != std::string::npos;
    if (plain && !letter) {
      if (key == kUsedLettersKey) {
        say(lines.Used(used, misses));
      } else if (key == kBestPlayersKey) {
        SayBestPlayers(door, visit.players, visit.caller);
      } else if (key != kLineFeed) {
        say(lines.NotALetter());
      }
    }
    if (tried) say(lines.TriedAlready(key));
    if (letter && !tried) {
      used.push_back(static_cast<char>(key));
      Fcolor(door, 15, 0);
      int found = 0;
      for (int i = 0; i < length; ++i) {
        if (static_cast<std::uint8_t>(word[i]) != key) continue;
        Fgotoxy(door, static_cast<std::uint8_t>(word_column + 2 * i), 2);
        Fwrite(door, std::string(1, static_cast<char>(key)));
        ++found;
      }
      hits += found;
      if (found == 0) ++misses;
      say(lines.Guess(key, found > 0, used, misses));
      if (found > 0) {
        ShowHit(door);
      } else {
        ShowMiss(door, visit, misses);
      }
    }

    Fcolor(door, 6, 0);
    Fgotoxy(door, 2, 5);
    Fwrite(door, door.texts.Say(Text::kUsedLetters));
    Fcolor(door, 14, 0);
    Fwrite(door, used);

    // The points are settled before the banner (nothing can come between them), so the
    // line that tells them goes out with the banner's start.
    if (hits == length) {
      visit.game_won = true;
      AddToScore(visit, 2);
      say(lines.End(true, visit.players.Score(visit.caller)));
      ShowBanner(door, Text::kSaved);
      return;
    }
    if (misses == kMaxMisses) {
      visit.game_won = false;
      if (visit.players.Score(visit.caller) > 0)
        visit.players.SetScore(visit.caller, visit.players.Score(visit.caller) - 1);
      say(lines.End(false, visit.players.Score(visit.caller)));
      ShowBanner(door, Text::kDied);
      return;
    }
  }
}

}  // namespace zb
