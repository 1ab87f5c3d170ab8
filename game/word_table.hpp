// The word table: what the draw needs to go straight to one line of the compressed word
// list without expanding the list before it. `zorbeln-pack` writes it beside the list
// (zorbeln.dat -> zorbeln.idx); the draw uses it when it still belongs to the list, and
// expands the list as a stream otherwise.
//
// Every 16,384 bytes of text the table holds a point: the bit of the code stream where the
// next code starts, the code tree's whole shape there (the tree changes after every
// symbol and never returns to a known shape, so a point must carry it), and where the line
// rules stand. It also holds the line count and the lines of 2-40 characters, so the draw
// picks its random line number as a full expansion would, and then decodes from the last
// point before that line's start: at most one interval of text, whatever the list's size.
//
// Belonging: the table records the list's size, modification time and hash (XXH3 of the
// whole file), and each point the hash of its stretch of the list. A table whose size
// differs is stale. One whose time differs (to the nanosecond; a list whose copy kept
// only the whole second matches that second) is used only when the whole list hashes as
// recorded, checked once per visit: a list copied without its times. Same size and time
// are taken as the same list without reading it all, which keeps the draw's cost flat;
// each draw still checks the hash of every stretch it decoded from before it takes the
// word, so bytes changed there under the old size and time never give a word. What that
// cannot see is a list of the same size whose time was set back to the old one's after
// a change before the stretch: the tree at the point then differs from the list's own.
//
// File layout, little-endian:
//   header   88 bytes: "ZRBNIDX1", interval (u32), point count (u32), list size (u64),
//            list time seconds (i64) and nanoseconds (u32), 4 zero bytes, list hash (u64),
//            line count (u64), lines of 2-40 characters (u64), text bytes (u64),
//            start table hash (u64), header hash (u64: of the 80 bytes before it)
//   starts   point count x u64: the first line that starts at or after each point
//   points   point count x 1072 bytes: bit (u64), line ends before (u64), flags (u8:
//            1 inside a line, 2 an LF ends the last line), 7 zero bytes, stretch end
//            (u64: file offset), stretch hash (u64), the tree (256 x left u16, right u16),
//            record hash (u64: of the 1064 bytes before it)
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "expand/code_tree.hpp"
#include "expand/splay_decoder.hpp"
#include "expand/word_list_format.hpp"
#include "game/word_lines.hpp"
#include "platform/files.hpp"

namespace zb {

inline constexpr std::string_view kWordTableName = "zorbeln.idx";
inline constexpr std::uint32_t kWordTableInterval = 16384;

// The table's name beside a word list: the list's with ".idx" for its extension.
std::string WordTableNameFor(const std::string& list_path);

struct WordTablePoint {
  std::uint64_t bit = 0;  // bits of the code stream before the point
  LinePosition lines;
  std::uint64_t stretch_end = 0;   // file offset: the stretch is [StretchStart(), stretch_end)
  std::uint64_t stretch_hash = 0;  // of the list's bytes in the stretch
  CodeTree tree;

  std::uint64_t StretchStart() const { return kHeaderSize + bit / 8; }
};

// The counting pass over a code stream from its start, shared by the table's build and
// the draw without a table: the text decoded in pieces the size of `piece`, its lines
// counted in `counter`; after each piece for which `keep_point(n)` holds (n counts the
// pieces from 1), unless a Ctrl-Z has ended the text, `points` gets the point where the
// decoder then stands. kEndCode, or kTruncated for a stream cut off before its end code.
template <class Source, class KeepPoint>
SplayDecoder::Stop CountLinesKeepingPoints(Source& source, std::span<std::uint8_t> piece, LineCounter& counter,
                                           std::vector<WordTablePoint>& points, KeepPoint keep_point) {
  SplayDecoder decoder;
  for (std::uint64_t n = 1;; ++n) {
    std::size_t produced = 0;
    const SplayDecoder::Stop stop = decoder.Decode(source, piece.data(), piece.size(), produced);
    counter.Add(std::string_view(reinterpret_cast<const char*>(piece.data()), produced));
    if (stop != SplayDecoder::Stop::kFull) return stop;
    if (keep_point(n) && !counter.Ended()) {
      WordTablePoint point;
      point.bit = decoder.BitsUsed();
      point.lines = counter.Position();
      point.tree = decoder.Tree();
      points.push_back(point);
    }
  }
}

struct WordListFacts {
  std::uint64_t size = 0;
  std::int64_t mtime_seconds = 0;
  std::uint32_t mtime_nanoseconds = 0;
  std::uint64_t hash = 0;
};

struct WordTable {
  std::uint32_t interval = kWordTableInterval;
  WordListFacts list;
  std::uint64_t lines = 1;
  std::uint64_t drawable = 0;
  std::uint64_t text_bytes = 0;
  std::vector<WordTablePoint> points;
};

enum class TableBuild { kBuilt, kUnrecognized, kCutOff };

// The table of the word list whose whole file is `list_file`, with the size and times of
// `list_stat`. kUnrecognized: no word list signature; kCutOff: no end code.
TableBuild BuildWordTable(std::string_view list_file, const struct stat& list_stat, WordTable& table,
                          std::uint32_t interval = kWordTableInterval);

std::string WordTableBytes(const WordTable& table);

// A table opened for the word list open as `list_fd`.
struct OpenedWordTable {
  enum State { kUsable, kMissing, kStale, kDamaged };
  State state = kMissing;
  std::string why;            // what is wrong, for the sysop
  bool time_differs = false;  // usable because the whole list hashed as recorded
  std::uint64_t lines = 1;
  std::uint64_t drawable = 0;
  std::vector<std::uint64_t> starts;  // per point, the first line starting at or after it
  FileDescriptor file;

  // The last point at or before the start of line `line` (1-based, at most `lines`).
  std::size_t PointBefore(std::uint64_t line) const;
  // Point `index` read from the table; nullopt when its record is damaged.
  std::optional<WordTablePoint> ReadPoint(std::size_t index) const;
  // The same without looking at its tree, for where the point stands and its stretch.
  std::optional<WordTablePoint> ReadPointPlace(std::size_t index) const;
};

OpenedWordTable OpenWordTable(const std::string& table_host_path, int list_fd, const struct stat& list_stat);

// True when the list's bytes of the stretches of `point` and the points after it up to
// bit `end_bit` of the code stream hash as the table records.
bool StretchesMatch(const OpenedWordTable& table, std::size_t point, const WordTablePoint& first, std::uint64_t end_bit,
                    int list_fd);

}  // namespace zb
