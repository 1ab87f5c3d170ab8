// Fuzzes the command-line operations: the input is split at NUL bytes into arguments;
// every answer must stay within the arguments and agree with the others.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/command_line.hpp"
#include "fuzz/fuzz_check.hpp"

namespace {

using zb::fuzz::Check;

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  zb::Arguments args;
  std::size_t start = 0;
  while (start <= bytes.size() && args.size() < 64) {
    const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
    args.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  int switches = 0;
  for (const std::string& arg : args) {
    if (zb::IsSwitch(arg)) ++switches;
    (void)zb::ArgumentText(arg);
  }
  const int words = zb::NonSwitchCount(args);
  Check(words + switches == static_cast<int>(args.size()));
  for (int n = 1; n <= words; ++n) Check(!zb::IsSwitch(zb::NonSwitchParam(args, n)));
  Check(zb::NonSwitchParam(args, words + 1).empty());
  // Every letter the arguments carry, both cases, and a few that they may lack.
  std::string letters = "DTCMPH?";
  for (const std::string& arg : args) {
    if (arg.size() >= 2) letters += {arg[1], static_cast<char>(arg[1] ^ 0x20)};
  }
  for (const char c : letters) {
    const int index = zb::SwitchIndex(args, c);
    Check(index >= 0 && index <= static_cast<int>(args.size()));
    Check(zb::SwitchPresent(args, c) == (index != 0));
    if (index == 0) {
      Check(zb::SwitchText(args, c).empty() && zb::SwitchValue(args, c) == 0);
      continue;
    }
    const std::string& arg = args[static_cast<std::size_t>(index - 1)];
    Check(arg.size() >= 2 && zb::IsSwitch(arg) && Fold(arg[1]) == Fold(c));
    Check(zb::SwitchText(args, c) == arg.substr(2));
  }
  return 0;
}
