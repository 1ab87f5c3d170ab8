// One whole word draw (expand, count, pick, read, delete) on a 1 MB word list; each
// repetition is a single draw, so the median is the median draw.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "door/console.hpp"
#include "door/door.hpp"
#include "expand/expand_file.hpp"
#include "expand/splay_encoder.hpp"
#include "expand/word_list_format.hpp"
#include "game/random.hpp"
#include "game/word_draw.hpp"
#include "platform/clock.hpp"
#include "platform/console_backend.hpp"
#include "word_corpus.hpp"

namespace zb::bench {
namespace {

constexpr std::size_t kListSize = 1024 * 1024;

// A scratch folder holding zorbeln.dat, entered for the run.
struct DrawFolder {
  std::filesystem::path folder, previous;
  DrawFolder() {
    char name[] = "/tmp/zorbelin-draw-bench-XXXXXX";
    if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder = name;
    previous = std::filesystem::current_path();
    const std::string packed = PackWordListFile(WordListCorpus(kListSize));
    std::ofstream(folder / "zorbeln.dat", std::ios::binary)
        .write(packed.data(), static_cast<std::streamsize>(packed.size()));
    std::filesystem::current_path(folder);
  }
  ~DrawFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(folder, ignored);
  }
};

void EnterDrawFolder() { static DrawFolder folder; }

void BM_DrawWord(benchmark::State& state) {
  EnterDrawFolder();
  HeadlessBackend backend;
  SystemClock clock;
  Console console(backend, clock);
  Door door(console, clock);
  static Random random;
  WordDrawSetup(random, clock);
  std::size_t letters = 0;
  for (auto _ : state) letters += DrawWord(door, random).size();
  benchmark::DoNotOptimize(letters);
  state.counters["list_bytes"] = static_cast<double>(kListSize);
}

// The expansion alone on the same list: what the draw adds is the gap.
void BM_ExpandOnly(benchmark::State& state) {
  EnterDrawFolder();
  SetExpectedSignature(kWordListSignatureLow, kWordListSignatureHigh);
  for (auto _ : state) {
    if (ExpandFile("zorbeln.dat", "plain.txt") != ExpandResult::kExpanded) state.SkipWithError("unrecognized");
  }
  std::filesystem::remove("plain.txt");
}

BENCHMARK(BM_DrawWord)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(51)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExpandOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(51)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace zb::bench
