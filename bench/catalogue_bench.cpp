// Reading a text catalogue, as every visit of a door folder that names one does before
// its first question: the shipped English file parsed and each translation checked.
//
//   catalogue_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "door/catalogue.hpp"
#include "door/po_reader.hpp"
#include "program_caller.hpp"

namespace {

std::string EnglishCatalogue() {
  std::ifstream in(zb::bench::DataFolder() / "door-en" / "zorbeln-en.po", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void BM_ParseEnglishPo(benchmark::State& state) {
  const std::string po = EnglishCatalogue();
  if (po.empty()) {
    state.SkipWithError("no data/door-en/zorbeln-en.po beside the benchmark (wamerican not installed?)");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(zb::ParsePo(po));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * po.size()));
}
BENCHMARK(BM_ParseEnglishPo);

void BM_EnglishCatalogueFromPo(benchmark::State& state) {
  const std::string po = EnglishCatalogue();
  if (po.empty()) {
    state.SkipWithError("no data/door-en/zorbeln-en.po beside the benchmark (wamerican not installed?)");
    return;
  }
  for (auto _ : state) {
    std::vector<zb::CatalogueProblem> problems;
    benchmark::DoNotOptimize(zb::Catalogue::FromPo(po, problems));
    if (!problems.empty()) {
      state.SkipWithError("the English catalogue has problems");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * po.size()));
}
BENCHMARK(BM_EnglishCatalogueFromPo);

}  // namespace
