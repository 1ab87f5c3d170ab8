// Fuzzes the PO reader and the catalogue built on it: any bytes give bounded entries, and
// every text the catalogue then holds fits the room of its entry with the placeholders
// of its Finnish source, so no translation can reach past its place on the screen.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/catalogue.hpp"
#include "door/po_reader.hpp"
#include "fuzz/fuzz_check.hpp"

using zb::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const zb::PoFile file = zb::ParsePo(bytes);
  Check(file.entries.size() <= zb::kPoMostEntries);
  for (const zb::PoEntry& entry : file.entries) {
    Check(entry.id.size() <= zb::kPoMostStringBytes && entry.str.size() <= zb::kPoMostStringBytes);
  }

  std::vector<zb::CatalogueProblem> problems;
  const zb::Catalogue texts = zb::Catalogue::FromPo(bytes, problems);
  for (const zb::TextEntry& entry : zb::TextEntries()) {
    const std::string& text = texts.Utf8(entry.text);
    Check(zb::Placeholders(text) == zb::Placeholders(entry.id));
    Check(zb::ShownLength(text, entry.arg_width) <= entry.room);
    const std::string said = texts.Say(entry.text);
    Check(said.find('\n') == std::string::npos && said.find('\x1B') == std::string::npos);
  }
  // Upper-casing only ever gives a guess letter.
  for (int b = 0; b < 256; ++b) {
    const auto ch = static_cast<std::uint8_t>(b);
    if (texts.Upper(ch) != ch) Check(texts.IsLetter(texts.Upper(ch)));
  }
  return 0;
}
