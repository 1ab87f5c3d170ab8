// One whole word draw per iteration, with and without the word table, on lists of the
// bundled 5,000 words, 1 MB, 10 MB and 50 MB; and the expansion of the 1 MB list alone,
// what every draw cost before the table.
//
//   draw_bench [benchmark flags]     (the 50 MB list takes some seconds to make)
//
// BM_DrawWord/<list>/<table>: list 0 the bundled list, 1, 10, 50 the corpus of that many
// MB; table 1 with zorbeln.idx beside the list, 0 without (the streaming draw).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "door/console.hpp"
#include "door/door.hpp"
#include "expand/expand_file.hpp"
#include "expand/splay_encoder.hpp"
#include "expand/word_list_format.hpp"
#include "game/random.hpp"
#include "game/word_draw.hpp"
#include "game/word_table.hpp"
#include "platform/clock.hpp"
#include "platform/console_backend.hpp"
#include "program_caller.hpp"
#include "word_corpus.hpp"

namespace zb::bench {
namespace {

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A scratch folder holding a word list and its table; the table is moved aside for the
// draws without it.
struct DrawFolder {
  fs::path folder;
  std::size_t list_bytes = 0;
  explicit DrawFolder(int megabytes) {
    char name[] = "/tmp/zorbelin-draw-bench-XXXXXX";
    if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder = name;
    if (megabytes == 0) {
      fs::copy_file(DataFolder() / "zorbeln.dat", folder / "zorbeln.dat");
    } else {
      WriteBytes(folder / "zorbeln.dat",
                 PackWordListFile(WordListCorpus(static_cast<std::size_t>(megabytes) * 1024 * 1024)));
    }
    const std::string list = ReadList();
    list_bytes = list.size();
    struct stat st {};
    ::stat((folder / "zorbeln.dat").c_str(), &st);
    WordTable table;
    if (BuildWordTable(list, st, table) != TableBuild::kBuilt) throw std::runtime_error("no table");
    WriteBytes(folder / "table", WordTableBytes(table));
  }
  ~DrawFolder() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  std::string ReadList() const {
    std::ifstream in(folder / "zorbeln.dat", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void UseTable(bool use) const {
    std::error_code ignored;
    fs::remove(folder / "zorbeln.idx", ignored);
    if (use) fs::copy_file(folder / "table", folder / "zorbeln.idx");
  }
};

const DrawFolder& FolderFor(int megabytes) {
  static std::map<int, std::unique_ptr<DrawFolder>> folders;
  auto& folder = folders[megabytes];
  if (!folder) folder = std::make_unique<DrawFolder>(megabytes);
  return *folder;
}

void BM_DrawWord(benchmark::State& state) {
  const DrawFolder& folder = FolderFor(static_cast<int>(state.range(0)));
  folder.UseTable(state.range(1) != 0);
  const fs::path previous = fs::current_path();
  fs::current_path(folder.folder);
  HeadlessBackend backend;
  SystemClock clock;
  Console console(backend, clock);
  Door door(console, clock);
  static Random random;
  WordDrawSetup(random, clock);
  std::size_t letters = 0;
  for (auto _ : state) letters += DrawWord(door, random).size();
  benchmark::DoNotOptimize(letters);
  fs::current_path(previous);
  state.counters["list_bytes"] = static_cast<double>(folder.list_bytes);
}

// The expansion of the 1 MB list alone, file to file.
void BM_ExpandOnly(benchmark::State& state) {
  const DrawFolder& folder = FolderFor(1);
  const fs::path previous = fs::current_path();
  fs::current_path(folder.folder);
  SetExpectedSignature(kWordListSignatureLow, kWordListSignatureHigh);
  for (auto _ : state) {
    if (ExpandFile("zorbeln.dat", "plain.txt") != ExpandResult::kExpanded) state.SkipWithError("unrecognized");
  }
  fs::remove("plain.txt");
  fs::current_path(previous);
}

BENCHMARK(BM_DrawWord)
    ->ArgsProduct({{0, 1, 10, 50}, {1}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawWord)
    ->ArgsProduct({{0, 1, 10, 50}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ExpandOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(21)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace zb::bench
