// A caller's whole visit after the door start-up: the texts and colours the caller sees,
// the register afterwards, and the ends with an exit code. The word draw, the games and
// the bulletins are stand-ins that log where they ran.
#include "game/visit.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "door/door.hpp"
#include "door/terminal_io.hpp"
#include "game/bulletins.hpp"
#include "game/visit_state.hpp"
#include "platform/cp437.hpp"
#include "register/register_file.hpp"
#include "support/english_texts.hpp"
#include "support/fakes.hpp"
#include "support/faulty_files.hpp"
#include "support/golden.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

// An event sits before the byte at its offset: one logged after 120 bytes were sent is shown
// between the first 120 and the rest.
struct Event {
  std::size_t at;  // offset in the bytes sent to the caller
  std::string what;
};

// PC colour of each ANSI colour digit 0-7.
constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What the caller's terminal shows, one entry per line: "{fg/bg}" before the first
// character of a line and wherever the colour changes, "<clear>" for a clear screen and
// "<...>" for the stand-ins' log, each on a line of its own.
std::vector<std::string> Transcript(std::string_view sent, const std::vector<Event>& events) {
  std::vector<std::string> lines;
  std::string line;
  // Set at the start of each line, so that its first character gets a colour tag even when the
  // colour has not changed since the line before.
  bool fresh = true;
  bool bold = false;
  // -1 means that no colour has been sent yet, and it is shown as -1 in the tag. The shown values
  // start at -2 to differ even from that.
  int base = -1;
  int bg = -1;
  int shown_fg = -2;
  int shown_bg = -2;
  std::size_t next_event = 0;
  // A carriage return keeps empty lines, since the caller sees them. Events, clear screens and the
  // end of the text only push out a line that was begun, so they add no blank lines of their own.
  auto end_line = [&](bool keep_empty) {
    if (keep_empty || !line.empty()) lines.push_back(Utf8FromCp437(line));
    line.clear();
    fresh = true;
  };
  // The loop has no condition of its own because events can sit right after the last byte: they
  // are handled first, and only then does the check for the end break out.
  for (std::size_t i = 0;;) {
    // Events must come in the order of their offsets and lie between whole sequences: i jumps over
    // an escape sequence or a CR LF pair in one step, and an offset inside one would never equal
    // i.
    for (; next_event < events.size() && events[next_event].at == i; ++next_event) {
      end_line(false);
      lines.push_back("<" + events[next_event].what + ">");
    }
    if (i >= sent.size()) break;
    const char c = sent[i];
    // Only sequences that begin with ESC [ are interpreted. Any other escape byte falls through
    // and lands in the line as text, where a comparison will notice it.
    if (c == '\x1B' && i + 1 < sent.size() && sent[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < sent.size() && !std::isalpha(static_cast<unsigned char>(sent[j]))) ++j;
      const std::string params(sent.substr(i + 2, j - i - 2));
      // The letter that ends the sequence says what it does. A sequence cut off by the end of the
      // text gets '?', which matches neither the colour nor the clear branch.
      const char final = j < sent.size() ? sent[j] : '?';
      if (final == 'm') {
        std::size_t start = 0;
        // Takes the parameters one by one between semicolons; an empty one counts as 0. For
        // "0;1;34" bold is cleared, then set, and base becomes kPcColour[4], which is 1, so the
        // text is shown as 1 + 8 = 9. A 0 leaves base and bg as they were.
        for (;;) {
          const std::size_t semi = params.find(';', start);
          const std::string p = params.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
          const int n = p.empty() ? 0 : std::stoi(p);
          if (n == 0) bold = false;
          if (n == 1) bold = true;
          if (n >= 30 && n <= 37) base = kPcColour[n - 30];
          if (n >= 40 && n <= 47) bg = kPcColour[n - 40];
          if (semi == std::string::npos) break;
          start = semi + 1;
        }
      } else if (final == 'J') {
        end_line(false);
        lines.push_back("<clear>");
      }
      i = j + 1;
      continue;
    }
    if (c == '\r') {
      end_line(true);
      // CR LF is one line end and so is a CR alone; the LF must be skipped here or it would open
      // the next line as a character.
      i += (i + 1 < sent.size() && sent[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    // Bold gives the bright half of the sixteen PC colours: red 4 becomes 12.
    const int fg = base < 0 ? -1 : base + (bold ? 8 : 0);
    if (fresh || fg != shown_fg || bg != shown_bg) {
      line += "{" + std::to_string(fg) + "/" + std::to_string(bg) + "}";
      shown_fg = fg;
      shown_bg = bg;
    }
    fresh = false;
    line += c;
    ++i;
  }
  // Text after the last line end, such as a prompt, still becomes a line.
  end_line(false);
  return lines;
}

// Comparing one long string instead of two vectors lets a failed EXPECT_EQ print the difference
// line by line.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// True when `expected` appears in `lines` in this order (other lines may lie between).
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  std::size_t at = 0;
  for (const auto& want : expected) {
    while (at < lines.size() && lines[at] != want) ++at;
    if (at == lines.size()) return false;
    // Steps past the match, so that a line expected twice has to be present twice.
    ++at;
  }
  return true;
}

// The two dates are adjacent: a register stamped with kYesterday is due a new allowance on kToday,
// and one stamped with kToday is not.
constexpr CivilDate kToday{2026, 12, 23};
constexpr CivilDate kYesterday{2026, 12, 22};

std::int32_t Stamp(CivilDate d) { return DayStampOf(d.year, d.month, d.day); }

// One visit on fakes in the current folder.
struct VisitRun {
  // What happens at the end of a game: keys that arrive at once (typed during the
  // game's end) and the answer that arrives a second later.
  struct GameEnd {
    std::string early;
    std::string answer;
  };

  // The fakes for the door: its line, keyboard and clock. The steps below capture this, so a
  // VisitRun has to stay at the address where it was built.
  DoorFixture f;
  std::unique_ptr<VisitState> visit = std::make_unique<VisitState>();
  std::vector<Event> events;
  // One entry is used up per game. When the queue is empty the game ends with a lone "e" a second
  // later, so a test that sets nothing plays a single game.
  std::deque<GameEnd> game_ends;
  int games_played = 0;
  VisitSteps steps;

  // Sixty minutes are left by default so that games can start; tests that want none set the
  // minutes to 0 before Run. The name is turned into CP437 but keeps its case and spaces, because
  // tidying it up is the visit's own work.
  explicit VisitRun(std::string_view utf8_name, CivilDate today = kToday) {
    f.Remote('A');
    f.clock.today = today;
    f.door.info.user_name = Cp437(utf8_name);
    f.door.info.bbs_name = "Testi-BBS";
    f.door.info.minutes_left = 60;
    steps.setup_word_draw = [this](Random&, Clock&) { Log("word draw set up"); };
    steps.draw_word = [](Door&, Random&) { return std::string("KISSA"); };
    steps.play_one_game = [this](Door&, VisitState& v, std::string_view word) {
      Log("game " + std::string(word));
      ++games_played;
      v.players.SetScore(v.caller, v.players.Score(v.caller) + 2);
      GameEnd end{"", "e"};
      if (!game_ends.empty()) {
        end = game_ends.front();
        game_ends.pop_front();
      }
      f.keyboard.Type(end.early, f.clock.now_ms);
      // The clock has to move on before this key is there. An answer given the same time as the
      // early keys could be thrown away with them.
      f.keyboard.Type(end.answer, f.clock.now_ms + 1000);
    };
    steps.bulletins = [this](Door&, const VisitState&) { Log("bulletins"); };
  }

  void Log(const std::string& what) { events.push_back({f.line.sent.size(), what}); }

  std::string sysop_message;  // the line of the stop that ended the visit

  // Gives the exit code whichever way the visit ends: by returning, or by a ProgramExit thrown
  // from anywhere inside it. Only the second way fills sysop_message.
  int Run() {
    try {
      return RunVisitAfterStartup(f.door, *visit, steps);
    } catch (const ProgramExit& stop) {
      sysop_message = stop.sysop_message;
      return stop.code;
    }
  }

  std::vector<std::string> Lines() const { return Transcript(f.line.sent, events); }
};

const char* const kSettings = "Zorbelin\r\n5\r\nbul.ans\r\n\r\nbul.asc\r\n";

// A fresh current folder holding the settings a visit reads.
struct VisitFolder : TempFolder {
  // The base class is built first, so the settings land in the new folder and not in the one the
  // tests were started from.
  explicit VisitFolder(const std::string& settings = kSettings) { WriteFile("zorbeln.cfg", settings); }
};

// Loads the register from the file anew, so the checks see what was really saved and not what the
// visit holds in memory.
std::unique_ptr<PlayerRegister> DiskRegister() {
  auto players = std::make_unique<PlayerRegister>();
  LoadRegister(*players);
  return players;
}

// A register file holding one known caller in record 1.
void WriteRegisterWith(std::string_view utf8_name, std::int32_t stamp, std::uint8_t games, std::int32_t score) {
  // Builds the whole file image in memory and writes it raw. The name goes in exactly as given, so
  // it has to be in upper case already for a visit to find it.
  auto players = std::make_unique<PlayerRegister>();
  players->Clear();
  players->Add(1, Cp437(utf8_name));
  players->SetDayStamp(1, stamp);
  players->SetGamesLeft(1, games);
  players->SetScore(1, score);
  WriteFile("zorbeln.usr", std::string(reinterpret_cast<const char*>(players->Raw().data()), kRegisterSize));
}

TEST(Visit, NewCallerFirstVisitGetsTheSettingPlusTheBonus) {
  const VisitFolder folder;
  VisitRun run("Kalle");
  // The "e" typed while the first game ends is dropped; "k" plays again, "E" ends.
  run.game_ends = {{"e", "k"}, {"", "E"}};
  // 5 games from the settings and 2 as the bonus make 7, so the first question says 6 left and the
  // second 5.
  EXPECT_EQ(run.Run(), 0);
  const std::vector<std::string> expected = {
      "<clear>",
      "{13/0}∙ Uusi käyttäjä.",
      "{3/0}∙ Lisätään KALLE käyttäjätietokantaan.",
      "{4/0}∙ Sinulle rätkittiin 5 peliä.",
      "{10/0}∙ Ensikertalaisbonuksia 2 peliä!",
      "<word draw set up>",
      "<game KISSA>",
      "<clear>",
      "<bulletins>",
      "",
      "{7/0}Sinulla on 6 peliä jäljellä.",
      "",
      "{7/0}Uusi peli (K/e) ? ",
      "<game KISSA>",
      "<clear>",
      "<bulletins>",
      "",
      "{7/0}Sinulla on 5 peliä jäljellä.",
      "",
      "{7/0}Uusi peli (K/e) ? ",
      "<clear>",
      "{9/0}Zorbelin versio 1.04",
      "{7/0}Hirsipuupeli BBS-järjestelmiin",
      "",
      "<bulletins>",
      "",
      "{15/0}Sinulla on 5 peliä jäljellä tänään.",
      "",
      "{9/0}Palataan elektroniseen sähköpostijärjestelmään ",
      "{9/0}    {11/0}Testi-BBS",
      "",
  };
  EXPECT_EQ(Joined(run.Lines()), Joined(expected));
  // Both answers were read and the early "e" is gone too; a key still waiting would mean that a
  // question was skipped.
  EXPECT_FALSE(run.f.keyboard.KeysLeft());

  auto saved = DiskRegister();
  EXPECT_EQ(saved->FindByName("KALLE"), 1);
  EXPECT_EQ(saved->DayStamp(1), Stamp(kToday));
  EXPECT_EQ(saved->GamesLeft(1), 5);
  // Two games at two points each.
  EXPECT_EQ(saved->Score(1), 4);
}

// A newcomer's whole visit in English, to the farewell: "e" is no answer there, "n" is.
TEST(Visit, GoldenEnglishVisitToTheFarewell) {
  const VisitFolder folder;
  VisitRun run("Kalle");
  run.f.door.texts = EnglishTexts();
  run.game_ends = {{"", "e"}, {"", "n"}};
  EXPECT_EQ(run.Run(), 0);
  // The second game shows that "e" was not taken as a no, since it would have ended the visit
  // after the first.
  EXPECT_EQ(run.games_played, 2);
  ExpectMatchesGolden(Joined(run.Lines()), "game/golden/visit_en.transcript");
}

// A catalogue with a text too long for its place, a placeholder that does not match and
// an entry missing: those three keep their Finnish, the rest is English, and the visit
// log gets one line for each.
TEST(Visit, ABrokenCatalogueEntryFallsBackToFinnishAndIsLogged) {
  TempFolder folder;
  std::string po = ReadFile(std::string(ZORBELIN_SOURCE_DIR) + "/data/zorbeln-en.po");
  // The assertion only leaves the lambda, not the test. It names the text that the shipped
  // catalogue no longer holds, so a reworded entry is noticed here and not as a puzzling failure
  // further down.
  const auto replace = [&po](const std::string& from, const std::string& to) {
    const auto at = po.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    po.replace(at, from.size(), to);
  };
  // The bullet, the space and 78 letters make 80 characters, one more than the room of 79.
  // Characters are what is counted: the bullet alone takes three bytes in UTF-8.
  replace("msgstr \"∙ New player.\"", "msgstr \"∙ " + std::string(78, 'N') + "\"");
  replace("msgstr \"∙ Adding %s to the player register.\"", "msgstr \"∙ Adding %d.\"");
  // Renaming the msgid leaves the text the program asks for without an entry.
  replace("msgid \"Palataan elektroniseen sähköpostijärjestelmään \"", "msgid \"Palataan\"");
  WriteFile("bad.po", po);
  WriteFile("zorbeln.cfg", kSettings);
  const CatalogueChoice choice = ChooseCatalogue("bad.po");
  VisitRun run("Kalle");
  run.f.door.texts = choice.texts;
  EXPECT_EQ(run.Run(), 0);
  const std::vector<std::string> lines = run.Lines();
  // Finnish and English lines alternate here, which shows that the fallback works text by text and
  // does not reject the whole catalogue.
  EXPECT_TRUE(InOrder(lines, {"{13/0}∙ Uusi käyttäjä.", "{3/0}∙ Lisätään KALLE käyttäjätietokantaan.",
                              "{4/0}∙ You have been dealt 5 games.", "{9/0}Zorbelin version 1.04",
                              "{9/0}Palataan elektroniseen sähköpostijärjestelmään "}))
      << Joined(lines);

  const std::vector<std::string> log = CatalogueLogLines(choice, "time=T node=1");
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0],
            "time=T node=1 event=catalogue catalogue=\"bad.po\" msgid=\"∙ Uusi käyttäjä.\" problem=\"too long for "
            "its place: 80 characters, room 79; the built-in Finnish is shown\"\n");
  EXPECT_NE(log[1].find("problem=\"placeholders 1 (%d) where the msgid has 1 (%s);"), std::string::npos) << log[1];
  EXPECT_NE(log[2].find("problem=\"no entry in the catalogue;"), std::string::npos) << log[2];
}

// A name on line 8 that leads to no regular file is not opened at all: a FIFO nobody
// writes would otherwise hold the visit before its first question.
TEST(Visit, AnUnreadableCatalogueLeavesTheDoorInFinnishWithOneLogLine) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo("fifo.po", 0600), 0);
  ASSERT_EQ(::mkdir("folder.po", 0700), 0);
  // A folder can be opened for reading without an error, so both it and the FIFO have to be told
  // apart by file type, not by a failed open.
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"missing.po", "No such file or directory"},
      {"fifo.po", "not a regular file"},
      {"folder.po", "not a regular file"},
  };
  for (const auto& c : cases) {
    const CatalogueChoice choice = ChooseCatalogue(c.name);
    EXPECT_TRUE(choice.unreadable) << c.name;
    EXPECT_TRUE(choice.texts.built_in()) << c.name;
    EXPECT_EQ(CatalogueLogLines(choice, "time=T node=1"),
              (std::vector<std::string>{"time=T node=1 event=catalogue catalogue=\"" + std::string(c.name) +
                                        "\" problem=\"the file cannot be read (" + c.why +
                                        "); every text is the built-in Finnish\"\n"}));
  }
  EXPECT_TRUE(CatalogueLogLines(ChooseCatalogue(""), "time=T node=1").empty());
}

TEST(Visit, AnyAnswerButEPlaysAgain) {
  const struct {
    const char* answer;
    // How many games are played in all. When the answer plays on, the "e" after the second game
    // ends the visit, so the count is 1 or 2.
    int games;
  } cases[] = {{"e", 1}, {"E", 1}, {"k", 2}, {"K", 2}, {"\r", 2}, {"x", 2}, {"\x84", 2}, {" ", 2}};
  for (const auto& c : cases) {
    // The answers include control and CP437 bytes, so the trace shows them in hex.
    SCOPED_TRACE(Hex(c.answer));
    const VisitFolder folder;
    // Stamped today, so no allowance is dealt and the 5 games count straight down by those played.
    WriteRegisterWith("KALLE", Stamp(kToday), 5, 0);
    VisitRun run("Kalle");
    run.game_ends = {{"", c.answer}, {"", "e"}};
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.games_played, c.games);
    EXPECT_EQ(DiskRegister()->GamesLeft(1), 5 - c.games);
  }
}

// The register starts with 4 games and 10 points in each case; only the two dates decide whether
// the 3 games of the settings are dealt.
struct DayCase {
  const char* what;
  CivilDate last_allowance;
  CivilDate today;
  std::vector<std::string> opening;  // the lines after the clear screen
  int games_after_one_game;
};

TEST(Visit, ReturningCallerGetsTheAllowanceOncePerDayWithoutTheBonus) {
  // A new allowance replaces the games left over and is not added to them: 3 dealt and one played
  // leave 2. On the same day the old 4 stay, and one game leaves 3.
  const DayCase cases[] = {
      {"a new day", kYesterday, kToday, {"{2/0}∙ Käyttäjä löydetty.", "{4/0}∙ Sinulle rätkittiin 3 peliä."}, 2},
      {"the day after the day whose stamp would be 0 would otherwise look like a newcomer's",
       {2025, 6, 24},
       {2025, 6, 25},
       {"{2/0}∙ Käyttäjä löydetty.", "{4/0}∙ Sinulle rätkittiin 3 peliä."},
       2},
      {"the same day",
       {2025, 6, 24},
       {2025, 6, 24},
       {"{2/0}∙ Käyttäjä löydetty.", "{5/0}∙ Sinulla on 4 peliä jäljellä tänään."},
       3},
      {"dates 2 * 65536 apart count as the same day",
       {2021, 1, 29},
       {2034, 12, 1},
       {"{2/0}∙ Käyttäjä löydetty.", "{5/0}∙ Sinulla on 4 peliä jäljellä tänään."},
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const VisitFolder folder("Zorbelin\r\n3\r\n");
    WriteRegisterWith("KALLE", Stamp(c.last_allowance), 4, 10);
    // The lower-case name has to find the record stored as KALLE.
    VisitRun run("kalle", c.today);
    EXPECT_EQ(run.Run(), 0);
    std::vector<std::string> start = {"<clear>"};
    start.insert(start.end(), c.opening.begin(), c.opening.end());
    // Ending with the word draw makes the prefix exact: a bonus line, or anything else shown
    // before the first game, would push it down.
    start.push_back("<word draw set up>");
    const auto lines = run.Lines();
    ASSERT_GE(lines.size(), start.size());
    EXPECT_EQ(Joined({lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(start.size())}), Joined(start));
    auto saved = DiskRegister();
    EXPECT_EQ(saved->GamesLeft(1), c.games_after_one_game);
    EXPECT_EQ(saved->DayStamp(1), Stamp(c.today));
    // The 10 points from before and 2 for the one game: a new day changes the games left but not
    // the score.
    EXPECT_EQ(saved->Score(1), 12);
  }
}

// Both visits share one folder, so the second reads what the first one saved. Slot 2 being the
// first free one proves that the caller was not added again.
TEST(Visit, NewcomerOnTheMarkerDaysIsFoundAgainTheSameDay) {
  for (const CivilDate day : {CivilDate{2025, 6, 24}, CivilDate{2025, 6, 25}}) {
    SCOPED_TRACE(day.day);
    const VisitFolder folder;
    VisitRun first("Kalle", day);
    ASSERT_EQ(first.Run(), 0);
    VisitRun second("Kalle", day);
    EXPECT_EQ(second.Run(), 0);
    const auto lines = second.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "{2/0}∙ Käyttäjä löydetty.");
    EXPECT_EQ(lines[2], "{5/0}∙ Sinulla on 6 peliä jäljellä tänään.");  // 5 + 2, one played
    EXPECT_EQ(DiskRegister()->FindFreeSlot(), 2);
  }
}

// Each row gives the games left at the start of a second visit on the same day.
struct SameDayCase {
  std::uint8_t games;
  std::vector<std::string> expected;  // in this order
  int games_played;
};

TEST(Visit, SecondVisitTheSameDaySaysPeliForOneGameAndPeliaOtherwise) {
  // With 0 games the visit goes straight to the farewell. With 1, the game is the last, so the
  // caller is asked for a key and not for another game. With 2, the question comes and the default
  // "e" answers it. The singular "peli" belongs to 1 alone; 0 takes "peliä".
  const SameDayCase cases[] = {
      {0,
       {"{5/0}∙ Sinulla on 0 peliä jäljellä tänään.", "<clear>", "{9/0}Zorbelin versio 1.04",
        "{15/0}Sinulla on 0 peliä jäljellä tänään."},
       0},
      {1,
       {"{5/0}∙ Sinulla on 1 peli jäljellä tänään.", "<game KISSA>", "{7/0}Sinulla on 0 peliä jäljellä.", "",
        "{7/0}Paina jotakin näppäintä jatkaaksei...", "<clear>", "{9/0}Zorbelin versio 1.04",
        "{15/0}Sinulla on 0 peliä jäljellä tänään."},
       1},
      {2,
       {"{5/0}∙ Sinulla on 2 peliä jäljellä tänään.", "<game KISSA>", "{7/0}Sinulla on 1 peli jäljellä.", "",
        "{7/0}Uusi peli (K/e) ? ", "<clear>", "{9/0}Zorbelin versio 1.04", "{15/0}Sinulla on 1 peli jäljellä tänään."},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.games));
    TempFolder folder;
    WriteRegisterWith("KALLE", Stamp(kToday), c.games, 0);  // no settings file: it is not read
    VisitRun run("KALLE");
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(InOrder(run.Lines(), c.expected)) << Joined(run.Lines());
    EXPECT_EQ(run.games_played, c.games_played);
    EXPECT_FALSE(run.f.keyboard.KeysLeft());  // the key after the last game was waited for
  }
}

// Record 1 holds ÄKE ÅÖ. A typed name that comes out the same must find it, and any other must be
// added as record 2. The Finnish letters are changed to upper case but never reduced to A and O.
TEST(Visit, NameIsUpperCasedInFinnishAndLosesItsTrailingSpaces) {
  const struct {
    const char* typed;
    bool found;
    const char* stored;
  } cases[] = {
      {"äke åö", true, "ÄKE ÅÖ"},
      {"ÄkE Åö   ", true, "ÄKE ÅÖ"},
      {" äke åö", false, " ÄKE ÅÖ"},  // leading and inner spaces stay
      {"äke  åö", false, "ÄKE  ÅÖ"},
      {"ake ao", false, "AKE AO"},
      {"   ", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const VisitFolder folder;
    WriteRegisterWith("ÄKE ÅÖ", Stamp(kToday), 3, 0);
    VisitRun run(c.typed);
    // No minutes means no game, so only the lookup and the saving take place.
    run.f.door.info.minutes_left = 0;
    EXPECT_EQ(run.Run(), 0);
    // The tidied name replaces the one in the door's information and is not just used for the
    // lookup.
    EXPECT_EQ(run.f.door.info.user_name, Cp437(c.stored));
    const auto lines = run.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.found ? "{2/0}∙ Käyttäjä löydetty." : "{13/0}∙ Uusi käyttäjä.");
    auto saved = DiskRegister();
    EXPECT_EQ(saved->FindByName(Cp437(c.stored)), c.found ? 1 : 2);
    if (!c.found) {
      EXPECT_EQ(lines[2], std::string("{3/0}∙ Lisätään ") + c.stored + " käyttäjätietokantaan.");
    }
  }
}

TEST(Visit, SettingsLineTwoGivesTheAllowanceOrStopsWithoutWritingTheRegister) {
  // Values below 3 are raised to 3. The count is kept in eight bits, so 300 gives 300 - 256 = 44,
  // and -253 gives 3, which is also -253 + 256. A blank line before the number is passed over, and
  // the last line needs no line end. Text that is no number stops with exit code 106, a missing
  // file with 2.
  const struct {
    const char* settings;  // null: no settings file
    int games_or_exit;     // games left after the visit, or the exit code when negative
  } cases[] = {
      {"Zorbelin\r\n0\r\n", 3},    {"Zorbelin\r\n1\r\n", 3},      {"Zorbelin\r\n2\r\n", 3},
      {"Zorbelin\r\n300\r\n", 44}, {"Zorbelin\r\n\r\n5\r\n", 5},  {"Zorbelin\r\n-253\r\n", 3},
      {"Zorbelin\r\n255", 255},    {"Zorbelin\r\nabc\r\n", -106}, {nullptr, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings ? Hex(c.settings) : "no file");
    TempFolder folder;
    if (c.settings) WriteFile("zorbeln.cfg", c.settings);
    // Yesterday's stamp makes the allowance due, which is what causes the settings to be read. The
    // 9 games left from then must not show in any result.
    WriteRegisterWith("KALLE", Stamp(kYesterday), 9, 10);
    const std::string before = ReadFile("zorbeln.usr");
    struct stat st_before {};
    ::stat("zorbeln.usr", &st_before);
    VisitRun run("kalle");
    run.f.door.info.minutes_left = 0;
    const int code = run.Run();
    // Equal bytes alone would not show that the file was left alone, since a new file with the
    // same contents could have replaced it; the same inode number rules that out. The screen stops
    // after the greeting, before any games are promised.
    if (c.games_or_exit < 0) {
      EXPECT_EQ(code, -c.games_or_exit);
      EXPECT_EQ(ReadFile("zorbeln.usr"), before);
      struct stat st_after {};
      ::stat("zorbeln.usr", &st_after);
      EXPECT_EQ(st_after.st_ino, st_before.st_ino);  // not even rewritten
      EXPECT_EQ(Joined(run.Lines()), Joined({"<clear>", "{2/0}∙ Käyttäjä löydetty."}));
      continue;
    }
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(InOrder(run.Lines(), {"{4/0}∙ Sinulle rätkittiin " + std::to_string(c.games_or_exit) + " peliä."}))
        << Joined(run.Lines());
    EXPECT_EQ(DiskRegister()->GamesLeft(1), c.games_or_exit);
  }
}

TEST(Visit, GamesLeftStopAt255InsteadOfWrapping) {
  // The bonus can take the count past what a byte holds: 254 + 2 is 256 and would wrap to 0, so it
  // stays at 255. The two messages still name the full allowance and the full bonus; only the
  // total is cut.
  const struct {
    const char* allowance;
    bool newcomer;
    int games;  // after the allowance, before any game
  } cases[] = {
      {"253", true, 255},  {"254", true, 255},  {"255", true, 255},
      {"253", false, 253}, {"254", false, 254}, {"255", false, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.allowance) + (c.newcomer ? " newcomer" : " returning"));
    const VisitFolder folder(std::string("Zorbelin\r\n") + c.allowance + "\r\n");
    // A newcomer's case starts with no register file at all.
    if (!c.newcomer) WriteRegisterWith("KALLE", Stamp(kYesterday), 0, 0);
    VisitRun run("Kalle");
    // No game is played, so the saved count is exactly what the allowance and the bonus gave.
    run.f.door.info.minutes_left = 0;
    EXPECT_EQ(run.Run(), 0);
    std::vector<std::string> expected = {std::string("{4/0}∙ Sinulle rätkittiin ") + c.allowance + " peliä."};
    if (c.newcomer) expected.push_back("{10/0}∙ Ensikertalaisbonuksia 2 peliä!");
    expected.push_back("{15/0}Sinulla on " + std::to_string(c.games) + " peliä jäljellä tänään.");
    EXPECT_TRUE(InOrder(run.Lines(), expected)) << Joined(run.Lines());
    EXPECT_EQ(DiskRegister()->GamesLeft(1), c.games);
  }
}

TEST(Visit, ABulletinNamedLikeAnOwnFileStopsTheVisitBeforeAnythingIsWritten) {
  // The names are compared without regard to case and after a leading "./" is resolved, and either
  // of the two bulletin lines can cause the stop. The last row shows that the file does not even
  // have to exist yet.
  const struct {
    const char* ansi;
    const char* plain;
    bool register_present;
  } cases[] = {
      {"zorbeln.ans", "zorbeln.usr", true},
      {"ZORBELN.DAT", "zorbeln.asc", true},
      {"zorbeln.ans", "./Zorbeln.Lck", true},
      {"zorbeln.ans", "ZORBELN.USR", false},  // the register the visit would create
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ansi) + " " + c.plain);
    const VisitFolder folder(std::string("Zorbelin\r\n5\r\nANSI:\r\n") + c.ansi + "\r\nPlain:\r\n" + c.plain + "\r\n");
    WriteFile("zorbeln.dat", "ZRBN and the words");
    WriteFile("zorbeln.lck", "");
    if (c.register_present) WriteRegisterWith("KALLE", Stamp(kYesterday), 0, 7);
    // The list of names catches files that the visit would create, such as a bulletin or a new
    // register; the contents compared below catch a file written over.
    const std::vector<std::string> names_before = folder.Names();
    const std::string register_before = c.register_present ? ReadFile("zorbeln.usr") : "";
    VisitRun run("Kalle");
    EXPECT_EQ(run.Run(), kExitBulletinIsOwnFile);
    EXPECT_EQ(folder.Names(), names_before);
    if (c.register_present) {
      EXPECT_EQ(ReadFile("zorbeln.usr"), register_before);
    }
    EXPECT_EQ(ReadFile("zorbeln.dat"), "ZRBN and the words");
    EXPECT_EQ(run.games_played, 0);
  }
}

TEST(Visit, ANameWithControlBytesIsStoredAsItIsAndShownWithQuestionMarks) {
  const VisitFolder folder;
  // ESC, BEL, CR and LF each turn into one question mark on the screen while the printable bytes
  // between them stay. Only spaces are trimmed from the end of a name, so the CR LF remains in the
  // stored one.
  const std::string name = "\x1B]2;...\x07\x1B[2J\r\n";
  VisitRun run(name);
  run.f.door.info.minutes_left = 0;
  EXPECT_EQ(run.Run(), 0);
  EXPECT_NE(run.f.line.sent.find(Cp437("∙ Lisätään ?]2;...??[2J?? käyttäjätietokantaan.\r\n")), std::string::npos)
      << Hex(run.f.line.sent);
  EXPECT_EQ(run.f.line.sent.find('\x07'), std::string::npos);
  // The search is for ESC with a bracket and not for ESC alone, because the door's own colour
  // sequences begin with ESC [.
  EXPECT_EQ(run.f.line.sent.find("\x1B]"), std::string::npos);
  EXPECT_EQ(DiskRegister()->FindByName(name), 1);
}

TEST(Visit, ZeroMinutesLeftStartsNoGameAndSaysSoOnTheFarewellScreen) {
  const VisitFolder folder;
  VisitRun run("Kalle");
  run.f.door.info.minutes_left = 0;
  EXPECT_EQ(run.Run(), 0);
  // Compared with the first visit above, the word draw is never set up and the farewell has one
  // more line, about the time. All 7 games remain for later the same day.
  const std::vector<std::string> expected = {
      "<clear>",
      "{13/0}∙ Uusi käyttäjä.",
      "{3/0}∙ Lisätään KALLE käyttäjätietokantaan.",
      "{4/0}∙ Sinulle rätkittiin 5 peliä.",
      "{10/0}∙ Ensikertalaisbonuksia 2 peliä!",
      "<clear>",
      "{9/0}Zorbelin versio 1.04",
      "{7/0}Hirsipuupeli BBS-järjestelmiin",
      "{12/0}***  AIKAA JÄLJELLÄ 0 MINUUTTIA  ***",
      "",
      "<bulletins>",
      "",
      "{15/0}Sinulla on 7 peliä jäljellä tänään.",
      "",
      "{9/0}Palataan elektroniseen sähköpostijärjestelmään ",
      "{9/0}    {11/0}Testi-BBS",
      "",
  };
  EXPECT_EQ(Joined(run.Lines()), Joined(expected));
  EXPECT_EQ(DiskRegister()->GamesLeft(1), 7);
}

TEST(Visit, TheCallerAfterSixteenHundredGetsRegisterFullAndExitCode1) {
  const VisitFolder folder;
  {
    auto players = std::make_unique<PlayerRegister>();
    players->Clear();
    // Fills every record with P1 to P1600, so no slot is left for a newcomer.
    for (int r = 1; r <= kRecordCount; ++r) players->Add(r, std::string("P").append(std::to_string(r)));
    WriteFile("zorbeln.usr", std::string(reinterpret_cast<const char*>(players->Raw().data()), kRegisterSize));
  }
  const std::string before = ReadFile("zorbeln.usr");
  struct stat st_before {};
  ::stat("zorbeln.usr", &st_before);

  VisitRun run("Kalle");
  // The visit ends before any allowance is dealt. The same bytes and the same inode afterwards
  // show that the register was not rewritten.
  EXPECT_EQ(run.Run(), 1);
  EXPECT_EQ(Joined(run.Lines()), Joined({"<clear>", "{13/0}∙ Uusi käyttäjä.",
                                         "{12/0}!!! KÄYTTÄJÄTIETOKANTA ON TÄYNNÄ !!!", "{4/0}Kerro SysOpille."}));
  EXPECT_EQ(run.sysop_message,
            "Zorbelin: the player register zorbeln.usr is full (1600 players); the caller was not added.");
  EXPECT_EQ(ReadFile("zorbeln.usr"), before);
  struct stat st_after {};
  ::stat("zorbeln.usr", &st_after);
  EXPECT_EQ(st_after.st_ino, st_before.st_ino);

  VisitRun known("p1600");  // a known caller still plays on a full register
  EXPECT_EQ(known.Run(), 0);
  // The record was added without a day stamp, so this visit brings two games on top of the
  // setting: 5 + 2 - 1 = 6.
  EXPECT_EQ(DiskRegister()->GamesLeft(1600), 6);
}

TEST(Visit, ARegisterOfNoiseTakenAsFullSaysSo) {
  const VisitFolder folder;
  std::string noise(kRegisterSize, '\0');
  // A fixed seed gives the same noise on every run. The unsigned arithmetic wraps by definition,
  // and the top byte is taken because the low bits of such a generator repeat after a short time.
  std::uint32_t state = 12345;
  for (char& c : noise) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  WriteFile("zorbeln.usr", noise);
  VisitRun run("Kalle");
  EXPECT_EQ(run.Run(), 1);
  // Same exit code as for a register that is really full, but the message must not claim that it
  // holds 1600 players.
  EXPECT_NE(run.sysop_message.find("zorbeln.usr has no free slot, but "), std::string::npos) << run.sysop_message;
  EXPECT_NE(run.sysop_message.find("it may not be a player register at all"), std::string::npos);
  EXPECT_EQ(ReadFile("zorbeln.usr"), noise);
}

// The score the plain bulletin lists for `name`, or -1 when it lists none.
int BulletinScore(const std::string& bulletin, const std::string& name) {
  // The spaces on both sides make sure the whole name matches, not a part of a longer one.
  const std::size_t at = bulletin.find("         " + name + " ");
  if (at == std::string::npos) return -1;
  const std::size_t end = bulletin.find("\r\n", at);
  // Searches backwards from the line end for the last character that is no digit; the score is
  // what follows it. This needs the score to be the last thing on the line.
  const std::size_t digits = bulletin.find_last_not_of("0123456789", end - 1) + 1;
  return std::stoi(bulletin.substr(digits, end - digits));
}

// The line drops, or another process holds the register lock, at each point of a visit of
// three won games. What was played stays: a game is paid for when it starts and earns its
// points when it ends, and a bulletin never lists a score the register does not hold.
TEST(Visit, AStopKeepsTheGamesPlayedAndTheBulletinsAgreeWithTheRegister) {
  // The points where a visit can be cut off: two by a lost carrier, three by a register lock that
  // someone else holds.
  enum Where { kInGame, kAtQuestion, kLockAtStart, kLockAtEnd, kLockAtFarewell };
  // Each row starts from 3 games and 10 points. A hang-up in the first game leaves 2 games and
  // still 10 points, since the game is paid for but not won. If the lock is held as the second
  // game starts, that game is not paid for: 2 left, 12 points. If it is held as that game ends,
  // the game is gone and its points are not saved: 1 left, still 12.
  const struct {
    const char* what;
    Where where;
    int game;
    int code;
    int games_left;
    int score;
  } cases[] = {
      {"hang-up in the first game", kInGame, 1, 0, 2, 10},
      {"hang-up at the question after a win", kAtQuestion, 1, 0, 2, 12},
      {"hang-up in the second game", kInGame, 2, 0, 1, 12},
      {"hang-up at the key after the day's last game", kAtQuestion, 3, 0, 0, 16},
      {"lock held as the second game starts", kLockAtStart, 2, 33, 2, 12},
      {"lock held as the second game ends", kLockAtEnd, 2, 33, 1, 12},
      {"lock held at the farewell", kLockAtFarewell, 3, 33, 0, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const VisitFolder folder("Zorbelin\r\n3\r\n\r\nbul.ans\r\n\r\nbul.asc\r\n");
    WriteRegisterWith("KALLE", Stamp(kToday), 3, 10);
    FaultyFiles files;
    FilesOverride use(files);
    VisitRun run("Kalle");
    int played = 0;
    int bulletins = 0;
    run.steps.draw_word = [&](Door&, Random&) {
      // The word is drawn before the game is paid for, so a lock taken here makes the payment
      // fail. played counts the games already begun, hence the + 1.
      if (c.where == kLockAtStart && played + 1 == c.game) files.lock_held = true;
      return std::string("KISSA");
    };
    run.steps.play_one_game = [&](Door& door, VisitState& v, std::string_view) {
      ++played;
      // Reads the file in the middle of the game: the payment has to be on disk by now, or a
      // caller who hangs up would get the game back.
      EXPECT_EQ(DiskRegister()->GamesLeft(1), 3 - played) << "paid for before its first key";
      if (c.where == kInGame && played == c.game) {
        run.f.line.carrier = false;
        // Reading a key without a carrier has to end the visit here. If the call returned, the two
        // points below would be added and the score of the row would not hold.
        Freadkey(door);
      }
      v.players.SetScore(v.caller, v.players.Score(v.caller) + 2);
      // The points are in memory already when the lock is taken, so memory and file differ from
      // here on: 14 against 12 in this row.
      if (c.where == kLockAtEnd && played == c.game) files.lock_held = true;
      if (c.where == kAtQuestion && played == c.game) {
        // The carrier drops only after the points are given, so the loss is first noticed when the
        // visit next waits for a key. In the third game that is the key press that follows the
        // day's last game.
        run.f.line.carrier = false;
      } else {
        run.f.keyboard.Type("k", run.f.clock.now_ms + 1000);
      }
    };
    run.steps.bulletins = [&](Door& door, const VisitState& view) {
      WriteBestPlayersBulletins(door, view);
      // The bulletins are written once after each of the three games and once at the farewell, so
      // the fourth call is the farewell's.
      if (c.where == kLockAtFarewell && ++bulletins == 4) files.lock_held = true;
    };
    EXPECT_EQ(run.Run(), c.code) << run.sysop_message;
    files.lock_held = false;
    auto saved = DiskRegister();
    EXPECT_EQ(saved->GamesLeft(1), c.games_left);
    EXPECT_EQ(saved->Score(1), c.score);
    for (const char* bulletin : {"bul.asc", "bul.ans"}) {
      const auto text = TryReadFile(bulletin);
      if (!text) {
        // A missing bulletin is right only when no game came to its end, and then the score is
        // still the 10 it began with.
        EXPECT_EQ(c.score, 10) << bulletin << " was never written, though a game ended";
        continue;
      }
      // When the lock is held as the second game ends, this still asks for 12: the bulletin must
      // not list the 14 points the visit holds in memory.
      EXPECT_EQ(BulletinScore(*text, "KALLE"), c.score) << bulletin;
    }
  }
}

// Visits under one name on two nodes share one day's games: a game is taken from the
// register as it stands when it starts, not from what the visit read when it began.
TEST(Visit, TwoVisitsUnderOneNameTogetherPlayNoMoreThanTheGamesLeft) {
  // Of the 2 games the first visit pays for one, and while it is on, the second visit finds 1 left
  // and plays it. Back in the first visit none are left, although it had read 2 when it began.
  TempFolder folder;
  WriteRegisterWith("KALLE", Stamp(kToday), 2, 10);
  VisitRun first("Kalle");
  std::unique_ptr<VisitRun> second;
  // Both visits always want to go on, so only the count in the register can stop them.
  first.game_ends = {{"", "k"}, {"", "k"}};
  const auto first_game = first.steps.play_one_game;
  first.steps.play_one_game = [&](Door& door, VisitState& v, std::string_view word) {
    // Only the first game starts the other visit; another game would find second already set.
    if (!second) {
      // The other node's whole visit runs while this one's first game is on.
      second = std::make_unique<VisitRun>("KALLE");
      second->game_ends = {{"", "k"}, {"", "k"}};
      EXPECT_EQ(second->Run(), 0);
    }
    first_game(door, v, word);
  };
  EXPECT_EQ(first.Run(), 0);
  ASSERT_TRUE(second);
  EXPECT_EQ(first.games_played, 1);
  EXPECT_EQ(second->games_played, 1);
  EXPECT_TRUE(InOrder(second->Lines(), {"{5/0}∙ Sinulla on 1 peli jäljellä tänään."})) << Joined(second->Lines());
  EXPECT_TRUE(
      InOrder(first.Lines(), {"{7/0}Sinulla on 0 peliä jäljellä.", "{15/0}Sinulla on 0 peliä jäljellä tänään."}))
      << Joined(first.Lines());
  auto saved = DiskRegister();
  EXPECT_EQ(saved->GamesLeft(1), 0);
  // 10 points and 2 from each visit. The first visit ends its game last, so had it saved the score
  // it knew from the start, the 2 points of the other would be lost and this would be 12.
  EXPECT_EQ(saved->Score(1), 14);
}

// The game stays 80x25; a caller whose window is known to be smaller hears so once, before
// the first game.
TEST(Visit, ASmallWindowIsToldOnceBeforeTheFirstGame) {
  const std::string line = "{14/0}Ikkunasi on %s; peli tarvitsee 80x25. Suurenna ikkuna ja paina Ctrl-R.";
  // One side too small is enough: 120x24 lacks a row and 79x50 a column, while 80x25 just fits. A
  // size of 0x0 means that the window is not known, and then nothing is said.
  const struct {
    WindowSize window;
    int minutes;
    const char* told;  // the size in the line, or null: no line
  } cases[] = {
      {{60, 20}, 60, "60x20"},  {{120, 24}, 60, "120x24"}, {{79, 50}, 60, "79x50"}, {{80, 25}, 60, nullptr},
      {{200, 60}, 60, nullptr}, {{0, 0}, 60, nullptr},     {{60, 20}, 0, nullptr},  // no game, no line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.window.columns) + "x" + std::to_string(c.window.rows));
    TempFolder folder;
    WriteRegisterWith("KALLE", Stamp(kToday), 2, 0);
    VisitRun run("Kalle");
    run.f.line.window = c.window;
    run.f.door.info.minutes_left = static_cast<std::uint16_t>(c.minutes);
    EXPECT_EQ(run.Run(), 0);
    const auto lines = run.Lines();
    int told = 0;
    // Counts over the whole visit, since InOrder alone would let the line appear twice.
    for (const std::string& l : lines) told += l.find("Ikkunasi on") != std::string::npos ? 1 : 0;
    if (c.told == nullptr) {
      EXPECT_EQ(told, 0) << Joined(lines);
      continue;
    }
    EXPECT_EQ(told, 1) << Joined(lines);
    // Puts the size in place of the %s the way the visit does, giving "Ikkunasi on 60x20" in the
    // first row.
    std::string want = line;
    want.replace(want.find("%s"), 2, c.told);
    EXPECT_TRUE(InOrder(lines, {"{5/0}∙ Sinulla on 2 peliä jäljellä tänään.", want, "<word draw set up>"}))
        << Joined(lines);
  }
}

}  // namespace
}  // namespace zb::test
