// The PO reader: entries with context, continued strings, escapes and the fuzzy flag,
// and every line it cannot read named without losing the entries around it.
#include "door/po_reader.hpp"

#include <gtest/gtest.h>

namespace zb::test {
namespace {

// One text holds four entries in different forms, so a rule that spills from one entry into the
// next shows up here.
TEST(PoReader, ReadsEntriesWithContextContinuationsEscapesAndFlags) {
  const PoFile file = ParsePo(
      "# header\n"
      "msgid \"\"\n"
      "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\n"
      "#. where it stands\n"
      "#: door/texts.cpp\n"
      "msgid \"Uusi peli\"\n"
      "msgstr \"New \"\n"
      "\"game\"\n"
      "\n"
      "#, fuzzy, c-format\n"
      "msgctxt \"key\"\r\n"
      "msgid \"E\"\r\n"
      "msgstr \"N\"\r\n"
      "\n"
      "msgid \"a \\\"b\\\" \\\\ c\"\n"
      "msgstr \"x\\ty\"\n");
  EXPECT_TRUE(file.problems.empty()) << file.problems.front();
  ASSERT_EQ(file.entries.size(), 4u);
  // The header entry, whose msgid is empty, is kept as an ordinary entry and takes index 0.
  EXPECT_EQ(file.entries[0].id, "");
  EXPECT_EQ(file.entries[1].id, "Uusi peli");
  EXPECT_EQ(file.entries[1].str, "New game");
  EXPECT_FALSE(file.entries[1].context);
  EXPECT_FALSE(file.entries[1].fuzzy);
  // Lines count from 1, with comments and blank lines included: the two comment lines above this
  // msgid are 5 and 6.
  EXPECT_EQ(file.entries[1].line, 7);
  // This entry's lines end in CRLF; the carriage return must neither join the text nor count as
  // something after the closing quote.
  EXPECT_EQ(file.entries[2].context, "key");
  EXPECT_EQ(file.entries[2].str, "N");
  // The flag line reads "fuzzy, c-format", so the flag has to be found in a list.
  EXPECT_TRUE(file.entries[2].fuzzy);
  EXPECT_EQ(file.entries[3].id, "a \"b\" \\ c");
  EXPECT_EQ(file.entries[3].str, "x\ty");
}

// Each broken text must give exactly one problem and no entry, while the good entry behind it
// survives.
TEST(PoReader, DropsABrokenEntryNamesItsLineAndReadsTheNext) {
  const struct {
    const char* broken;
    const char* problem;
  } cases[] = {
      {"msgid \"a\"\nmsgstr \"b\\q\"\n", "line 2: unknown escape \\q"},
      {"msgid \"a\"\nmsgstr b\n", "line 2: a string must stand in double quotes"},
      {"msgid \"a\"\nmsgstr \"b\"c\"\n", "line 2: a double quote inside a string must be written \\\""},
      {"msgid \"a\"\n", "line 1: an entry without msgstr"},
      {"msgstr \"b\"\n", "line 1: msgstr out of place"},
      {"msgid \"a\"\nmsgstr \"b\\\"\n", "line 2: a string ends in a lone backslash"},
      {"msgid \"a\"\nmsgfoo \"b\"\n", "line 2: unknown keyword \"msgfoo\""},
      {"\"loose\"\n", "line 1: a string that continues no keyword"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.broken);
    // The broken texts end their own last line, so this newline makes an empty line before the
    // good entry.
    const PoFile file = ParsePo(std::string(c.broken) + "\nmsgid \"next\"\nmsgstr \"ok\"\n");
    ASSERT_EQ(file.problems.size(), 1u);
    EXPECT_EQ(file.problems[0], c.problem);
    ASSERT_EQ(file.entries.size(), 1u);
    EXPECT_EQ(file.entries[0].id, "next");
  }
}

TEST(PoReader, MarksPluralEntriesAndBoundsStringsAndEntries) {
  const PoFile plural = ParsePo("msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\nmsgstr[1] \"bs\"\n");
  ASSERT_EQ(plural.entries.size(), 1u);
  EXPECT_TRUE(plural.entries[0].plural);
  // Of the plural forms, str holds msgstr[0]; "bs" is not in it.
  EXPECT_EQ(plural.entries[0].str, "b");

  // One byte over the limit: the entry is dropped whole, not cut short.
  const std::string long_string = "msgid \"a\"\nmsgstr \"" + std::string(kPoMostStringBytes + 1, 'x') + "\"\n";
  const PoFile too_long = ParsePo(long_string);
  EXPECT_TRUE(too_long.entries.empty());
  ASSERT_EQ(too_long.problems.size(), 1u);

  std::string many;
  // The <= writes one entry more than the limit, and that single surplus entry gives the single
  // problem.
  for (std::size_t i = 0; i <= kPoMostEntries; ++i) many += "msgid \"" + std::to_string(i) + "\"\nmsgstr \"x\"\n\n";
  const PoFile too_many = ParsePo(many);
  EXPECT_EQ(too_many.entries.size(), kPoMostEntries);
  ASSERT_EQ(too_many.problems.size(), 1u);
}

}  // namespace
}  // namespace zb::test
