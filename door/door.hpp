// The door layer's record for the run: the platform seams (console, clock, the caller's
// line), the terminal state, the active port, the hook table, the inactivity counter,
// the door information with its status texts, the time accounting, the screen snapshots
// the multitasker kind and the texts of the language. Every door operation takes it by
// reference.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "door/catalogue.hpp"
#include "door/door_info.hpp"

namespace zb {

class Console;
class Clock;
class Line;
struct Door;

using Hook = std::function<void(Door&)>;
using ErrorHook = std::function<void(Door&, std::uint8_t code)>;

inline constexpr int kHookCount = 12;
inline constexpr int kUsageHook = 10;    // slot 11
inline constexpr int kStartupHook = 11;  // slot 12

inline constexpr std::uint8_t kLocalPort = 255;

// Port 0, as a drop file or /C0 may give it, is local as 255 is: no caller's line.
inline constexpr bool IsLocalPort(std::uint8_t port) { return port == 0 || port == kLocalPort; }

using Snapshot = std::array<std::uint8_t, 3840>;

struct Door {
  Door(Console& console_in, Clock& clock_in) : console(console_in), clock(clock_in) {}

  Console& console;
  Clock& clock;
  // The line behind the active port when it is 1-254; null in local mode.
  Line* line = nullptr;
  std::shared_ptr<Line> owned_line;  // keeps a line the start-up opened
  // The caller's line as the start-up's line decision named it (LineKindName), kept when
  // the line then fails to open; "local" when no remote port asked for one.
  std::string line_kind = "local";
  // The tag of the board an rlogin caller came from (also of one turned away, when the
  // start-up named it); empty for every other caller.
  std::string board_tag;

  // Terminal I/O: colours (255 = not yet set) and the emulation code, 'N' or 'A'.
  std::uint8_t current_foreground = 255;
  std::uint8_t current_background = 255;
  char emulation = 'N';
  // Plain lines (/R): the caller gets lines of text in reading order and nothing else:
  // no cursor move, clear, colour or drawing (the emulation stays 'N'). The console shows
  // the screens as ever.
  bool plain_lines = false;
  // While set (CallerMuted), output reaches the console only.
  bool caller_muted = false;

  std::uint8_t active_port = kLocalPort;

  // Hooks: slots 0-9 are F1-F10, then the usage hook and the start-up hook.
  std::array<Hook, kHookCount> hooks{};
  ErrorHook error_hook;
  std::uint16_t inactivity_counter = 0;

  DoorInfo info;
  // Set before the start-up: the caller's name comes from the drop file's alias field.
  bool alias_names = false;
  std::string title_text;         // at most 26
  std::string status_name;        // at most 23
  std::string minutes_left_text;  // at most 6

  // Time accounting.
  std::uint16_t last_seen_minute = 0;

  // Screen snapshots 1-5 (index 0-4), allocated by the start-up.
  std::unique_ptr<std::array<Snapshot, 5>> snapshots;

  // Multitasker kind: 0 none, 1 DESQview, 2 Windows, 3 OS/2, 4 IPX.
  std::uint8_t multitasker_kind = 0;

  // The texts of the door folder's language.
  Catalogue texts;

  // Lines for the sysop's side, shown once the display has closed (never on the line).
  std::vector<std::string> sysop_notes;
};

}  // namespace zb
