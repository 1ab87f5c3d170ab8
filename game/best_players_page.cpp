// The HTML best-players page. Colours are the PC palette's, as an ANSI terminal shows the
// bulletin's sequences: plain 31 red, 32 green; bold 1 with 34 light blue, 37 white, 35
// light magenta, 32 light green, 31 light red; the default colour light grey, bold white.
#include "game/best_players_page.hpp"

#include <cstdio>

#include "door/texts.hpp"
#include "game/best_players.hpp"
#include "game/bulletin_colours.hpp"
#include "game/html_page.hpp"
#include "game/notice_line.hpp"
#include "platform/cp437.hpp"
#include "platform/finnish_case.hpp"
#include "register/register_names.hpp"

namespace zb {
namespace {

std::string DottedRuleUtf8() { return Utf8Glyphs(BestPlayersRule()); }

}  // namespace

std::string BestPlayersPage(const PlayerRegister& players, int most, std::string_view made, std::string_view bbs_name,
                            const Catalogue& texts) {
  const std::string title = std::string("Zorbelin ") + kVersionText + "  " + texts.Utf8(Text::kNoticeLine);
  const std::string& best_word = texts.Utf8(Text::kBest);
  const std::string& players_word = texts.Utf8(Text::kPlayers);
  const std::string heading = bbs_name.empty() ? std::string() : std::string(bbs_name) + ": ";
  std::string page =
      HtmlPageHead(texts.Utf8(Text::kPageLanguage), heading + "Zorbelin: " + best_word + " " + players_word,
                   {.heading = true, .magenta = true});
  if (!bbs_name.empty()) page += "<h1>" + HtmlEscaped(bbs_name) + "</h1>\n";
  page += "<pre>";
  page += HtmlSpan("blue-bright", title) + "\n\n";
  page += HtmlSpan("white-bright", "    " + best_word) + HtmlSpan("magenta-bright", " " + players_word) + "\n";
  page += HtmlSpan("red", DottedRuleUtf8()) + "\n";
  const BestPlayers best = SelectBestPlayers(players, most);
  bool first = true;
  int rank = 0;
  for (const int slot : best.listed) {
    const std::string stored = players.Name(slot);
    const std::size_t fill = stored.size() < kBestNameColumns ? kBestNameColumns - stored.size() : 0;
    // The rank stands in the bulletin's nine-space indent, so the columns stay.
    char ranked[16];
    std::snprintf(ranked, sizeof ranked, "%4d.    ", ++rank);
    const std::string name_part = ranked + NameAsUtf8(FinnishUpper(stored)) + std::string(fill, ' ');
    const std::string score = std::to_string(players.Score(slot));
    page += HtmlEntryLine(first, name_part, score) + "\n";
    first = false;
  }
  if (best.listed.empty()) page += HtmlSpan("red-bright", "       " + texts.Utf8(Text::kNoHeroes)) + "\n";
  page += HtmlSpan("red", DottedRuleUtf8()) + "\n\n";
  page += HtmlSpan("made", made);
  page += kHtmlPageEnd;
  return page;
}

}  // namespace zb
