// The HTML pages' frame: escaping, and a head whose style sheet holds the rules the page
// asks for and no others.
#include "game/html_page.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zb::test {
namespace {

TEST(HtmlPage, EscapesTheFiveMarkupCharactersOnly) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"", ""},
      {"Kellari", "Kellari"},
      {"<b>&\"'", "&lt;b&gt;&amp;&quot;&#39;"},
      {"ÄÖ · ∙", "ÄÖ · ∙"},
      {"&amp;", "&amp;amp;"},
  };
  // The last pair shows that escaping is not idempotent: the ampersand of an entity is escaped
  // again, so text must go through HtmlEscaped exactly once.
  for (const auto& c : cases) EXPECT_EQ(HtmlEscaped(c.text), c.escaped) << c.text;
  // HtmlSpan escapes its text itself, so callers hand it raw text.
  EXPECT_EQ(HtmlSpan("red", "a<b"), "<span class=\"red\">a&lt;b</span>");
}

TEST(HtmlPage, TheHeadHoldsWhatThePageAsksFor) {
  const std::string plain = HtmlPageHead("fi", "Zorbelin: <Liiga>", {});
  EXPECT_TRUE(plain.starts_with("<!DOCTYPE html>\n<html lang=\"fi\">\n")) << plain;
  EXPECT_NE(plain.find("<title>Zorbelin: &lt;Liiga&gt;</title>"), std::string::npos) << plain;
  EXPECT_TRUE(plain.ends_with("</style>\n</head>\n<body>\n")) << plain;
  // The blank after .red and .green keeps .red-bright and .green-bright from answering for them.
  for (const char* css_class :
       {".blue-bright", ".white-bright", ".red ", ".red-bright", ".grey", ".green ", ".green-bright", ".made", "pre {"})
    EXPECT_NE(plain.find(css_class), std::string::npos) << css_class;
  EXPECT_EQ(plain.find("h1 {"), std::string::npos);
  EXPECT_EQ(plain.find(".magenta-bright"), std::string::npos);

  const std::string full = HtmlPageHead("en", "t", {.heading = true, .magenta = true});
  EXPECT_NE(full.find("\nh1 { "), std::string::npos) << full;
  EXPECT_NE(full.find("\n.magenta-bright { "), std::string::npos) << full;
  // The two flags add their rules and change nothing else.
  std::string without = full;
  for (const char* rule : {".magenta-bright {", "h1 {"}) {
    // Erases from the selector through the first closing brace and its line end, the 2 being the
    // length of that pair. If the rule were not found, erase would throw std::out_of_range at npos
    // and fail the test.
    const std::size_t at = without.find(rule);
    without.erase(at, without.find("}\n", at) + 2 - at);
  }
  EXPECT_EQ(without, HtmlPageHead("en", "t", {}));
}

}  // namespace
}  // namespace zb::test
