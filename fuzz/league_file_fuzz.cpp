// Fuzzes the readers of the league file, the key file and the league table: any input is
// refused with a reason or read whole; a member read back from its public line is the
// same member, and a table written again reads back to the same table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "register/league_file.hpp"
#include "register/league_table.hpp"

using zb::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  if (const auto settings = zb::ParseLeagueSettings(bytes, why)) {
    Check(settings->hub && settings->Member(*settings->hub) != nullptr);
    Check(!settings->outbound.empty() && !settings->inbound.empty());
    for (const zb::LeagueMember& member : settings->members) {
      const auto back = zb::ParsePublicLine(zb::PublicLine(member), why);
      Check(back && back->address == member.address && back->key == member.key && back->name == member.name);
    }
  } else {
    Check(!why.empty());
  }
  why.clear();
  if (!zb::ParseKeyFile(bytes, why)) Check(!why.empty());
  why.clear();
  if (const auto table = zb::ParseLeagueTable(bytes, why)) {
    const auto again = zb::ParseLeagueTable(table->Text(), why);
    Check(again && *again == *table);
  } else {
    Check(!why.empty());
  }
  return 0;
}
