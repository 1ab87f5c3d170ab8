// The HTML best-players page. Colours are the PC palette's, as an ANSI terminal shows the
// bulletin's sequences: plain 31 red, 32 green; bold 1 with 34 light blue, 37 white, 35
// light magenta, 32 light green, 31 light red; the default colour light grey, bold white.
#include "game/best_players_page.hpp"

#include <cstdio>

#include "door/texts.hpp"
#include "game/best_players.hpp"
#include "game/notice_line.hpp"
#include "platform/cp437.hpp"
#include "platform/finnish_case.hpp"
#include "platform/local_time.hpp"
#include "register/register_names.hpp"

namespace zb {
namespace {

std::string Span(std::string_view css_class, std::string_view utf8) {
  return "<span class=\"" + std::string(css_class) + "\">" + HtmlEscaped(utf8) + "</span>";
}

std::string DottedRuleUtf8() { return Utf8Glyphs(BestPlayersRule()); }

}  // namespace

std::string HtmlEscaped(std::string_view utf8) {
  std::string out;
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string PageTimeText(const std::tm& local_time) {
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local_time);
  return std::string(text) + " " + UtcOffsetText(local_time);
}

std::string BestPlayersPage(const PlayerRegister& players, int most, std::string_view made, std::string_view bbs_name,
                            const Catalogue& texts) {
  const std::string title = std::string("Zorbelin ") + kVersionText + "  " + texts.Utf8(Text::kNoticeLine);
  const std::string& best_word = texts.Utf8(Text::kBest);
  const std::string& players_word = texts.Utf8(Text::kPlayers);
  const std::string heading = bbs_name.empty() ? std::string() : HtmlEscaped(bbs_name) + ": ";
  std::string page = "<!DOCTYPE html>\n<html lang=\"" + HtmlEscaped(texts.Utf8(Text::kPageLanguage)) +
                     "\">\n<head>\n<meta charset=\"utf-8\">\n"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                     "<title>" +
                     heading + "Zorbelin: " + HtmlEscaped(best_word + " " + players_word) +
                     "</title>\n<style>\n"
                     "html, body { background: #000000; margin: 0; }\n"
                     "h1 { color: #55ffff; margin: 0; padding: 0.6em 1em 0; font-size: clamp(12px, 4vw, 24px);\n"
                     "     font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", \"Courier New\", monospace; }\n"
                     "pre { background: #000000; color: #aaaaaa; margin: 0; padding: 1em; overflow-x: auto;\n"
                     "      font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", \"Courier New\", monospace;\n"
                     "      font-size: clamp(7px, 1.9vw, 16px); line-height: 1.2; }\n"
                     ".blue-bright { color: #5555ff; font-weight: bold; }\n"
                     ".white-bright { color: #ffffff; font-weight: bold; }\n"
                     ".magenta-bright { color: #ff55ff; font-weight: bold; }\n"
                     ".red { color: #aa0000; }\n"
                     ".red-bright { color: #ff5555; font-weight: bold; }\n"
                     ".grey { color: #aaaaaa; }\n"
                     ".green { color: #00aa00; }\n"
                     ".green-bright { color: #55ff55; font-weight: bold; }\n"
                     ".made { color: #555555; }\n"
                     "</style>\n</head>\n<body>\n";
  if (!bbs_name.empty()) page += "<h1>" + HtmlEscaped(bbs_name) + "</h1>\n";
  page += "<pre>";
  page += Span("blue-bright", title) + "\n\n";
  page += Span("white-bright", "    " + best_word) + Span("magenta-bright", " " + players_word) + "\n";
  page += Span("red", DottedRuleUtf8()) + "\n";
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
    page += first ? Span("grey", name_part) + Span("white-bright", score)
                  : Span("green", name_part) + Span("green-bright", score);
    page += "\n";
    first = false;
  }
  if (best.listed.empty()) page += Span("red-bright", "       " + texts.Utf8(Text::kNoHeroes)) + "\n";
  page += Span("red", DottedRuleUtf8()) + "\n\n";
  page += Span("made", std::string(made)) + "</pre>\n</body>\n</html>\n";
  return page;
}

}  // namespace zb
