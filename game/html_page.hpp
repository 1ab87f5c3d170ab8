// The frame of the door's HTML pages (the best players and the league): a page drawn like
// an ANSI bulletin, its lines in the PC palette's colours on black, in a monospace font
// that shrinks with the screen so that it reads on a phone.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace zb {

struct HtmlPageStyle {
  bool heading = false;  // an <h1> (the board's name) may stand above the lines
  bool magenta = false;  // the page uses the class "magenta-bright"
};

// From "<!DOCTYPE html>" to "<body>\n": the page in `language` (its lang code) with
// `title` (both UTF-8; escaped here), and a class for each colour the lines take: grey,
// green, red and their bright forms, blue-bright, white-bright and "made" (dark grey, for
// the time the page was made).
std::string HtmlPageHead(std::string_view language, std::string_view title, const HtmlPageStyle& style);

// What closes the lines and the page.
inline constexpr std::string_view kHtmlPageEnd = "</pre>\n</body>\n</html>\n";

// `utf8`, escaped, in a span of `css_class`.
std::string HtmlSpan(std::string_view css_class, std::string_view utf8);

// Text with &, <, >, " and ' written as HTML entities.
std::string HtmlEscaped(std::string_view utf8);

// "2026-12-24 10:15 +02:00": the local time with its offset from UTC.
std::string PageTimeText(const std::tm& local_time);

}  // namespace zb
