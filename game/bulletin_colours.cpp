// The bulletins' shared colours.
#include "game/bulletin_colours.hpp"

#include "game/html_page.hpp"

namespace zb {

// The hex escape ends at the bracket, which is no hex digit; Sgr("31") gives ESC [ 31 m.
std::string Sgr(std::string_view code) { return "\x1B[" + std::string(code) + "m"; }

std::string AnsiTitleLine(std::string_view cp437_title) {
  // The reset precedes the clearing so that no earlier attribute carries over. Bold light blue
  // stays on after the title.
  return Sgr("0") + "\x1B[2J\x1B[H" + Sgr("1") + Sgr("34") + std::string(cp437_title);
}

// Without the reset, a bold left on by the line before would turn this red light.
std::string AnsiRuleLine(std::string_view cp437_rule) { return Sgr("0") + Sgr("31") + std::string(cp437_rule); }

std::string AnsiNoHeroesLine(std::string_view cp437_text) { return Sgr("1") + Sgr("31") + std::string(cp437_text); }

std::string AnsiEntryLine(bool first, std::string_view cp437_name_part, std::string_view number) {
  const std::string part(cp437_name_part);
  // The first entry sets no colour number: after the reset its name has the terminal's default
  // colour, and bold alone brightens the score.
  return first ? Sgr("0") + part + Sgr("0") + Sgr("1") + std::string(number)
               : Sgr("0") + Sgr("32") + part + Sgr("1") + Sgr("32") + std::string(number);
}

std::string HtmlEntryLine(bool first, std::string_view utf8_name_part, std::string_view number) {
  return first ? HtmlSpan("grey", utf8_name_part) + HtmlSpan("white-bright", number)
               : HtmlSpan("green", utf8_name_part) + HtmlSpan("green-bright", number);
}

}  // namespace zb
