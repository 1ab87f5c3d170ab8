// zorbeln-reg check: every problem a visit or the tool would meet in the register.
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files.hpp"
#include "tools/reg/reg_tool.hpp"

namespace zb::reg {

int Check(const Args& args, const Tool& tool) {
  if (const auto wrong = WrongCount(args, 0, "")) return *wrong;
  std::uint64_t size = 0;
  const auto bytes = TryReadOwnFile(tool.host_name, kRegisterSize, &size);
  if (!bytes) return Fail(tool.file_label + ": cannot read: " + FileErrorText(errno));
  const auto problems = ProblemsOf(*bytes, tool, size);
  for (const std::string& line : problems) Print(tool.file_label + ": " + line + "\n");
  return problems.empty() ? 0 : kFailed;
}

}  // namespace zb::reg
