// Escaping control characters for the sysop's log.
#include "platform/sysop_log_text.hpp"

#include <cstdio>

#include "platform/cp437.hpp"

namespace zb {
namespace {

std::string Hex(const char* form, unsigned value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, form, value);
  return buf;
}

}  // namespace

std::string SysopLogText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t start = pos;
    // The loop relies on DecodeUtf8 moving pos forward, on failure too; otherwise it would not
    // end.
    const std::optional<char32_t> cp = DecodeUtf8(utf8, pos);
    if (!cp) {
      out += Hex("\\x%02X", static_cast<unsigned char>(utf8[start]));
    } else if (*cp < 0x20 || *cp == 0x7F) {
      out += Hex("\\x%02X", static_cast<unsigned>(*cp));
    } else if (*cp >= 0x80 && *cp <= 0x9F) {
      out += Hex("\\u%04X", static_cast<unsigned>(*cp));
    } else {
      out.append(utf8.substr(start, pos - start));
    }
  }
  return out;
}

}  // namespace zb
