// zorbeln-pack: makes a compressed word list from a sysop's word file, and expands one
// back with the game's own expander.
//
//   zorbeln-pack pack WORDS.txt zorbeln.dat
//   zorbeln-pack unpack zorbeln.dat WORDS.txt
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "expand/expand_file.hpp"
#include "expand/splay_encoder.hpp"
#include "expand/word_list_format.hpp"
#include "expand/word_list_text.hpp"
#include "platform/cp437.hpp"
#include "platform/files.hpp"
#include "platform/program_exit.hpp"

namespace zb {
namespace {

constexpr int kUsageError = 2;
constexpr std::size_t kMostReported = 100;

int Usage() {
  std::fprintf(stderr,
               "usage: zorbeln-pack pack WORDS.txt zorbeln.dat\n"
               "       zorbeln-pack unpack zorbeln.dat WORDS.txt\n"
               "pack reads one word per line (UTF-8 or CP437) and writes the compressed list;\n"
               "unpack expands a compressed list into CP437 lines ended by CR LF.\n");
  return kUsageError;
}

int Pack(const std::string& words_path, const std::string& dat_path) {
  const auto file = TryReadFile(words_path);
  if (!file) {
    std::fprintf(stderr, "zorbeln-pack: %s: cannot read: %s\n", words_path.c_str(), std::strerror(errno));
    return 1;
  }
  const PreparedWordList list = PrepareWordList(*file);
  std::printf("%s: read as %.*s\n", words_path.c_str(), static_cast<int>(EncodingName(list.encoding).size()),
              EncodingName(list.encoding).data());
  for (std::size_t i = 0; i < list.left_out.size() && i < kMostReported; ++i) {
    const LeftOutWord& w = list.left_out[i];
    std::fprintf(stderr, "%s:%zu: \"%s\" %s: left out\n", words_path.c_str(), w.line, w.word_utf8.c_str(),
                 w.reason.c_str());
  }
  if (list.left_out.size() > kMostReported)
    std::fprintf(stderr, "%s: and %zu more words left out\n", words_path.c_str(), list.left_out.size() - kMostReported);
  if (list.words == 0) {
    std::fprintf(stderr, "zorbeln-pack: %s: no usable word (one per line, 2 to 40 characters); %s not written\n",
                 words_path.c_str(), dat_path.c_str());
    return 1;
  }
  const std::string packed = PackWordListFile(list.plain);
  ReplaceFileAtomically(dat_path, packed, Cp437(dat_path));
  std::printf("%s: %zu words, %zu bytes of text packed into %zu bytes\n", dat_path.c_str(), list.words,
              list.plain.size(), packed.size());
  return 0;
}

int Unpack(const std::string& dat_path, const std::string& words_path) {
  // ExpandFile takes CP437 names, as the game hands it.
  for (const std::string* name : {&dat_path, &words_path}) {
    if (Utf8FromCp437(Cp437(*name)) != *name) {
      std::fprintf(stderr, "zorbeln-pack: %s: the name cannot be written in CP437\n", name->c_str());
      return 1;
    }
  }
  SetExpectedSignature(kWordListSignatureLow, kWordListSignatureHigh);
  if (ExpandFile(Cp437(dat_path), Cp437(words_path)) == ExpandResult::kUnrecognized) {
    std::fprintf(stderr, "zorbeln-pack: %s: %.*s\n", dat_path.c_str(), static_cast<int>(kUnrecognizedText.size()),
                 kUnrecognizedText.data());
    return 1;
  }
  std::printf("%s: expanded into %s\n", dat_path.c_str(), words_path.c_str());
  return 0;
}

int Run(int argc, char** argv) {
  if (argc != 4) return Usage();
  const std::string_view command = argv[1];
  try {
    if (command == "pack") return Pack(argv[2], argv[3]);
    if (command == "unpack") return Unpack(argv[2], argv[3]);
  } catch (const ProgramExit& stop) {
    if (!stop.sysop_message.empty()) std::fprintf(stderr, "%s\n", stop.sysop_message.c_str());
    return stop.code == 0 ? 1 : stop.code;
  }
  return Usage();
}

}  // namespace
}  // namespace zb

int main(int argc, char** argv) { return zb::Run(argc, argv); }
