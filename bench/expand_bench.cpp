// Expansion throughput (MB/s of plain output) on a ~10 MB word-list corpus: the game's
// ExpandFile against a plain decoder of the same format that takes its input byte by byte
// through stdio and branches on every bit, both run side by side on the same file.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "expand/expand_file.hpp"
#include "expand/splay_decoder.hpp"
#include "expand/splay_encoder.hpp"
#include "expand/word_list_format.hpp"
#include "word_corpus.hpp"

namespace zb::bench {
namespace {

constexpr std::size_t kCorpusSize = 10 * 1024 * 1024;

// The scratch folder with the packed corpus in it, made once per run.
struct Corpus {
  std::filesystem::path folder;
  std::string packed_path;
  std::string plain_path;
  std::size_t plain_size = 0;
  std::size_t packed_size = 0;

  Corpus() {
    char name[] = "/tmp/zorbelin-bench-XXXXXX";
    if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder = name;
    const std::string plain = WordListCorpus(kCorpusSize);
    const std::string packed = PackWordListFile(plain);
    plain_size = plain.size();
    packed_size = packed.size();
    packed_path = (folder / "zorbeln.dat").string();
    plain_path = (folder / "plain.txt").string();
    std::ofstream(packed_path, std::ios::binary).write(packed.data(), static_cast<std::streamsize>(packed.size()));
  }
  ~Corpus() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

Corpus& TheCorpus() {
  static Corpus corpus;
  return corpus;
}

// The format decoded the plain way: fgetc per input byte, a branch per bit, the splay as
// it reads with the parent table, output in 16,384-byte blocks through fwrite.
bool PlainStdioExpand(const char* source, const char* dest) {
  std::FILE* in = std::fopen(source, "rb");
  if (in == nullptr) return false;
  std::FILE* out = std::fopen(dest, "wb");
  if (out == nullptr) {
    std::fclose(in);
    return false;
  }
  std::array<unsigned short, 256> left{}, right{};
  std::array<unsigned char, 513> parent{};
  for (int n = 1; n < 513; ++n) parent[n] = static_cast<unsigned char>((n - 1) / 2);
  for (int i = 0; i < 256; ++i) {
    left[i] = static_cast<unsigned short>(2 * i + 1);
    right[i] = static_cast<unsigned short>(2 * i + 2);
  }
  for (std::size_t i = 0; i < kHeaderSize; ++i) std::fgetc(in);
  static unsigned char buffer[kBlockSize];
  std::size_t fill = 0;
  int byte = 0, bit_index = 7;
  bool ok = true;
  for (;;) {
    int node = 0;
    while (node < 256) {
      if (bit_index == 7) {
        byte = std::fgetc(in);
        if (byte == EOF) {
          ok = false;
          break;
        }
        bit_index = 0;
      } else {
        ++bit_index;
      }
      if ((byte >> bit_index) & 1) {
        node = right[node];
      } else {
        node = left[node];
      }
    }
    if (!ok) break;
    int a = node;
    for (;;) {
      const int c = parent[a];
      if (c == 0) break;
      const int d = parent[c];
      int u;
      if (left[d] == c) {
        u = right[d];
        right[d] = static_cast<unsigned short>(a);
      } else {
        u = left[d];
        left[d] = static_cast<unsigned short>(a);
      }
      if (left[c] == a) {
        left[c] = static_cast<unsigned short>(u);
      } else {
        right[c] = static_cast<unsigned short>(u);
      }
      parent[a] = static_cast<unsigned char>(d);
      parent[u] = static_cast<unsigned char>(c);
      a = d;
      if (a == 0) break;
    }
    if (node == 512) break;
    if (fill == kBlockSize) {
      std::fwrite(buffer, 1, fill, out);
      fill = 0;
    }
    buffer[fill++] = static_cast<unsigned char>(node - 256);
  }
  std::fwrite(buffer, 1, fill, out);
  std::fclose(in);
  return std::fclose(out) == 0 && ok;
}

void SetCounters(benchmark::State& state, const Corpus& corpus) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.plain_size));
  state.counters["bits_per_byte"] =
      8.0 * static_cast<double>(corpus.packed_size - kHeaderSize) / static_cast<double>(corpus.plain_size);
}

void BM_ExpandFile(benchmark::State& state) {
  Corpus& corpus = TheCorpus();
  SetExpectedSignature(kWordListSignatureLow, kWordListSignatureHigh);
  for (auto _ : state) {
    if (ExpandFile(corpus.packed_path, corpus.plain_path) != ExpandResult::kExpanded)
      state.SkipWithError("unrecognized");
  }
  if (std::filesystem::file_size(corpus.plain_path) != corpus.plain_size) state.SkipWithError("wrong output size");
  SetCounters(state, corpus);
}

void BM_PlainStdioDecoder(benchmark::State& state) {
  Corpus& corpus = TheCorpus();
  for (auto _ : state) {
    if (!PlainStdioExpand(corpus.packed_path.c_str(), corpus.plain_path.c_str())) state.SkipWithError("decode failed");
  }
  if (std::filesystem::file_size(corpus.plain_path) != corpus.plain_size) state.SkipWithError("wrong output size");
  SetCounters(state, corpus);
}

// The decoding loop alone, from memory to memory: what the file I/O adds is the gap.
void BM_DecodeInMemory(benchmark::State& state) {
  Corpus& corpus = TheCorpus();
  std::ifstream in(corpus.packed_path, std::ios::binary);
  const std::string packed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string_view code = std::string_view(packed).substr(kHeaderSize);
  std::string out;
  for (auto _ : state) {
    out.clear();
    if (ExpandCodeStream(code, out) != DecodeEnd::kEndCode) state.SkipWithError("decode failed");
  }
  if (out.size() != corpus.plain_size) state.SkipWithError("wrong output size");
  SetCounters(state, corpus);
}

BENCHMARK(BM_ExpandFile)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainStdioDecoder)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DecodeInMemory)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace zb::bench
