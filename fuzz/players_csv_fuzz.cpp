// Fuzzes the player CSV reader: any input is either refused with a line number or read
// into rows that make a register whose CSV reads back to the same rows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.hpp"
#include "register/day_stamp_calendar.hpp"
#include "register/register_table.hpp"

namespace {

using zb::fuzz::Check;

bool SameRows(const std::vector<zb::PlayerRow>& a, const std::vector<zb::PlayerRow>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].slot != b[i].slot || a[i].name != b[i].name || a[i].score != b[i].score || a[i].games != b[i].games ||
        a[i].stamp != b[i].stamp)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = std::string(zb::kCsvHeader) + "\n" + std::string(reinterpret_cast<const char*>(data), size);
  const zb::CsvRead read = zb::ReadPlayersCsv(text);
  if (!read.error.empty()) {
    Check(read.rows.empty() && read.error.rfind("line ", 0) == 0);
    return 0;
  }
  auto players = std::make_unique<zb::PlayerRegister>();
  zb::ReplacePlayers(*players, read.rows);
  const zb::DayStampCalendar calendar(zb::CivilDate{2026, 12, 24});
  const zb::CsvRead back = zb::ReadPlayersCsv(zb::CsvOf(zb::PlayersBySlot(*players), calendar));
  Check(back.error.empty());
  // PlayersBySlot lists by slot; the rows read come in the file's order.
  auto sorted = read.rows;
  std::sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x.slot < y.slot; });
  Check(SameRows(sorted, back.rows));
  return 0;
}
