// PLACEHOLDER until the start-up is built.
#include "door/line_setup.hpp"

namespace zb {

bool CallerLineOnStdio(const std::vector<std::string>&) { return false; }

}  // namespace zb
