// PLACEHOLDER until the start-up is built: a local start with the name from the words.
#include "door/startup.hpp"

#include "door/console.hpp"
#include "door/door.hpp"
#include "door/snapshots.hpp"
#include "door/terminal_io.hpp"
#include "door/time_accounting.hpp"

namespace zb {

void DoorStartup(Door& door, const std::vector<std::string>& args, std::string_view, std::string_view title,
                 bool) {
  AllocateSnapshots(door);
  DoorInfoDefaults(door.info);
  door.title_text = Cut(title, kTitleTextWidth);
  std::string name;
  for (const auto& a : args) {
    if (!a.empty() && a[0] != '/' && a[0] != '-') name += a + " ";
  }
  if (name.empty()) name = "Local User";
  door.info.user_name = Cut(name, 30);
  door.status_name = Cut(name, kStatusNameWidth);
  door.minutes_left_text = "1024";
  door.info.minutes_left = 1024;
  door.console.ClrScr();
  TimeAccountingStart(door);
  StatusLinePreparation(door);
  Fclrscr(door);
  door.emulation = 'A';
}

}  // namespace zb
