// The catalogue: translations over the built-in Finnish, each one checked against the
// room and placeholders of its entry, and the language's letters and upper-casing.
#include "door/catalogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "door/po_reader.hpp"
#include "door/time_left_wording.hpp"
#include "support/english_texts.hpp"

namespace zb::test {
namespace {

// Feeds small PO texts to Catalogue::FromPo and checks both what the catalogue then says and which
// problems it lists. Entry writes one PO entry and ProblemFor picks a problem by its msgid, so
// most tests build a text, load it and compare the two results. Entry does not escape its strings:
// a test writes PO escapes itself, as in "Dead\\n", which reaches the reader as a backslash and an
// n. The later tests take the shipped English file instead and hold its texts and comments against
// TextEntries.
std::string Entry(const char* id, const char* str, const char* context = nullptr, const char* flags = nullptr) {
  std::string out;
  if (flags != nullptr) out += std::string("#, ") + flags + "\n";
  if (context != nullptr) out += std::string("msgctxt \"") + context + "\"\n";
  return out + "msgid \"" + id + "\"\nmsgstr \"" + str + "\"\n\n";
}

// Gives the first problem with this msgid, whatever its context, or null. The pointer goes into
// the caller's vector and lasts only until that vector changes.
const CatalogueProblem* ProblemFor(const std::vector<CatalogueProblem>& problems, std::string_view msgid) {
  for (const CatalogueProblem& p : problems) {
    if (p.msgid == msgid) return &p;
  }
  return nullptr;
}

TEST(Catalogue, TakesATranslationThatFitsFillsItsPlaceholdersAndPadsAField) {
  std::vector<CatalogueProblem> problems;
  // Just three entries are given, so that all the others have to fall back to Finnish.
  const Catalogue texts = Catalogue::FromPo(Entry("∙ Sinulle rätkittiin %d peliä.", "You get %d games.") +
                                                Entry("Paina kirjainta", "Press a key") +
                                                Entry("∙ Lisätään %s käyttäjätietokantaan.", "Adding %s, 100%% sure."),
                                            problems);
  EXPECT_FALSE(texts.built_in());
  EXPECT_EQ(texts.Say(Text::kGamesGranted, {"5"}), "You get 5 games.");
  EXPECT_EQ(texts.Say(Text::kPressALetter), "Press a key    ");  // its room is 15
  // One placeholder splits the text into the two pieces around it, and the doubled percent sign
  // comes out single.
  EXPECT_EQ(texts.Pieces(Text::kAddingCaller), (std::vector<std::string>{"Adding ", ", 100% sure."}));
  // Every other entry keeps its Finnish, each named once.
  EXPECT_EQ(texts.Say(Text::kNewCaller), "\xF9 Uusi k\x84ytt\x84j\x84.");
  // The three entries that were given are the ones without a problem.
  EXPECT_EQ(problems.size(), kTextCount - 3);
  for (const CatalogueProblem& p : problems) EXPECT_EQ(p.what, "no entry in the catalogue");
}

TEST(Catalogue, ATranslationThatDoesNotFitKeepsItsFinnishAndIsNamed) {
  // Each case breaks one rule, and the expected text is the whole message. In the second, 76
  // letters, a space and a number counted as 3 make 80, one more than the room of 79.
  const struct {
    std::string po;
    const char* msgid;
    const char* problem;
  } cases[] = {
      {Entry("Paina kirjainta", "Press the letter you guess"), "Paina kirjainta",
       "too long for its place: 26 characters, room 15"},
      // A number counts at its widest: 3 digits for the games.
      {Entry("∙ Sinulle rätkittiin %d peliä.", std::string(76, 'x').append(" %d").c_str()),
       "∙ Sinulle rätkittiin %d peliä.", "too long for its place: 80 characters, room 79"},
      {Entry("∙ Sinulle rätkittiin %d peliä.", "You get games."), "∙ Sinulle rätkittiin %d peliä.",
       "placeholders none where the msgid has 1 (%d)"},
      {Entry("∙ Sinulle rätkittiin %d peliä.", "You get %s games."), "∙ Sinulle rätkittiin %d peliä.",
       "placeholders 1 (%s) where the msgid has 1 (%d)"},
      {Entry("Kuolit!", "Died %y!"), "Kuolit!", "placeholders 1 (unknown) where the msgid has none"},
      {Entry("Kuolit!", "Dead ☠"), "Kuolit!", "a character code page 437 lacks (U+2620)"},
      {Entry("Kuolit!", "Dead\\n"), "Kuolit!", "a control character (a line break or tab) in the text"},
      {Entry("Kuolit!", ""), "Kuolit!", "msgstr is empty"},
      {Entry("Kuolit!", "Dead!", nullptr, "fuzzy"), "Kuolit!", "marked fuzzy"},
      {Entry("E", "No", "play again: the key for no"), "E", "a key must be one letter"},
      {"msgid \"Kuolit!\"\nmsgid_plural \"x\"\nmsgstr[0] \"a\"\nmsgstr[1] \"b\"\n", "Kuolit!",
       "a plural entry (msgid_plural); this door uses one entry per form"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.po);
    std::vector<CatalogueProblem> problems;
    const Catalogue texts = Catalogue::FromPo(c.po, problems);
    const CatalogueProblem* problem = ProblemFor(problems, c.msgid);
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->what, c.problem);
    EXPECT_TRUE(problem->falls_back);
    for (const TextEntry& entry : TextEntries()) {
      // An entry is known by its msgid and context together, and a missing context counts as an
      // empty one. Comparing the msgid alone could check a different text that happens to share
      // its words.
      if (entry.id == problem->msgid && (entry.context ? entry.context : "") == problem->context) {
        // The msgid is the Finnish text itself, so falling back means that the id comes out again.
        EXPECT_EQ(texts.Utf8(entry.text), entry.id);
      }
    }
  }
}

TEST(Catalogue, AnEntryTheDoorDoesNotUseIsNamedButCostsNothing) {
  std::vector<CatalogueProblem> problems;
  // The first entry has a known msgid under a context the door does not have, the second an
  // unknown msgid. The catalogue itself is not needed, only the problems.
  Catalogue::FromPo(Entry("Kuolit!", "Dead!", "another context") + Entry("Vanha teksti", "Old text"), problems);
  for (const char* id : {"Kuolit!", "Vanha teksti"}) {
    // "Kuolit!" is also missing under its real context here and is named for that as well.
    // ProblemFor could return that one, so the search also asks for a problem that costs no text.
    const auto it = std::find_if(problems.begin(), problems.end(),
                                 [id](const CatalogueProblem& p) { return p.msgid == id && !p.falls_back; });
    ASSERT_NE(it, problems.end()) << id;
    EXPECT_EQ(it->what, "not a text of this door");
  }
}

// The door reads UTF-8 only: a header naming another charset is said once, as the file's.
TEST(Catalogue, AHeaderNamingAnotherCharsetIsNamed) {
  const struct {
    const char* content_type;
    bool named;
  } cases[] = {
      {"text/plain; charset=UTF-8", false},     {"text/plain; charset=utf8", false},   {"text/plain", false},
      {"text/plain; charset=ISO-8859-1", true}, {"text/plain; charset=CHARSET", true},
  };
  for (const auto& c : cases) {
    std::vector<CatalogueProblem> problems;
    // The header of a PO file is the entry with an empty msgid, which is why the problem is looked
    // up under "".
    Catalogue::FromPo("msgid \"\"\nmsgstr \"Content-Type: " + std::string(c.content_type) + "\\n\"\n", problems);
    const CatalogueProblem* problem = ProblemFor(problems, "");
    EXPECT_EQ(problem != nullptr, c.named) << c.content_type;
    if (problem != nullptr) {
      EXPECT_NE(problem->what.find("names the charset"), std::string::npos) << problem->what;
      EXPECT_FALSE(problem->falls_back);
    }
  }
}

TEST(Catalogue, TheLanguagesLettersDecideGuessesAndUpperCasing) {
  // A catalogue made without a PO text speaks the built-in Finnish.
  const Catalogue finnish;
  EXPECT_EQ(finnish.Upper(0x84), 0x8E);  // ä
  EXPECT_TRUE(finnish.IsLetter(0x99));   // Ö
  EXPECT_EQ(finnish.Key(Text::kPlayAgainNoKey), 'E');

  std::vector<CatalogueProblem> problems;
  const Catalogue english =
      Catalogue::FromPo(Entry("ABCDEFGHIJKLMNOPQRSTUVWXYZÄÅÖ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "letters") +
                            Entry("abcdefghijklmnopqrstuvwxyzäåö", "abcdefghijklmnopqrstuvwxyz", "lower-case letters") +
                            Entry("E", "n", "play again: the key for no"),
                        problems);
  EXPECT_EQ(english.Upper('q'), 'Q');
  // The English lower-case set has no such letter, so the byte comes back unchanged.
  EXPECT_EQ(english.Upper(0x84), 0x84);
  EXPECT_FALSE(english.IsLetter(0x8E));
  EXPECT_TRUE(english.IsLetter('Z'));
  // This is a small e: IsLetter knows the capitals only, so a guess has to go through Upper first.
  EXPECT_FALSE(english.IsLetter('E' + 0x20));
  // The translation gives the key as "n", and Key returns the capital.
  EXPECT_EQ(english.Key(Text::kPlayAgainNoKey), 'N');

  // Letters that do not pair one to one: neither set is taken.
  problems.clear();
  const Catalogue unpaired = Catalogue::FromPo(Entry("ABCDEFGHIJKLMNOPQRSTUVWXYZÄÅÖ", "ABC", "letters") +
                                                   Entry("abcdefghijklmnopqrstuvwxyzäåö", "ab", "lower-case letters"),
                                               problems);
  // Had the set "ABC" been taken, this letter would be unknown. Three capitals against two small
  // letters cannot be paired, so both sets stay Finnish.
  EXPECT_TRUE(unpaired.IsLetter(0x8E));
  EXPECT_EQ(unpaired.Upper(0x84), 0x8E);
  EXPECT_NE(ProblemFor(problems, "abcdefghijklmnopqrstuvwxyzäåö"), nullptr);
}

TEST(Catalogue, TheShippedEnglishTranslatesEveryTextWithinItsRoom) {
  const Catalogue english = EnglishTexts();  // fails on any entry that falls back
  EXPECT_EQ(english.Say(Text::kPlayAgain), "Play again (Y/n) ? ");
  EXPECT_EQ(english.Key(Text::kPlayAgainNoKey), 'N');
  // The time is in minutes: 10080 is 7 days of 24 hours, then one hour and one minute.
  EXPECT_EQ(TimeLeftWording(10080 + 60 + 1, english), "a week, an hour and a minute.");
  EXPECT_EQ(TimeLeftWording(10080 + 60 + 1), "a week, a hour and a minute.");  // the built-in wording
}

// A translator copies the English file: each entry's comments say where its text stands
// and the room it has, as the door checks it, and a text with placeholders is c-format.
TEST(Catalogue, TheShippedEnglishCommentsEachEntryAsTheDoorChecksIt) {
  // If the file cannot be opened there are no lines and no entries, and the first lookup below
  // fails the test.
  std::ifstream in(std::string(ZORBELIN_SOURCE_DIR) + "/data/zorbeln-en.po", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The parser gets the same lines that are kept in `lines`, so the line numbers it reports can be
  // used to index them.
  std::ostringstream whole;
  for (const std::string& line : lines) whole << line << "\n";
  const PoFile file = ParsePo(whole.str());
  for (const TextEntry& entry : TextEntries()) {
    const auto found = std::find_if(file.entries.begin(), file.entries.end(), [&entry](const PoEntry& po) {
      return po.id == entry.id && po.context.value_or("") == (entry.context ? entry.context : "");
    });
    ASSERT_NE(found, file.entries.end()) << entry.id;
    std::vector<std::string> comments;
    bool c_format = false;
    // An entry's line counts from 1 and the vector from 0, so line - 2 is the line above the
    // entry. The walk goes up to the blank line that ends the previous entry; the index is signed
    // so that it can reach -1 at the top of the file.
    for (int at = found->line - 2; at >= 0 && !lines[static_cast<std::size_t>(at)].empty(); --at) {
      const std::string& line = lines[static_cast<std::size_t>(at)];
      // The walk goes upwards, so each comment is put in front of those already found, which
      // restores the order of the file.
      if (line.starts_with("#. ")) comments.insert(comments.begin(), line.substr(3));
      if (line.starts_with("#,") && line.find("c-format") != std::string::npos) c_format = true;
    }
    std::string room = "Room: " + std::to_string(entry.room) + " characters";
    const bool placeholders = !Placeholders(entry.id).empty();
    if (placeholders) room += ", each placeholder counted as " + std::to_string(entry.arg_width);
    // Exactly two comments are wanted, the place and then the room, so a changed room or width in
    // TextEntries fails here until the PO file follows.
    EXPECT_EQ(comments, (std::vector<std::string>{entry.place, room + "."})) << entry.id;
    // This holds both ways: a text without placeholders must not carry the flag.
    EXPECT_EQ(c_format, placeholders) << entry.id;
  }
}

TEST(Catalogue, ShownLengthCountsCharactersAndEachPlaceholderAtItsWidest) {
  const struct {
    const char* text;
    int width;
    int length;
  } cases[] = {
      {"abc", 5, 3}, {"äöå", 5, 3}, {"%d games", 3, 9}, {"%s and %s", 30, 65}, {"100%%", 3, 4}, {"", 3, 0},
  };
  // "%s and %s" at width 30 is 30 + 5 + 30 = 65, and "%d games" at width 3 is 3 + 6 = 9. "äöå"
  // counts 3 although it has six bytes, and "%%" counts as the one sign it shows.
  for (const auto& c : cases) EXPECT_EQ(ShownLength(c.text, c.width), c.length) << c.text;
}

}  // namespace
}  // namespace zb::test
