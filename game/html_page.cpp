// The HTML pages' head, style sheet and escaping.
#include "game/html_page.hpp"

#include "platform/local_time.hpp"

namespace zb {
namespace {

// Supplies the fixed start of a page and the helpers that fill it. HtmlPageHead stops just after
// the body opens, so the caller writes any heading and opens the pre element itself, which
// kHtmlPageEnd later closes. Text passes through HtmlEscaped on its way into the title, the
// language attribute or a span, so callers hand it over unescaped.
constexpr std::string_view kMonospace =
    "font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", \"Courier New\", monospace;";

}  // namespace

std::string HtmlPageHead(std::string_view language, std::string_view title, const HtmlPageStyle& style) {
  std::string head = "<!DOCTYPE html>\n<html lang=\"" + HtmlEscaped(language) +
                     "\">\n<head>\n<meta charset=\"utf-8\">\n"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                     "<title>" +
                     HtmlEscaped(title) +
                     "</title>\n<style>\n"
                     "html, body { background: #000000; margin: 0; }\n";
  // This adds only the style rule; the h1 element itself is left to the caller.
  if (style.heading) {
    head += "h1 { color: #55ffff; margin: 0; padding: 0.6em 1em 0; font-size: clamp(12px, 4vw, 24px);\n     ";
    head += kMonospace;
    head += " }\n";
  }
  head += "pre { background: #000000; color: #aaaaaa; margin: 0; padding: 1em; overflow-x: auto;\n      ";
  head += kMonospace;
  head +=
      "\n      font-size: clamp(7px, 1.9vw, 16px); line-height: 1.2; }\n"
      ".blue-bright { color: #5555ff; font-weight: bold; }\n"
      ".white-bright { color: #ffffff; font-weight: bold; }\n";
  if (style.magenta) head += ".magenta-bright { color: #ff55ff; font-weight: bold; }\n";
  head +=
      ".red { color: #aa0000; }\n"
      ".red-bright { color: #ff5555; font-weight: bold; }\n"
      ".grey { color: #aaaaaa; }\n"
      ".green { color: #00aa00; }\n"
      ".green-bright { color: #55ff55; font-weight: bold; }\n"
      ".made { color: #555555; }\n"
      "</style>\n</head>\n<body>\n";
  return head;
}

// The class name goes in as it stands, so it must be a plain name that the style sheet defines;
// only the text is escaped.
std::string HtmlSpan(std::string_view css_class, std::string_view utf8) {
  return "<span class=\"" + std::string(css_class) + "\">" + HtmlEscaped(utf8) + "</span>";
}

std::string HtmlEscaped(std::string_view utf8) {
  std::string out;
  // Going byte by byte is sound for UTF-8, because the bytes of a multi-byte character are all
  // 0x80 or above and match no case here. One pass also keeps the ampersand of a written entity
  // from being escaped again.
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
  // A four-digit year makes 16 characters and the terminator, which fits the buffer.
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local_time);
  return std::string(text) + " " + UtcOffsetText(local_time);
}

}  // namespace zb
