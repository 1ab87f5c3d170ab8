// zorbeln-pack: makes a compressed word list from a sysop's word file together with its
// word table, makes the table of an existing list, and expands a list back with the
// game's own expander.
//
//   zorbeln-pack pack [--catalogue LANGUAGE.po] WORDS.txt zorbeln.dat
//   zorbeln-pack index zorbeln.dat
//   zorbeln-pack unpack [--utf8] zorbeln.dat WORDS.txt
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/catalogue.hpp"
#include "expand/expand_file.hpp"
#include "expand/splay_decoder.hpp"
#include "expand/splay_encoder.hpp"
#include "expand/word_list_format.hpp"
#include "expand/word_list_text.hpp"
#include "game/guess_letters.hpp"
#include "game/notice_line.hpp"
#include "game/word_table.hpp"
#include "platform/cp437.hpp"
#include "platform/files.hpp"
#include "platform/program_exit.hpp"
#include "platform/signals.hpp"
#include "program/stdout_check.hpp"

namespace zb {
namespace {

// Packs a sysop's word file into the compressed list and expands one back. Run sorts the arguments
// and picks Pack or Unpack, whose return value becomes the exit status. Pack filters the words in
// memory and writes only if one is left. Unpack expands to CP437 first and, with --utf8, converts
// the finished file in a second step. A ProgramExit thrown on the way is caught in Run and becomes
// a nonzero status.
constexpr int kUsageError = 2;
// Caps the lines about single words: with 250 left out, 100 are listed and one more line counts
// the other 150.
constexpr std::size_t kMostReported = 100;

constexpr const char* kUsage =
    "usage: zorbeln-pack pack [--catalogue LANGUAGE.po] WORDS.txt zorbeln.dat\n"
    "       zorbeln-pack index zorbeln.dat\n"
    "       zorbeln-pack unpack [--utf8] zorbeln.dat WORDS.txt\n"
    "       zorbeln-pack --help | --version\n"
    "pack reads one word per line (UTF-8 or CP437) and writes the compressed list. It\n"
    "leaves out, and lists, every word the game cannot use: shorter than 2 or longer than 40\n"
    "characters, or with a character no guess reveals (a guess is one of a-z, ä, å, ö in\n"
    "either case; a space, a hyphen, a digit or another letter is never revealed), and\n"
    "beside it the word table (zorbeln.dat -> zorbeln.idx) that lets each draw go straight\n"
    "to its word. With --catalogue the guesses are the letters of that text catalogue (its\n"
    "\"letters\" and \"lower-case letters\" entries), as in a door folder that names it on\n"
    "line 8 of zorbeln.cfg. index writes the table of an existing list; run it again\n"
    "whenever the list is changed by other means (zorbelin --check tells).\n"
    "unpack expands a compressed list into CP437 lines ended by CR LF, or with --utf8 into\n"
    "UTF-8 lines ended by LF.\n";

// "zorbeln-pack: WHY" and the usage on stderr.
int Usage(const std::string& why) {
  std::fprintf(stderr, "zorbeln-pack: %s\n", why.c_str());
  std::fputs(kUsage, stderr);
  return kUsageError;
}

int Help() {
  std::fputs(kUsage, stdout);
  return 0;
}

// The count at the end, by why: "3 words left out: 1 outside 2-40 characters, 2 that can
// never be completed".
void ReportLeftOut(const std::string& words_path, const std::vector<LeftOutWord>& left_out) {
  if (left_out.empty()) return;
  // The map keeps the reasons in the order of their values, and a reason that no word had gets no
  // entry and no mention.
  std::map<LeftOutBecause, std::size_t> counts;
  for (const LeftOutWord& w : left_out) ++counts[w.because];
  std::string line =
      words_path + ": " + std::to_string(left_out.size()) + (left_out.size() == 1 ? " word" : " words") + " left out:";
  const char* separator = " ";
  for (const auto& [because, count] : counts) {
    line += separator;
    line += std::to_string(count);
    line += ' ';
    line += LeftOutGroupName(because);
    separator = ", ";
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

// Writes the word table beside the list, from the list as it is on disk now.
int WriteTable(const std::string& dat_path) {
  FileDescriptor file = OpenFile(dat_path, O_RDONLY);
  struct stat st {};
  if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0) {
    std::fprintf(stderr, "zorbeln-pack: %s: cannot read: %s\n", dat_path.c_str(), std::strerror(errno));
    return 1;
  }
  const auto data = ReadAll(file.Get());
  if (!data) {
    std::fprintf(stderr, "zorbeln-pack: %s: cannot read: %s\n", dat_path.c_str(), std::strerror(errno));
    return 1;
  }
  WordTable table;
  switch (BuildWordTable(*data, st, table)) {
    case TableBuild::kBuilt:
      break;
    case TableBuild::kUnrecognized:
      std::fprintf(stderr, "zorbeln-pack: %s: %.*s\n", dat_path.c_str(), static_cast<int>(kUnrecognizedText.size()),
                   kUnrecognizedText.data());
      return 1;
    case TableBuild::kCutOff:
      std::fprintf(stderr, "zorbeln-pack: %s: the word list is cut off (it ends before its end code)\n",
                   dat_path.c_str());
      return 1;
  }
  const std::string table_path = WordTableNameFor(dat_path);
  ReplaceFileAtomically(table_path, WordTableBytes(table), Cp437(table_path));
  std::printf("%s: word table of %llu lines (%llu of 2-40 characters), %zu %s\n", table_path.c_str(),
              static_cast<unsigned long long>(table.lines), static_cast<unsigned long long>(table.drawable),
              table.points.size(), table.points.size() == 1 ? "point" : "points");
  return 0;
}

// The guess letters of a catalogue, or nullopt (with a line on stderr) when the file
// cannot be read or its letters cannot be taken.
std::optional<Catalogue> LettersOf(const std::string& po_path) {
  const auto text = TryReadFile(po_path);
  if (!text) {
    std::fprintf(stderr, "zorbeln-pack: %s: cannot read: %s\n", po_path.c_str(), std::strerror(errno));
    return std::nullopt;
  }
  std::vector<CatalogueProblem> problems;
  Catalogue texts = Catalogue::FromPo(*text, problems);
  bool usable = true;
  for (const CatalogueProblem& problem : problems) {
    if (!problem.falls_back) continue;
    if (problem.context != EntryOf(Text::kLetters).context && problem.context != EntryOf(Text::kLowerLetters).context)
      continue;
    std::fprintf(stderr, "zorbeln-pack: %s: msgctxt \"%s\": %s\n", po_path.c_str(), problem.context.c_str(),
                 problem.what.c_str());
    usable = false;
  }
  if (!usable) {
    std::fprintf(stderr, "zorbeln-pack: %s: its letters cannot be taken (zorbelin --check tells more)\n",
                 po_path.c_str());
    return std::nullopt;
  }
  return texts;
}

int Pack(const std::string& words_path, const std::string& dat_path, const std::string& po_path) {
  std::optional<Catalogue> language;
  if (!po_path.empty()) {
    language = LettersOf(po_path);
    if (!language) return 1;
  }
  const auto file = TryReadFile(words_path);
  if (!file) {
    std::fprintf(stderr, "zorbeln-pack: %s: cannot read: %s\n", words_path.c_str(), std::strerror(errno));
    return 1;
  }
  const PreparedWordList list =
      language
          ? PrepareWordList(*file, [&texts = *language](std::uint8_t ch) { return texts.IsLetter(texts.Upper(ch)); })
          : PrepareWordList(*file, GuessCanReveal);
  std::printf("%s: read as %.*s\n", words_path.c_str(), static_cast<int>(EncodingName(list.encoding).size()),
              EncodingName(list.encoding).data());
  for (std::size_t i = 0; i < list.left_out.size() && i < kMostReported; ++i) {
    const LeftOutWord& w = list.left_out[i];
    std::fprintf(stderr, "%s:%zu: \"%s\" %s: left out\n", words_path.c_str(), w.line, w.word_utf8.c_str(),
                 w.reason.c_str());
  }
  if (list.left_out.size() > kMostReported)
    std::fprintf(stderr, "%s: and %zu more words left out\n", words_path.c_str(), list.left_out.size() - kMostReported);
  ReportLeftOut(words_path, list.left_out);
  if (list.words == 0) {
    const std::string letters = language ? "the letters of " + po_path : std::string("a-z, ä, å, ö");
    std::fprintf(stderr, "zorbeln-pack: %s: no usable word (one per line, 2 to 40 of %s); %s not written\n",
                 words_path.c_str(), letters.c_str(), dat_path.c_str());
    return 1;
  }
  const std::string packed = PackWordListFile(list.plain);
  if (packed.size() > kWordListMostBytes) {
    std::fprintf(stderr, "zorbeln-pack: %s: %zu bytes packed, more than the %llu a word list may hold; not written\n",
                 dat_path.c_str(), packed.size(), static_cast<unsigned long long>(kWordListMostBytes));
    return 1;
  }
  ReplaceFileAtomically(dat_path, packed, Cp437(dat_path));
  std::printf("%s: %zu words, %zu bytes of text packed into %zu bytes\n", dat_path.c_str(), list.words,
              list.plain.size(), packed.size());
  return WriteTable(dat_path);
}

// The list is expanded in memory and the text written only when the list was whole, over
// the old file in one rename: a file that is no list (such as the words file, given by
// mistake in the list's place) or the list named as its own text leaves every file as it was.
int Unpack(const std::string& dat_path, const std::string& words_path, bool utf8) {
  // The names are looked up as the game looks up its CP437 names.
  for (const std::string* name : {&dat_path, &words_path}) {
    if (Utf8FromCp437(Cp437(*name)) != *name) {
      std::fprintf(stderr, "zorbeln-pack: %s: the name cannot be written in CP437\n", name->c_str());
      return 1;
    }
  }
  const std::string data = ReadOwnFileOrStop(Cp437(dat_path), kWordListMostBytes);
  std::string plain;
  if (data.size() < kHeaderSize || !data.starts_with(kWordListSignature) ||
      ExpandCodeStream(std::string_view(data).substr(kHeaderSize), plain) != DecodeEnd::kEndCode) {
    std::fprintf(stderr, "zorbeln-pack: %s: %.*s\n", dat_path.c_str(), static_cast<int>(kUnrecognizedText.size()),
                 kUnrecognizedText.data());
    return 1;
  }
  const std::string text = utf8 ? Utf8LinesOfListText(plain) : plain;
  const std::string host_path = ResolveFileName(Cp437(words_path));
  struct stat st {};
  if (::stat(host_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // A device or a pipe (/dev/stdout into a pager): written to as it is; there is no
    // file to replace, and the report would be mixed into the text.
    FileDescriptor out = OpenFile(host_path, O_WRONLY);
    if (!out.IsOpen() || !WriteAll(out.Get(), text.data(), text.size()) || !out.Close()) {
      std::fprintf(stderr, "zorbeln-pack: %s: cannot write: %s\n", words_path.c_str(), std::strerror(errno));
      return 1;
    }
    return 0;
  }
  ReplaceFileAtomically(host_path, text, Cp437(words_path));
  std::printf("%s: expanded into %s\n", dat_path.c_str(), words_path.c_str());
  return 0;
}

int Run(int argc, char** argv) {
  std::vector<std::string> words;
  bool utf8 = false;
  std::string po_path;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return Help();
    if (arg == "--version") {
      std::printf("zorbeln-pack %s\n", kVersionText);
      return 0;
    }
    if (arg == "--utf8") {
      utf8 = true;
    } else if (arg == "--catalogue") {
      if (i + 1 == argc) return Usage("--catalogue needs the file of a text catalogue");
      po_path = argv[++i];
    } else if (arg.starts_with("--")) {
      return Usage("unknown option \"" + std::string(arg) + "\"");
    } else {
      words.emplace_back(arg);
    }
  }
  if (words.empty()) return Usage("a command (pack, index or unpack) is missing");
  const std::string& command = words[0];
  if (command != "pack" && command != "index" && command != "unpack")
    return Usage("unknown command \"" + command + "\"");
  if (command == "pack" && utf8) return Usage("--utf8 belongs to unpack; pack finds the encoding itself");
  if (command == "index" && utf8) return Usage("--utf8 belongs to unpack");
  if (command != "pack" && !po_path.empty()) return Usage("--catalogue belongs to pack");
  const std::size_t wanted = command == "index" ? 2 : 3;
  if (words.size() > wanted) return Usage("\"" + words[wanted] + "\" is one word too many");
  if (words.size() < wanted)
    return Usage(std::string(words.size() == 1 ? "the input file" : "the output file") + " is missing");
  try {
    if (command == "index") return WriteTable(words[1]);
    if (command == "pack") return Pack(words[1], words[2], po_path);
    return Unpack(words[1], words[2], utf8);
  } catch (const ProgramExit& stop) {
    // The door's own readers word their stops for the door's stderr ("Zorbelin: ...").
    const std::string_view text = SysopText(stop.sysop_message);
    if (!text.empty()) std::fprintf(stderr, "zorbeln-pack: %.*s\n", static_cast<int>(text.size()), text.data());
    return stop.code == 0 ? 1 : stop.code;
  }
}

}  // namespace
}  // namespace zb

int main(int argc, char** argv) {
  zb::IgnoreFileSizeSignal();
  return zb::CheckStdoutWritten(zb::Run(argc, argv), "zorbeln-pack");
}
