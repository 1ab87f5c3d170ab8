// Whether the caller's line will be stdin/stdout, decided before the display is chosen:
// /Pstdio, or a DOOR32.SYS that hands over descriptor 0 (or, for comm type 2, none at
// all, as some BBS versions write -1 for their pty on stdin).
#include <cstdint>

#include "door/command_line.hpp"
#include "door/door_info.hpp"
#include "door/line_setup.hpp"
#include "platform/dos_text.hpp"
#include "platform/files.hpp"

namespace zb {
namespace {

constexpr std::uint8_t kLocal = 255;

bool LocalByComSwitch(const Arguments& args) {
  if (!SwitchPresent(args, 'C')) return false;
  const auto port = static_cast<std::uint8_t>(static_cast<std::uint32_t>(SwitchValue(args, 'C')) & 0xFF);
  return port == 0 || port == kLocal;
}

}  // namespace

bool CallerLineOnStdio(const std::vector<std::string>& args) {
  if (args.empty() || SwitchPresent(args, '?') || SwitchPresent(args, 'H')) return false;
  const std::int32_t run_type = SwitchValue(args, 'D');
  if (!SwitchPresent(args, 'D') || run_type < 1 || run_type > 3) return false;
  if (LocalByComSwitch(args)) return false;
  if (SwitchPresent(args, 'P')) return SwitchText(args, 'P') == "stdio";
  if (run_type != 2 || NonSwitchCount(args) == 0) return false;
  const auto data = TryReadFile(ResolveFileName(ArgumentText(NonSwitchParam(args, 1))));
  if (!data) return false;
  DosTextReader reader(*data, DosTextReader::LineEnds::kDosOrLf);
  const std::string type_line = reader.ReadLine(2);
  if (type_line.size() != 1) return false;  // a DOOR.SYS, not a DOOR32.SYS
  const std::int32_t comm_type = TextToLong(type_line);
  const std::int32_t handle = TextToLong(reader.ReadLine());
  if (comm_type != 1 && comm_type != 2) return false;
  return handle == 0 || (comm_type == 2 && handle == -1);
}

}  // namespace zb
