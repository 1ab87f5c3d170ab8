// Whether the caller's line will be stdin/stdout, decided before the display is chosen,
// the way the start-up and the line choice will decide it: a remote port whose line is
// /Pstdio (or /Pfd:0), or a DOOR32.SYS that hands over descriptor 0 (or, for comm type
// 2, one that is not open here, as some BBS versions write -1 for their pty on stdin)
// when no /P says otherwise.
#include <fcntl.h>

#include <cstdint>

#include "door/command_line.hpp"
#include "door/drop_files.hpp"
#include "door/line_setup.hpp"
#include "platform/files.hpp"

namespace zb {
namespace {

bool DescriptorOpen(int fd) { return fd >= 0 && ::fcntl(fd, F_GETFD) != -1; }

bool PortSwitchIsStdio(std::string_view value) {
  if (value == "stdio") return true;
  if (!value.starts_with("fd:")) return false;
  const std::string_view number = value.substr(3);
  return !number.empty() && number.find_first_not_of('0') == std::string_view::npos;
}

}  // namespace

bool CallerLineOnStdio(const std::vector<std::string>& args) {
  if (args.empty() || SwitchPresent(args, '?') || SwitchPresent(args, 'H')) return false;
  const std::int32_t run_type = SwitchValue(args, 'D');
  if (!SwitchPresent(args, 'D') || run_type < 1 || run_type > 3) return false;
  DropFileFacts facts;
  DoorInfoDefaults(facts.info);
  if (run_type >= 2) {
    const auto data = TryReadFile(ResolveFileName(ArgumentText(NonSwitchParam(args, 1))));
    if (!data) return false;
    if (run_type == 2) {
      ParseDoorSys(*data, facts);
    } else {
      ParseDorinfo(*data, facts);
    }
    if (!facts.problem.empty()) return false;  // refused before any line is made
  }
  std::uint8_t port = facts.info.com_port;
  if (SwitchPresent(args, 'C'))
    port = static_cast<std::uint8_t>(static_cast<std::uint32_t>(SwitchValue(args, 'C')) & 0xFF);
  if (port == 0 || port == 255) return false;
  if (SwitchPresent(args, 'P')) return PortSwitchIsStdio(SwitchText(args, 'P'));
  const int type = facts.info.door32_comm_type;
  const int handle = facts.info.door32_comm_handle;
  return (type == 1 || type == 2) && (handle == 0 || (type == 2 && !DescriptorOpen(handle)));
}

}  // namespace zb
