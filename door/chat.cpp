// PLACEHOLDER until the chat is built.
#include "door/chat.hpp"

namespace zb {

void SysopChat(Door&) {}

std::string TimeLeftWording(const Door&) { return {}; }

}  // namespace zb
