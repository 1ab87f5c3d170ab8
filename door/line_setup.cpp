// PLACEHOLDER until the line backends are built.
#include "door/line_setup.hpp"

#include "door/line.hpp"

namespace zb {

std::unique_ptr<Line> MakeCallerLine(const LineRequest&, std::string& cause) {
  cause = "no line backends yet";
  return nullptr;
}

}  // namespace zb
