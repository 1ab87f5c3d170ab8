// The word draw: straight to the drawn line through the word table when it belongs to the
// list, else the list decoded as a stream in memory, once to count and then from the
// nearest point that pass kept up to the line.
#include "game/word_draw.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "door/console.hpp"
#include "door/door.hpp"
#include "expand/expand_file.hpp"
#include "expand/splay_decoder.hpp"
#include "expand/word_list_format.hpp"
#include "game/word_lines.hpp"
#include "game/word_table.hpp"
#include "platform/clock.hpp"
#include "platform/cp437.hpp"
#include "platform/dos_error.hpp"
#include "platform/files.hpp"
#include "platform/program_exit.hpp"

namespace zb {
namespace {

// Text decoded at a time while looking for one line: small, as the line is near.
constexpr std::size_t kPickPiece = 2048;

// "$$_zorbe." with the extension DB B2 B1, then a dot and the unique part: the name the
// draw's temporary copy of the list had; a killed run may have left one behind.
constexpr std::string_view kStemCp437 = "$$_zorbe.\xDB\xB2\xB1.";

// A stretch of a point is about 9 KB of a list of words; the line is within it.
constexpr std::size_t kPickBlock = 4096;

// The open word list's code stream from a byte offset on, block by block.
struct ListSource {
  int fd;
  std::uint64_t offset;
  std::size_t block = kBlockSize;
  std::uint8_t buffer[kBlockSize];
  std::size_t Next(const std::uint8_t*& data) {
    const ssize_t n = ReadUpToAt(fd, buffer, block, static_cast<off_t>(offset));
    if (n < 0) StopWithErrno(errno, kWordListName, "read", false);
    offset += static_cast<std::uint64_t>(n);
    data = buffer;
    return static_cast<std::size_t>(n);
  }
};

std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

[[noreturn]] void StopUnrecognized(Console& console) {
  console.WriteLn(Cp437(kUnrecognizedText));
  console.Flush();
  StopProgram(kExitRegisterFullOrBadList,
              SysopLine(std::string(kWordListName) + ": " + std::string(kUnrecognizedText)));
}

[[noreturn]] void StopNoWord(Console& console) {
  console.WriteLn(Cp437("The word list holds no word of 2 to 40 characters."));
  console.Flush();
  StopProgram(kExitRegisterFullOrBadList,
              SysopLine(std::string(kWordListName) + ": no line of 2 to 40 characters to draw a word from"));
}

// The word list, open for one draw, its header checked.
class OpenList {
 public:
  explicit OpenList(Console& console) : file_(OpenOwnFile(ResolveFileName(kWordListName))) {
    if (!file_.IsOpen()) StopOpeningOwnFile(errno, kWordListName);
    if (::fstat(file_.Get(), &stat_) != 0) StopWithErrno(errno, kWordListName, "read", false);
    // No list zorbeln-pack makes is larger; a file that is would be read for nothing.
    if (static_cast<std::uint64_t>(stat_.st_size) > kWordListMostBytes) StopUnrecognized(console);
    std::uint8_t header[kHeaderSize];
    const ssize_t got = ReadUpToAt(file_.Get(), header, kHeaderSize, 0);
    if (got < 0) StopWithErrno(errno, kWordListName, "read", false);
    if (static_cast<std::size_t>(got) < kHeaderSize)
      StopWithIoError(kIoReadShort, kWordListName, "read", "shorter than the 17-byte header");
    if (!HasExpectedSignature(header)) StopUnrecognized(console);
  }
  int Fd() const { return file_.Get(); }
  const struct stat& Stat() const { return stat_; }

 private:
  FileDescriptor file_;
  struct stat stat_ {};
};

// What the counting pass keeps: the counts, and a point at the start of every few
// hundred kilobytes of text (at most about 256 of them, some 280 KB), so the pass that
// reads the drawn line decodes from the nearest one rather than from the start.
struct Counted {
  std::uint64_t lines = 1;
  std::uint64_t drawable = 0;
  std::vector<WordTablePoint> points;
};

constexpr std::uint64_t kLeastStreamInterval = 256 * 1024;
constexpr std::uint64_t kMostStreamPoints = 256;

// The whole list decoded as a stream, counting its lines; a list cut off before its end
// code is not recognised.
Counted CountLinesStreaming(const OpenList& list, Console& console) {
  // Text runs to about twice the list's size; the interval is a whole number of blocks.
  const std::uint64_t guess = 2 * static_cast<std::uint64_t>(list.Stat().st_size) / kMostStreamPoints;
  const std::uint64_t blocks_apart = std::max(kLeastStreamInterval, guess) / kBlockSize;
  auto source = std::make_unique<ListSource>(ListSource{list.Fd(), kHeaderSize, kBlockSize, {}});
  auto text = std::make_unique<std::uint8_t[]>(kBlockSize);
  LineCounter counter;
  Counted counted;
  counted.points.push_back(WordTablePoint{});
  const auto every_interval = [blocks_apart](std::uint64_t block) { return block % blocks_apart == 0; };
  if (CountLinesKeepingPoints(*source, std::span(text.get(), kBlockSize), counter, counted.points, every_interval) ==
      SplayDecoder::Stop::kTruncated)
    StopUnrecognized(console);
  counted.lines = counter.Lines();
  counted.drawable = counter.DrawableLines();
  return counted;
}

// Decodes on from where `decoder` stands until `picker` has its line.
SplayDecoder::Stop DecodeUntilPicked(SplayDecoder& decoder, ListSource& source, LinePicker& picker) {
  std::uint8_t text[kPickPiece];
  for (;;) {
    std::size_t produced = 0;
    const SplayDecoder::Stop stop = decoder.Decode(source, text, sizeof text, produced);
    if (picker.Add(Text(text, produced)) || stop != SplayDecoder::Stop::kFull) return stop;
  }
}

// Line `line` decoded from the last point of the counting pass before its start.
std::string LineStreaming(const OpenList& list, const Counted& counted, std::uint64_t line) {
  auto after = std::upper_bound(counted.points.begin(), counted.points.end(), line,
                                [](std::uint64_t l, const WordTablePoint& p) { return l < p.lines.NextLineStart(); });
  const WordTablePoint& point = *(after - 1);
  SplayDecoder decoder(point.tree, static_cast<unsigned>(point.bit % 8));
  auto source = std::make_unique<ListSource>(ListSource{list.Fd(), point.StretchStart(), kBlockSize, {}});
  LinePicker picker(point.lines, line);
  DecodeUntilPicked(decoder, *source, picker);
  return picker.Line();
}

// Line `line` decoded from the table's last point before it; nullopt when the table turns
// out not to match the list there.
std::optional<std::string> LineFromTable(const OpenList& list, const OpenedWordTable& table, std::uint64_t line) {
  const std::size_t index = table.PointBefore(line);
  const auto point = table.ReadPoint(index);
  if (!point || point->lines.NextLineStart() > line) return std::nullopt;
  SplayDecoder decoder(point->tree, static_cast<unsigned>(point->bit % 8));
  auto source = std::make_unique<ListSource>(ListSource{list.Fd(), point->StretchStart(), kPickBlock, {}});
  LinePicker picker(point->lines, line);
  if (DecodeUntilPicked(decoder, *source, picker) == SplayDecoder::Stop::kTruncated) return std::nullopt;
  const std::uint64_t end_bit = point->bit / 8 * 8 + decoder.BitsUsed();
  if (!StretchesMatch(table, index, *point, end_bit, list.Fd())) return std::nullopt;
  return picker.Line();
}

bool Drawable(const std::string& line) { return line.size() >= kShortestWord && line.size() <= kLongestWord; }

std::uint64_t RandomLine(Random& random, std::uint64_t lines) {
  return std::uniform_int_distribution<std::uint64_t>(1, lines)(random);
}

}  // namespace

void WordDrawSetup(Random& random, Clock& clock) {
  SetExpectedSignature(kWordListSignatureLow, kWordListSignatureHigh);
  random.seed(clock.Seed());
}

bool IsTemporaryWordFileName(std::string_view host_name) {
  return EndsInUniquePart(host_name, Utf8FromCp437(kStemCp437));
}

std::string DrawWord(Door& door, Random& random) {
  const OpenList list(door.console);
  const OpenedWordTable table = OpenWordTable(ResolveFileName(kWordTableName), list.Fd(), list.Stat());
  if (table.state == OpenedWordTable::kUsable) {
    if (table.drawable == 0) StopNoWord(door.console);
    // A pass finds a line of 2-40 characters with the chance drawable / lines; so many
    // misses in a row (odds below e^-50) mean the table is wrong about the list.
    const std::uint64_t passes = std::max<std::uint64_t>(1000, 50 * (table.lines / table.drawable + 1));
    for (std::uint64_t pass = 0; pass < passes; ++pass) {
      const auto line = LineFromTable(list, table, RandomLine(random, table.lines));
      if (!line) break;  // the list differs from its table after all: drawn as a stream
      if (Drawable(*line)) return door.texts.Upper(*line);
    }
  }
  const Counted counted = CountLinesStreaming(list, door.console);
  // Every pass would reject again: a list without a single usable line cannot end.
  if (counted.drawable == 0) StopNoWord(door.console);
  for (;;) {
    const std::string line = LineStreaming(list, counted, RandomLine(random, counted.lines));
    if (Drawable(line)) return door.texts.Upper(line);
  }
}

}  // namespace zb
