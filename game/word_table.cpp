// The word table: building it from a word list, its bytes, and reading it back for a draw.
#include "game/word_table.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "expand/splay_decoder.hpp"
#include "platform/content_hash.hpp"

namespace zb {
namespace {

constexpr std::string_view kMagic = "ZRBNIDX1";
// Eight bytes each for magic, list size, seconds, list hash, lines, drawable lines, text bytes,
// starts hash and header hash, and four each for interval, point count, nanoseconds and padding.
// OpenWordTable reads these by fixed offset, so a change to the order in WordTableBytes has to be
// made there too.
constexpr std::size_t kHeaderBytes = 88;
constexpr std::size_t kHeaderHashAt = 80;
constexpr std::size_t kTreeBytes = 4 * kInnerNodes;
// 40 bytes of position and stretch, two 2-byte children for each of the 256 inner nodes, and an
// 8-byte hash: 40 + 1024 + 8 = 1072.
constexpr std::size_t kRecordBytes = 40 + kTreeBytes + 8;
constexpr std::size_t kRecordHashAt = kRecordBytes - 8;
constexpr std::uint8_t kInLine = 1;
constexpr std::uint8_t kLfEndsLine = 2;

// Lowest byte first whatever the machine's own order, so a table can be carried between machines:
// 0x0102 in 2 bytes is written 02 01.
void Put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads what Put wrote, from the highest byte down. It checks no bounds; callers make sure first
// that `in` reaches to at + bytes.
std::uint64_t Get(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[at + i]);
  return value;
}

std::uint32_t Nanoseconds(const struct stat& st) { return static_cast<std::uint32_t>(st.st_mtim.tv_nsec); }

// ParseRecord takes these fields back by offset: bit 0, line ends 8, flags 16, stretch end 24,
// stretch hash 32, tree 40. The seven zero bytes after the flags bring the next field to 24.
std::string RecordBytes(const WordTablePoint& point) {
  std::string out;
  Put(out, point.bit, 8);
  Put(out, point.lines.line_ends, 8);
  Put(out, (point.lines.in_line ? kInLine : 0) | (point.lines.lf_ends_line ? kLfEndsLine : 0), 1);
  Put(out, 0, 7);
  Put(out, point.stretch_end, 8);
  Put(out, point.stretch_hash, 8);
  for (int i = 0; i < kInnerNodes; ++i) {
    Put(out, point.tree.left[i], 2);
    Put(out, point.tree.right[i], 2);
  }
  // The hash is computed before Put appends to `out`, so it covers all of the record except
  // itself.
  Put(out, ContentHash(out), 8);
  return out;
}

// A tree read from a table is used only when it is a tree: every node 1-512 a child of
// exactly one inner node, and all of them reached from the root.
bool IsTree(const CodeTree& tree) {
  std::array<bool, kTreeNodes> seen{};
  for (int i = 0; i < kInnerNodes; ++i) {
    for (const std::uint16_t child : {tree.left[i], tree.right[i]}) {
      if (child == 0 || child >= kTreeNodes || seen[child]) return false;
      seen[child] = true;
    }
  }
  // Each node has one parent at most, so a walk from the root meets each node once.
  std::array<int, kTreeNodes> todo{};
  int pending = 0, reached = 0;
  todo[pending++] = 0;
  while (pending > 0) {
    const int node = todo[--pending];
    ++reached;
    if (node >= kInnerNodes) continue;
    todo[pending++] = tree.left[node];
    todo[pending++] = tree.right[node];
  }
  // One parent each is not enough: nodes 5 and 6 may be each other's child and pass the loop
  // above, yet no walk from the root meets them. The count then falls short of kTreeNodes.
  return reached == kTreeNodes;
}

// The size is tested before the hash, as Get does not check bounds. The tree is taken over as it
// stands; ReadPoint is what tests its shape.
std::optional<WordTablePoint> ParseRecord(std::string_view record) {
  if (record.size() != kRecordBytes || Get(record, kRecordHashAt, 8) != ContentHash(record.substr(0, kRecordHashAt)))
    return std::nullopt;
  WordTablePoint point;
  point.bit = Get(record, 0, 8);
  point.lines.line_ends = Get(record, 8, 8);
  const auto flags = static_cast<std::uint8_t>(Get(record, 16, 1));
  point.lines.in_line = (flags & kInLine) != 0;
  point.lines.lf_ends_line = (flags & kLfEndsLine) != 0;
  point.stretch_end = Get(record, 24, 8);
  point.stretch_hash = Get(record, 32, 8);
  for (int i = 0; i < kInnerNodes; ++i) {
    point.tree.left[i] = static_cast<std::uint16_t>(Get(record, 40 + 4 * static_cast<std::size_t>(i), 2));
    point.tree.right[i] = static_cast<std::uint16_t>(Get(record, 42 + 4 * static_cast<std::size_t>(i), 2));
  }
  return point;
}

// Hands out views into `code` without copying, so the list's bytes must outlive the source. Next
// returns 0 once all of them are handed out.
struct MemorySource {
  std::string_view code;
  std::size_t pos = 0;
  std::size_t Next(const std::uint8_t*& data) {
    const std::size_t n = std::min(kBlockSize, code.size() - pos);
    data = reinterpret_cast<const std::uint8_t*>(code.data() + pos);
    pos += n;
    return n;
  }
};

// The hash of the list's bytes [from, to), read from the open list.
std::optional<std::uint64_t> HashOfBytes(int fd, std::uint64_t from, std::uint64_t to) {
  ContentHasher hasher;
  char buffer[kBlockSize];
  while (from < to) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, to - from));
    const ssize_t n = ReadUpToAt(fd, buffer, want, static_cast<off_t>(from));
    // An end of file before `to` counts as failure like a read error; going on would loop for
    // ever, as `from` would not move.
    if (n <= 0) return std::nullopt;
    hasher.Add(std::string_view(buffer, static_cast<std::size_t>(n)));
    from += static_cast<std::uint64_t>(n);
  }
  return hasher.Result();
}

// Lists whose whole hash matched although their time did not, by what stat says of them,
// so a visit hashes such a list once rather than at every draw.
struct HashedList {
  dev_t dev;
  ino_t ino;
  off_t size;
  struct timespec mtime, ctime;
  std::uint64_t hash;
};
// Kept for the life of the process, so a later draw finds what an earlier one hashed.
std::vector<HashedList>& HashedLists() {
  static std::vector<HashedList> lists;
  return lists;
}

// ctime is compared as well because a tool can set mtime back after a write, while ctime still
// moves. The hash ties the entry to the table's claim: a table naming another hash has the list
// hashed anew.
bool SameStat(const HashedList& known, const struct stat& st, std::uint64_t hash) {
  return known.dev == st.st_dev && known.ino == st.st_ino && known.size == st.st_size &&
         known.mtime.tv_sec == st.st_mtim.tv_sec && known.mtime.tv_nsec == st.st_mtim.tv_nsec &&
         known.ctime.tv_sec == st.st_ctim.tv_sec && known.ctime.tv_nsec == st.st_ctim.tv_nsec && known.hash == hash;
}

}  // namespace

// "lists/words.dat" gives "lists/words.idx". A dot in a folder name or at the start of the file
// name is no extension: "a.b/words" gives "a.b/words.idx" and ".words" gives ".words.idx".
std::string WordTableNameFor(const std::string& list_path) {
  const std::size_t slash = list_path.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = list_path.rfind('.');
  std::string stem = dot == std::string::npos || dot <= base ? list_path : list_path.substr(0, dot);
  std::string name = stem + ".idx";
  // Never the list's own name.
  if (SameNameIgnoringCase(name, list_path)) name = list_path + ".idx";
  return name;
}

// `table` is replaced as soon as the signature fits, so after kCutOff it is only partly filled;
// use it only after kBuilt. `interval` must not be 0, being the size of the decode buffer, and
// OpenWordTable turns away a table with interval 0.
TableBuild BuildWordTable(std::string_view list_file, const struct stat& list_stat, WordTable& table,
                          std::uint32_t interval) {
  // The length test also protects the substr at kHeaderSize below, which throws when the list is
  // shorter than that.
  if (list_file.size() < kHeaderSize || list_file.substr(0, kWordListSignature.size()) != kWordListSignature)
    return TableBuild::kUnrecognized;
  table = WordTable{};
  table.interval = interval;
  table.list.size = list_file.size();
  table.list.mtime_seconds = list_stat.st_mtim.tv_sec;
  table.list.mtime_nanoseconds = Nanoseconds(list_stat);
  table.list.hash = ContentHash(list_file);

  MemorySource source{list_file.substr(kHeaderSize)};
  LineCounter counter;
  std::vector<std::uint8_t> text(interval);
  // A default point stands at the first code bit with no line ends, so its next line start is 1,
  // the first start OpenWordTable insists on.
  table.points.push_back(WordTablePoint{});
  if (CountLinesKeepingPoints(source, text, counter, table.points, [](std::uint64_t) { return true; }) ==
      SplayDecoder::Stop::kTruncated)
    return TableBuild::kCutOff;
  table.lines = counter.Lines();
  table.drawable = counter.DrawableLines();
  table.text_bytes = counter.TextBytes();
  // This needs a second pass, since a stretch ends where the next point begins and that is known
  // only once all points are there.
  for (std::size_t i = 0; i < table.points.size(); ++i) {
    WordTablePoint& point = table.points[i];
    // Rounded up, so a byte shared by two stretches is hashed in both. With the next point at bit
    // 20 and the 17-byte header, the stretch ends before byte 17 + 27 / 8 = 20, and so includes
    // byte 19, which holds bit 20. The last stretch runs to the end of the file.
    point.stretch_end =
        i + 1 < table.points.size() ? kHeaderSize + (table.points[i + 1].bit + 7) / 8 : list_file.size();
    point.stretch_end = std::min<std::uint64_t>(point.stretch_end, list_file.size());
    point.stretch_hash = ContentHash(list_file.substr(point.StretchStart(), point.stretch_end - point.StretchStart()));
  }
  return TableBuild::kBuilt;
}

// The line starts are built first because the header carries their hash; the header's own hash
// comes last, over the 80 bytes before it. Header, starts and records follow one another, so three
// points make 88 + 3 * (8 + 1072) = 3328 bytes.
std::string WordTableBytes(const WordTable& table) {
  std::string starts;
  for (const WordTablePoint& point : table.points) Put(starts, point.lines.NextLineStart(), 8);
  std::string out(kMagic);
  Put(out, table.interval, 4);
  Put(out, table.points.size(), 4);
  Put(out, table.list.size, 8);
  Put(out, static_cast<std::uint64_t>(table.list.mtime_seconds), 8);
  Put(out, table.list.mtime_nanoseconds, 4);
  Put(out, 0, 4);
  Put(out, table.list.hash, 8);
  Put(out, table.lines, 8);
  Put(out, table.drawable, 8);
  Put(out, table.text_bytes, 8);
  Put(out, ContentHash(starts), 8);
  Put(out, ContentHash(out), 8);
  out += starts;
  for (const WordTablePoint& point : table.points) out += RecordBytes(point);
  return out;
}

std::size_t OpenedWordTable::PointBefore(std::uint64_t line) const {
  const auto after = std::upper_bound(starts.begin(), starts.end(), line);
  return after == starts.begin() ? 0 : static_cast<std::size_t>(after - starts.begin()) - 1;
}

// For a point to decode from: a tree that is none could send the decoder round a loop or out of
// its arrays. StretchesMatch needs only places and hashes and calls ReadPointPlace, without the
// walk over the tree.
std::optional<WordTablePoint> OpenedWordTable::ReadPoint(std::size_t index) const {
  auto point = ReadPointPlace(index);
  if (!point || !IsTree(point->tree)) return std::nullopt;
  return point;
}

std::optional<WordTablePoint> OpenedWordTable::ReadPointPlace(std::size_t index) const {
  std::string record(kRecordBytes, '\0');
  const std::uint64_t at = kHeaderBytes + 8 * starts.size() + kRecordBytes * index;
  if (index >= starts.size() || ReadUpToAt(file.Get(), record.data(), record.size(), static_cast<off_t>(at)) !=
                                    static_cast<ssize_t>(record.size()))
    return std::nullopt;
  auto point = ParseRecord(record);
  // A record may be intact and still sit in the wrong place; comparing it with the start list
  // catches that.
  if (!point || point->lines.NextLineStart() != starts[index]) return std::nullopt;
  return point;
}

// The state becomes kUsable only at the very end. Any earlier return leaves kMissing, kDamaged or
// kStale with the reason in `why`, and DrawWord then decodes the list as a stream. Checks on the
// header and on stat come first, and the whole list is read only when its time does not fit.
OpenedWordTable OpenWordTable(const std::string& table_host_path, int list_fd, const struct stat& list_stat) {
  OpenedWordTable table;
  // As an own file: a FIFO or a device in its place must not hold the draw in the open.
  table.file = OpenOwnFile(table_host_path);
  if (!table.file.IsOpen()) {
    table.state = errno == ENOENT ? OpenedWordTable::kMissing : OpenedWordTable::kDamaged;
    table.why = FileErrorText(errno);
    return table;
  }
  // Moves `table` out, so each use must return the result at once and leave `table` alone
  // afterwards.
  auto damaged = [&](const std::string& why) {
    table.state = OpenedWordTable::kDamaged;
    table.why = why;
    table.file.Close();
    return std::move(table);
  };
  struct stat st {};
  if (::fstat(table.file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return damaged("not a regular file");
  std::string header(kHeaderBytes, '\0');
  if (ReadUpToAt(table.file.Get(), header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()) ||
      header.substr(0, kMagic.size()) != kMagic ||
      Get(header, kHeaderHashAt, 8) != ContentHash(header.substr(0, kHeaderHashAt)))
    return damaged("not a word table, or a damaged one");
  const std::uint64_t points = Get(header, 12, 4);
  const std::uint64_t interval = Get(header, 8, 4);
  // Matching the count to the real file size here also bounds the memory taken for the starts
  // below. The count comes from 4 bytes, so the 64-bit product cannot overflow.
  if (points == 0 || interval == 0 ||
      static_cast<std::uint64_t>(st.st_size) != kHeaderBytes + points * (8 + kRecordBytes))
    return damaged("its size does not match its point count");
  WordListFacts facts;
  facts.size = Get(header, 16, 8);
  facts.mtime_seconds = static_cast<std::int64_t>(Get(header, 24, 8));
  facts.mtime_nanoseconds = static_cast<std::uint32_t>(Get(header, 32, 4));
  facts.hash = Get(header, 40, 8);
  table.lines = Get(header, 48, 8);
  table.drawable = Get(header, 56, 8);
  // DrawWord picks a number from 1 to `lines`, a range that would be invalid with 0 lines.
  if (table.lines == 0 || table.drawable > table.lines) return damaged("its line counts do not add up");

  if (facts.size != static_cast<std::uint64_t>(list_stat.st_size)) {
    table.state = OpenedWordTable::kStale;
    table.why = "made for a list of " + std::to_string(facts.size) + " bytes, this one has " +
                std::to_string(list_stat.st_size);
    table.file.Close();
    return table;
  }
  // A copy that keeps only whole seconds (cmake --install, tar, some file systems) counts
  // as the same time.
  const bool same_time = facts.mtime_seconds == list_stat.st_mtim.tv_sec &&
                         (facts.mtime_nanoseconds == Nanoseconds(list_stat) || Nanoseconds(list_stat) == 0);
  // A list accepted on size and time is not hashed here. LineFromTable still has StretchesMatch
  // compare the bytes it decoded with the table.
  if (!same_time) {
    auto& known = HashedLists();
    const bool hashed_before = std::any_of(known.begin(), known.end(),
                                           [&](const HashedList& k) { return SameStat(k, list_stat, facts.hash); });
    if (!hashed_before) {
      // The sizes are known to be equal by now, so this covers the whole list.
      const auto hash = HashOfBytes(list_fd, 0, facts.size);
      if (!hash || *hash != facts.hash) {
        table.state = OpenedWordTable::kStale;
        table.why = "made for another list of the same size (its time and contents differ)";
        table.file.Close();
        return table;
      }
      known.push_back(HashedList{list_stat.st_dev, list_stat.st_ino, list_stat.st_size, list_stat.st_mtim,
                                 list_stat.st_ctim, facts.hash});
    }
    table.time_differs = true;
  }

  std::string starts(8 * points, '\0');
  if (ReadUpToAt(table.file.Get(), starts.data(), starts.size(), kHeaderBytes) != static_cast<ssize_t>(starts.size()) ||
      ContentHash(starts) != Get(header, 72, 8))
    return damaged("its line starts are damaged");
  table.starts.resize(points);
  for (std::uint64_t i = 0; i < points; ++i) {
    table.starts[i] = Get(starts, 8 * i, 8);
    // Equal neighbours are allowed: a line longer than the distance between two points gives both
    // the same next start.
    if (i > 0 && table.starts[i] < table.starts[i - 1]) return damaged("its line starts are out of order");
  }
  // With a first start of 1, PointBefore finds a point at or before any line from 1 up.
  if (table.starts[0] != 1) return damaged("its first point is not at the start");
  table.state = OpenedWordTable::kUsable;
  return table;
}

// Called after decoding, as only then is it known how far the decoder read. `end_bit` counts from
// the same origin as the points' bits. With points at bits 0, 32000 and 64000 and an end at 50000,
// the first two stretches are hashed and the third point ends the walk.
bool StretchesMatch(const OpenedWordTable& table, std::size_t index, const WordTablePoint& first, std::uint64_t end_bit,
                    int list_fd) {
  std::optional<WordTablePoint> point = first;
  for (;;) {
    // Also catches a next point that could not be read in the round before: what cannot be checked
    // counts as a mismatch.
    if (!point || point->stretch_end < point->StretchStart()) return false;
    const auto hash = HashOfBytes(list_fd, point->StretchStart(), point->stretch_end);
    if (!hash || *hash != point->stretch_hash) return false;
    // The last stretch reaches the end of the list, so nothing the decoder read can lie beyond it.
    if (index + 1 >= table.starts.size()) return true;
    point = table.ReadPointPlace(++index);
    if (point && point->bit >= end_bit) return true;
  }
}

}  // namespace zb
