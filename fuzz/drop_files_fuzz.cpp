// Fuzzes the drop-file readers: any bytes give a bounded record, and a file they accept
// names a caller or says that it does not, by its name field and by its alias field.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/drop_files.hpp"
#include "fuzz/fuzz_check.hpp"

namespace {

using zb::fuzz::Check;

void CheckFacts(const zb::DropFileFacts& facts) {
  const zb::DoorInfo& info = facts.info;
  Check(info.bbs_name.size() <= 30);
  Check(info.user_name.size() <= 30);
  Check(info.location.size() <= 30);
  Check(info.home_phone.size() <= 30);
  Check(info.data_phone.size() <= 30);
  Check(info.password.size() <= 25);
  Check(info.last_call_date.size() <= 8);
  Check(info.graphics_mode.size() <= 2);
  Check(info.conferences.size() <= 20);
  Check(info.expiration_date.size() <= 8);
  Check(facts.status_name.size() <= zb::kStatusNameWidth);
  Check(facts.minutes_left_text.size() <= zb::kMinutesLeftTextWidth);
  if (facts.problem.empty()) {
    // A name of spaces reads as the empty name, with a warning for the sysop.
    Check(info.user_name.empty() || info.user_name.find_first_not_of(' ') != std::string::npos);
    if (info.user_name.empty()) Check(!facts.warnings.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const bool dorinfo : {false, true}) {
    zb::DropFileFacts facts;
    zb::DoorInfoDefaults(facts.info);
    if (dorinfo) {
      zb::ParseDorinfo(bytes, facts);
    } else {
      zb::ParseDoorSys(bytes, facts);
      if (zb::IsDoor32(bytes)) Check(facts.info.door32_comm_type != -1 || !facts.problem.empty());
    }
    CheckFacts(facts);
    // Keyed by the alias field, the record stays as bounded and the name as sound.
    Check(facts.info.alias.size() <= 30);
    zb::DropFileFacts aliased = facts;
    zb::UseAliasAsName(aliased);
    CheckFacts(aliased);
  }
  return 0;
}
