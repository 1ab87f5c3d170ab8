// A reader for gettext PO files (UTF-8): the entries with their context, source text,
// translation and fuzzy flag, and every line it could not read. It reads what a
// catalogue of this door holds: msgctxt, msgid, msgstr, continued strings, comments and
// the fuzzy flag; plural entries are read and marked so that the catalogue can refuse
// them. Everything is bounded: a file, a string and the number of entries have a limit,
// and input past them is named as a problem, never kept.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zb {

inline constexpr std::size_t kPoMostBytes = 1 << 20;
inline constexpr std::size_t kPoMostStringBytes = 4096;
inline constexpr std::size_t kPoMostEntries = 4096;

struct PoEntry {
  std::optional<std::string> context;  // msgctxt
  std::string id;                      // msgid; empty for the header
  std::string str;                     // msgstr (msgstr[0] of a plural entry)
  bool fuzzy = false;
  bool plural = false;
  int line = 0;  // where its msgid stands
};

struct PoFile {
  std::vector<PoEntry> entries;
  std::vector<std::string> problems;  // "line N: what"
};

PoFile ParsePo(std::string_view text);

}  // namespace zb
