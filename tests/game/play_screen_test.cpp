// One game on the play screen: whole games with scripted keys, the scene, the gallows,
// the word's placement, the animation waits and the caller's line.
#include "game/play_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "door/catalogue.hpp"
#include "door/terminal_io.hpp"
#include "game/random.hpp"
#include "game/visit_state.hpp"
#include "platform/cp437.hpp"
#include "support/english_texts.hpp"
#include "support/fakes.hpp"
#include "support/golden.hpp"

namespace zb::test {
namespace {

// Plays whole games with scripted keys and reads the outcome back from the fakes: the console's
// cells and attributes, the clock's recorded sleeps, the bytes sent on the caller's line and the
// player's score. Game sets up one caller with a fixed random seed, and its Play queues the keys
// before handing control to PlayOneGame, which runs to the end of the game. Texts, seeds, wait
// hooks and the remote line therefore have to be set before the game starts. Tests that look at
// the screen in mid-game do so from the clock's wait hook.
std::string RightTrimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A caller in slot 1 with a score and some games left, on a local door.
struct Game {
  DoorFixture f;
  VisitState visit;

  // The seed is fixed so that a game repeats exactly; tests of the groan seed the generator again
  // before playing. An empty sequence turns the hidden sequence off, and '#' is then just an
  // ignored key.
  explicit Game(std::int32_t score = 0, std::uint8_t games = 3, std::string sequence = "") {
    visit.players.Clear();
    visit.players.Add(1, "TESTI");
    visit.caller = 1;
    visit.players.SetScore(1, score);
    visit.players.SetGamesLeft(1, games);
    visit.random.seed(7);
    visit.hidden_sequence = std::move(sequence);
  }

  // `word` and `keys` in UTF-8, turned into CP437 as the word draw and a terminal give them.
  void Play(std::string_view word, std::string_view keys) {
    // The keys are queued first because PlayOneGame does not return until the game is over.
    f.keyboard.Type(Cp437(keys));
    PlayOneGame(f.door, visit, Cp437(word));
  }

  // Columns and rows count from 1, and `count` is in screen cells, not bytes. The result is UTF-8,
  // so it compares directly with the literals in the tables.
  std::string Cells(int column, int row, int count) const {
    std::string cells;
    for (int i = 0; i < count; ++i) cells.push_back(static_cast<char>(f.console.CharAt(column + i, row)));
    return Utf8Glyphs(cells);
  }
  std::int32_t Score() const { return visit.players.Score(1); }
};

// `used` lists the letters in the order they were tried, hits and misses alike, without ignored
// keys or repeats.
struct GameCase {
  const char* name;
  const char* sequence;
  const char* word;
  const char* keys;
  std::int32_t score_before;
  std::int32_t score_after;
  const char* used;      // the used-letters row after "Käytetyt: "
  int misses;            // stars on the tries row
  const char* word_row;  // row 2, blanks at both ends removed
  const char* banner;
};

// A win adds 2, a loss takes 1 but stops at 0, and the hidden sequence adds 1. In "#ZRAB" the A
// breaks the sequence and is played, while Z and R are lost, so the row shows AB with no misses.
// In "#ZRB##ZRB#AB" the first five keys earn the point; the sequence does not work twice, so the
// second Z and R are misses and B a hit, and the score is 1 + 2 = 3.
const GameCase kGames[] = {
    {"RepeatedLetterRevealsEveryPosition", "", "KISSA", "KISA", 0, 2, "KISA", 0, "K I S S A", "Pelastuit!"},
    {"WinAfterMissesAddsTwo", "", "AB", "XAYB", 7, 9, "XAYB", 2, "A B", "Pelastuit!"},
    {"LossAtZeroStaysZero", "", "AB", "CDEFG", 0, 0, "CDEFG", 5, "∙ ∙", "Kuolit!"},
    {"LossAtOneGivesZero", "", "AB", "CDEFG", 1, 0, "CDEFG", 5, "∙ ∙", "Kuolit!"},
    {"LossTakesOne", "", "AB", "CDAEFG", 5, 4, "CDAEFG", 5, "A ∙", "Kuolit!"},
    {"DigitEnterAndRepeatsAreIgnored", "", "AB", "1\rXXA1B", 0, 2, "XAB", 1, "A B", "Pelastuit!"},
    {"LowerCaseAndNordicLettersAreCapitals", "", "ÄÅÖA", "äåöa", 0, 2, "ÄÅÖA", 0, "Ä Å Ö A", "Pelastuit!"},
    {"SequenceAddsAPointAndIsSwallowed", "#ZRB#", "AB", "#ZRB#AB", 0, 3, "AB", 0, "A B", "Pelastuit!"},
    {"MarkerThenBreakingLetterPlaysIt", "#ZRB#", "AB", "#AB", 0, 2, "AB", 0, "A B", "Pelastuit!"},
    {"BrokenLateSwallowsTheKeysBefore", "#ZRB#", "AB", "#ZRAB", 0, 2, "AB", 0, "A B", "Pelastuit!"},
    {"SequenceLettersMustBeCapitals", "#ZRB#", "AB", "#zrb#AB", 0, 2, "ZRBA", 2, "A B", "Pelastuit!"},
    {"KeyAfterTheSequenceIsAPlainGuess", "#ZRB#", "AB", "#ZRB##ZRB#AB", 0, 3, "ZRBA", 2, "A B", "Pelastuit!"},
    {"SequenceOffMakesMarkerAnIgnoredKey", "", "AB", "#ZRB#AB", 0, 2, "ZRBA", 2, "A B", "Pelastuit!"},
    {"SequenceDuringALoss", "#ZRB#", "AB", "#ZRB#CDEFG", 0, 0, "CDEFG", 5, "∙ ∙", "Kuolit!"},
};

class WholeGame : public ::testing::TestWithParam<GameCase> {};

TEST_P(WholeGame, EndsWithTheRightScoreAndScreen) {
  const GameCase& c = GetParam();
  Game g(c.score_before, 3, c.sequence);
  g.Play(c.word, c.keys);

  EXPECT_EQ(g.Score(), c.score_after);
  EXPECT_EQ(g.visit.players.GamesLeft(1), 3) << "the visit pays for the game, not the play screen";
  EXPECT_FALSE(g.f.keyboard.KeysLeft()) << "the game ended before its last key";
  EXPECT_EQ(RightTrimmed(g.f.ScreenRow(5)), std::string(" Käytetyt: ") + c.used);
  std::string tries = "Yritykset: ";
  for (int i = 0; i < 5; ++i) tries += i < c.misses ? "*" : "·";
  // The label takes 11 cells and the five tries the other 5, so the first try stands in column 12.
  EXPECT_EQ(g.Cells(1, 1, 16), tries);
  std::string row2 = g.f.ScreenRow(2);
  // Relies on row 2 holding some glyph even after a loss, where letters not found stand as "∙"; on
  // a blank row substr would throw.
  row2 = RightTrimmed(row2.substr(row2.find_first_not_of(' ')));
  EXPECT_EQ(row2, c.word_row);
  // Ten cells hold the longer banner, "Pelastuit!", exactly; trimming makes the same read fit
  // "Kuolit!".
  EXPECT_EQ(RightTrimmed(g.Cells(50, 12, 10)), c.banner);
  EXPECT_EQ(g.f.console.AttributeAt(50, 12), 0x08);
  EXPECT_EQ(g.f.console.AttributeAt(50, 7), 0x08) << "the hit row is back to its resting colour";
  EXPECT_EQ(g.f.console.AttributeAt(50, 9), 0x08) << "the miss row is back to its resting colour";
}

INSTANTIATE_TEST_SUITE_P(Games, WholeGame, ::testing::ValuesIn(kGames),
                         [](const auto& p) { return std::string(p.param.name); });

// The score starts one below the 32-bit maximum. The sequence's point reaches it, and the win's 2
// points must then leave it there instead of overflowing to a negative score.
TEST(PlayScreen, ScoreAtTheTopDoesNotWrap) {
  Game g(2147483647 - 1, 3, "#ZRB#");
  g.Play("AB", "#ZRB#AB");
  EXPECT_EQ(g.Score(), 2147483647);
}

// A cell of the screen with its glyphs and its attribute.
struct Cell {
  // All the cells that `text` covers share the one attribute.
  int column, row;
  const char* text;
  std::uint8_t attribute;
};

void ExpectCells(const Game& g, std::span<const Cell> cells, const std::string& when) {
  for (const Cell& cell : cells) {
    // The width is taken from the CP437 form, where one byte is one cell. In UTF-8 a glyph such as
    // "▌" takes three bytes and would give too wide a range.
    const int width = static_cast<int>(Cp437(cell.text).size());
    EXPECT_EQ(g.Cells(cell.column, cell.row, width), cell.text) << when << " at " << cell.column << "," << cell.row;
    for (int i = 0; i < width; ++i) {
      EXPECT_EQ(g.f.console.AttributeAt(cell.column + i, cell.row), cell.attribute)
          << when << " at " << cell.column + i << "," << cell.row;
    }
  }
}

// The whole scene, its glyphs and colours, while the first key is awaited for the word "AB".
TEST(PlayScreen, GoldenSceneBeforeTheFirstKey) {
  Game g(0, 3);
  bool seen = false;
  // The hook can run at many waits; `seen` keeps the comparison to the first one, before a key has
  // changed the scene.
  g.f.clock.on_wait = [&] {
    if (seen) return;
    seen = true;
    ExpectMatchesGolden(ScreenWithAttributes(g.f.console), "game/golden/play_scene.screen");
    EXPECT_EQ(RightTrimmed(g.f.ScreenRow(4)), "");
  };
  // The keys come due only at 1000, so the game has to wait for the first one and the hook gets
  // its chance.
  g.f.keyboard.Type("AB", 1000);
  PlayOneGame(g.f.door, g.visit, "AB");
  // Without this the test would pass with nothing compared if the hook did not run.
  EXPECT_TRUE(seen);
}

// One cell that each gallows stage draws, and what stands there before it.
struct StageProbe {
  // `before` must cover as many cells as `drawn.text`, since both are compared with the same
  // stretch of screen.
  Cell drawn;
  const char* before;
};

// Ordered by miss: entry 0 is the first miss. The last stage differs in kind, as it blanks out
// solid blocks that the scene already had.
const StageProbe kStages[] = {
    {{11, 15, "▌ ", 0x78}, "  "},
    {{13, 15, "▀▄▀", 0x78}, "   "},  // attribute checked for the first two only, below
    {{12, 14, "▄▄▄▄▄▄▄▄▄▄▄▄▄▄", 0x07}, "              "},
    {{25, 15, "│", 0x0C}, " "},
    {{21, 21, "         ", 0x0F}, "█████████"},
};

class GallowsStages : public ::testing::TestWithParam<int> {};

TEST_P(GallowsStages, OneStagePerMiss) {
  const int misses = GetParam();
  Game g(0, 3);
  const std::string miss_keys = std::string("CDEFG").substr(0, static_cast<std::size_t>(misses));
  // With fewer than five misses the word is completed to end the game, for example "CDAB" for two.
  // Five misses end it by themselves.
  g.Play("AB", miss_keys + (misses < 5 ? "AB" : ""));
  for (int stage = 1; stage <= 5; ++stage) {
    const StageProbe& probe = kStages[stage - 1];
    const std::string shown =
        g.Cells(probe.drawn.column, probe.drawn.row, static_cast<int>(Cp437(probe.drawn.text).size()));
    // Stages add up: after two misses the first two probes show their drawing and the other three
    // still show what stood there before.
    EXPECT_EQ(shown, stage <= misses ? probe.drawn.text : probe.before) << "stage " << stage;
  }
  if (misses >= 2) {
    // The brace spans columns 13 to 15 in two attributes, which one probe cannot express, so its
    // cells are checked here.
    EXPECT_EQ(g.f.console.AttributeAt(14, 15), 0x78);
    EXPECT_EQ(g.f.console.AttributeAt(15, 15), 0x08) << "the brace's last cell is drawn on black";
  }
}

// The upper end of Range is excluded, so this runs 0 to 5 misses.
INSTANTIATE_TEST_SUITE_P(Misses, GallowsStages, ::testing::Range(0, 6));

// The whole gallows after a loss, with the groan the seed gives.
TEST(PlayScreen, GoldenLostGame) {
  Game g(0, 3);
  // Replaces the constructor's seed before play; the groan in the golden screen depends on it.
  g.visit.random.seed(1);
  g.Play("AB", "CDEFG");
  ExpectMatchesGolden(ScreenWithAttributes(g.f.console), "game/golden/play_lost.screen");
}

// The same scene and lost game in English, beside the Finnish goldens.
TEST(PlayScreen, GoldenEnglishSceneAndLostGame) {
  Game scene(0, 3);
  scene.f.door.texts = EnglishTexts();
  bool seen = false;
  scene.f.clock.on_wait = [&] {
    if (seen) return;
    seen = true;
    ExpectMatchesGolden(ScreenWithAttributes(scene.f.console), "game/golden/play_scene_en.screen");
  };
  scene.f.keyboard.Type("AB", 1000);
  PlayOneGame(scene.f.door, scene.visit, "AB");
  EXPECT_TRUE(seen);

  // A fresh game, as the one above has already been played to its win.
  Game lost(0, 3);
  lost.f.door.texts = EnglishTexts();
  lost.visit.random.seed(1);
  lost.Play("AB", "CDEFG");
  ExpectMatchesGolden(ScreenWithAttributes(lost.f.console), "game/golden/play_lost_en.screen");
}

// The language's letters are the guesses: Ä is a miss in Finnish and no guess at all in
// English, where it costs nothing; either case counts as the capital.
TEST(PlayScreen, TheLanguagesLettersAreTheGuesses) {
  // Three cells of the used row are read, so the blank in "AB " shows that Ä was not listed in
  // English.
  const struct {
    bool english;
    const char* keys;
    const char* first_miss_cell;
    const char* used;  // the letters tried, as the play screen lists them
  } cases[] = {
      {false, "ÄAB", "*", "ÄAB"},
      {false, "äab", "*", "ÄAB"},
      {true, "ÄAB", "·", "AB "},
      {true, "äab", "·", "AB "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Game g(0, 3);
    if (c.english) g.f.door.texts = EnglishTexts();
    g.Play("AB", c.keys);
    EXPECT_EQ(g.Score(), 2);
    EXPECT_EQ(g.Cells(12, 1, 1), c.first_miss_cell);
    // The label starts in column 2, so the letters start in column 8 in English and 12 in Finnish.
    const int used_at = c.english ? 2 + 6 : 2 + 10;  // after "Used: " or "Käytetyt: "
    EXPECT_EQ(g.Cells(used_at, 5, 3), c.used);
  }
}

// The most letters a language may have, tried after the longest label, still end before
// the prompt on the same row.
TEST(PlayScreen, TheLettersTriedNeverReachThePrompt) {
  // CP437 capitals with their small letters.
  const std::string capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\x8E\x8F\x99\x9A\x90\x80\x92\xA5";
  // Paired by position with `capitals`: both are cut to the same length below, so each capital
  // keeps its small letter.
  const std::string small = "abcdefghijklmnopqrstuvwxyz\x84\x86\x94\x81\x82\x87\x91\xA4";
  const auto most = static_cast<std::size_t>(EntryOf(Text::kLetters).room);
  const auto label_room = static_cast<std::size_t>(EntryOf(Text::kUsedLetters).room);
  ASSERT_LE(most, capitals.size()) << "the test has fewer letters than the room allows";
  const std::string letters = capitals.substr(0, most);
  // Fills the label's whole room, the colon included, to give the worst case for the row.
  const std::string label = std::string(label_room - 1, 'L') + ":";
  // A minimal catalogue of three entries: the capitals, the small letters and the label.
  const std::string po = "msgctxt \"letters\"\nmsgid \"" + std::string(EntryOf(Text::kLetters).id) + "\"\nmsgstr \"" +
                         Utf8FromCp437(letters) + "\"\n\nmsgctxt \"lower-case letters\"\nmsgid \"" +
                         EntryOf(Text::kLowerLetters).id + "\"\nmsgstr \"" + Utf8FromCp437(small.substr(0, most)) +
                         "\"\n\nmsgid \"" + EntryOf(Text::kUsedLetters).id + "\"\nmsgstr \"" + label + "\"\n";
  std::vector<CatalogueProblem> problems;
  Game g(0, 3);
  g.f.door.texts = Catalogue::FromPo(po, problems);
  // Shows that the catalogue took the letters to the last one; otherwise the keys would not count
  // as guesses.
  ASSERT_TRUE(g.f.door.texts.IsLetter(static_cast<std::uint8_t>(letters.back())));
  // The word is made of the letters typed, so each key is a hit and no loss ends the game before
  // the row is full.
  const std::string word = letters.substr(0, std::min<std::size_t>(letters.size(), 40));
  // The letters are CP437 already, so they go to the keyboard directly and not through Play, which
  // converts from UTF-8.
  g.f.keyboard.Type(letters);
  PlayOneGame(g.f.door, g.visit, word);
  EXPECT_EQ(g.Score(), 2);
  // The prompt starts in column 50, so from column 2 the label and letters together may take at
  // most 48 cells.
  EXPECT_EQ(g.Cells(2, 5, static_cast<int>(label_room + most)), Utf8Glyphs(label + letters));
  EXPECT_EQ(g.Cells(50, 5, 15), std::string(15, ' ')) << "the prompt's place, cleared after the last key";
}

TEST(PlayScreen, LostGameGroansFromTheVisitGenerator) {
  const char* const groans[] = {"·∙Urrgh", "·∙Glrgl", "·∙Aargh", "·∙Uhrmm", "·∙Örffh"};
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    Game g(0, 3);
    g.visit.random.seed(seed);
    // Copied before play, because the game advances the visit's own generator. The copy then makes
    // the same draw to foretell the groan, and afterwards both must give the same next number.
    Random copy = g.visit.random;
    const int expected = UniformInt(copy, 0, 4);
    g.Play("AB", "CDEFG");
    const Cell groan{27, 17, groans[expected], 0x08};
    ExpectCells(g, std::span<const Cell>(&groan, 1), "seed " + std::to_string(seed));
    EXPECT_EQ(g.visit.random(), copy()) << "the groan takes exactly one number from the generator";
  }
}

struct PlacementCase {
  const char* word;
  int first_column;
};

class WordPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(WordPlacement, WordIsCentredOnRowTwo) {
  const PlacementCase& c = GetParam();
  const std::string word = c.word;
  // A word of n letters takes 2n cells, a blank after each letter, from column 41 - n to 40 + n:
  // "OK" has O in 39, K in 41 and its last blank in 42.
  const int last_column = 40 + static_cast<int>(word.size());
  Game g(0, 3);
  std::string keys;
  for (const char letter : word) {
    // Each letter is typed once, since one hit reveals all its places; the 40-letter word needs 26
    // keys.
    if (keys.find(letter) == std::string::npos) keys.push_back(letter);
  }
  g.Play(word, keys);
  for (int column = 1; column <= 80; ++column) {
    const bool inside = column >= c.first_column && column <= last_column;
    const int offset = column - c.first_column;
    // Even offsets are letters and odd ones blanks: in "OK", column 41 has offset 2 and so letter
    // 1, K.
    const char expected_letter = inside && offset % 2 == 0 ? word[static_cast<std::size_t>(offset / 2)] : ' ';
    EXPECT_EQ(g.f.console.CharAt(column, 2), static_cast<std::uint8_t>(expected_letter)) << "column " << column;
    EXPECT_EQ(g.f.console.CharAt(column, 3), inside && offset % 2 == 0 ? '~' : ' ') << "column " << column;
    if (inside) {
      EXPECT_EQ(g.f.console.AttributeAt(column, 2), offset % 2 == 0 ? 0x0F : 0x0D) << "column " << column;
    }
  }
  // The 40-letter word reaches column 80, where anything written further would wrap onto the next
  // row.
  EXPECT_EQ(RightTrimmed(g.f.ScreenRow(4)), "") << "the word's rows do not spill over";
}

INSTANTIATE_TEST_SUITE_P(Lengths, WordPlacement,
                         ::testing::Values(PlacementCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN", 1},
                                           PlacementCase{"OK", 39}));

struct WaitCase {
  const char* name;
  const char* word;
  const char* keys;
  std::vector<int> sleeps;
};

// The banner's waits are the same after a win and a loss.
const std::vector<int> kBannerWaits = {100, 100, 100, 100, 400, 100, 100};

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const std::vector<int> kHit = {250, 250};
const std::vector<int> kMiss = {200, 250};

class AnimationWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(AnimationWaits, WaitInOrder) {
  const WaitCase& c = GetParam();
  Game g(0, 3);
  g.Play(c.word, c.keys);
  // Compares the whole list, so an extra wait fails too. In "CA1AB" the digit and the second A add
  // no wait, leaving a miss, two hits and the banner.
  EXPECT_EQ(g.f.clock.sleeps, c.sleeps);
}

INSTANTIATE_TEST_SUITE_P(
    Games, AnimationWaits,
    ::testing::Values(WaitCase{"MissHitIgnoredHit", "AB", "CA1AB", Join({kMiss, kHit, kHit, kBannerWaits})},
                      WaitCase{"Loss", "AB", "CDEFG", Join({kMiss, kMiss, kMiss, kMiss, kMiss, kBannerWaits})}),
    [](const auto& p) { return std::string(p.param.name); });

// The search resumes one character after each match, so overlapping matches count as well.
std::size_t Occurrences(const std::string& haystack, const std::string& needle) {
  std::size_t count = 0;
  for (auto pos = haystack.find(needle); pos != std::string::npos; pos = haystack.find(needle, pos + 1)) ++count;
  return count;
}

TEST(PlayScreen, CallerLineGetsPromptEraseAndUsedLettersForEveryKey) {
  Game g(0, 3, "#ZRB#");
  g.f.Remote('A');
  // Two ignored keys, a hidden sequence (no prompt between its keys), a repeat, then the word.
  g.f.line.Type(Cp437("1\r#ZRB#AäAB"));
  PlayOneGame(g.f.door, g.visit, "AB");
  EXPECT_FALSE(g.f.line.InputLeft());
  const std::string& sent = g.f.line.sent;
  // Keys read as guesses: 1, Enter, A (after the sequence), ä, A, B.
  EXPECT_EQ(Occurrences(sent, "\x1B[5;50H\x1B[1;37;40mPaina kirjainta"), 6u);
  // Fifteen blanks, the width of "Paina kirjainta", one erase for each prompt.
  EXPECT_EQ(Occurrences(sent, "\x1B[5;50H" + std::string(15, ' ')), 6u);
  EXPECT_EQ(Occurrences(sent, Cp437("Käytetyt: ")), 6u);
  // ä is listed as its capital and the repeated A is not added again, which gives AÄB.
  EXPECT_NE(sent.find(Cp437("Käytetyt: ") + "\x1B[1;33;40m" + Cp437("AÄB")), std::string::npos)
      << Hex(sent.substr(sent.rfind(Cp437("tyt: ")) - 20, 60));
  // ANSI positions are row;column, so this is row 2, column 39, the first cell of a two-letter
  // word. No colour change stands between the erase and the letter.
  EXPECT_NE(sent.find("\x1B[5;50H" + std::string(15, ' ') + "\x1B[2;39HA"), std::string::npos)
      << "the hit letter goes to its cell right after the erase, still in white";
  // The win's 2 points and the hidden sequence's 1.
  EXPECT_EQ(g.Score(), 3);
}

}  // namespace
}  // namespace zb::test
