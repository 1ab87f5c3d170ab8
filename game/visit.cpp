// PLACEHOLDER until the visit driver is built.
#include "game/visit.hpp"

#include "door/door.hpp"
#include "door/startup.hpp"
#include "door/terminal_io.hpp"
#include "game/notice_line.hpp"
#include "platform/cp437.hpp"

namespace zb {

int RunVisit(Door& door, const std::vector<std::string>& args, const std::string& program_path) {
  DoorStartup(door, args, program_path, std::string("ZORBELIN ") + kVersionText, true);
  Fclrscr(door);
  Fcolor(door, 9, 0);
  Fwriteln(door, Cp437(std::string("Zorbelin versio ") + kVersionText));
  Freadkey(door);
  return 0;
}

}  // namespace zb
