// The table of terminal types that speak UTF-8.
#include "platform/terminal_type.hpp"

#include <array>
#include <cctype>
#include <string>

namespace zb {
namespace {

// Entries must be lower case, because the type is lowered before comparing. "iterm2" needs its own
// entry: after "iterm" the "2" is neither "-" nor ".".
constexpr std::array<std::string_view, 22> kUtf8Families = {
    "xterm", "screen", "tmux",  "linux",   "vt100", "vt102", "vt220",  "vt320",   "rxvt",    "alacritty", "foot",
    "kitty", "st",     "putty", "konsole", "gnome", "iterm", "iterm2", "wezterm", "contour", "mlterm",    "eterm",
};

}  // namespace

bool Utf8TerminalType(std::string_view type) {
  std::string lower;
  for (const char c : type) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (const std::string_view family : kUtf8Families) {
    if (!lower.starts_with(family)) continue;
    // The size test comes first, so the index is valid when the next character is read.
    // "xterm-256color" matches, "xterms" does not.
    if (lower.size() == family.size() || lower[family.size()] == '-' || lower[family.size()] == '.') return true;
  }
  return false;
}

}  // namespace zb
