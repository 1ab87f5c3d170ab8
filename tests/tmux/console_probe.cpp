// Test-only program for the terminal tests: shows coloured code-page-437 text through the
// console on the sysop's-terminal backend, then shows the code of each key it reads
// ("key N: 0:59" for an extended key). 'q' ends it with "bye" and exit code 0; Ctrl-C
// ends it as Ctrl-Break does.
#include <poll.h>

#include <cstdio>
#include <string>

#include "door/console.hpp"
#include "platform/clock.hpp"
#include "platform/cp437.hpp"
#include "platform/program_exit.hpp"
#include "platform/signals.hpp"
#include "platform/terminal_display.hpp"

namespace {

void ShowScreen(zb::Console& console) {
  for (int column = 1; column <= 80; ++column) console.PutCell(column, 25, ' ', 0x70);
  const std::string status = "status line on row 25";
  for (std::size_t i = 0; i < status.size(); ++i) {
    console.PutCell(static_cast<int>(i) + 1, 25, static_cast<std::uint8_t>(status[i]), 0x70);
  }
  console.Window(1, 1, 80, 24);
  console.SetAttribute(0x1E);  // yellow on blue
  console.Write(zb::Cp437("Äänestä ░▒▓█ ╔═╗ ☺"));
  console.SetAttribute(0x07);
  console.GotoXY(1, 2);
  console.TextColor(12);
  console.Write("light red");
  console.TextColor(7);
  console.Write(" ");
  console.SetAttribute(0x4F);  // white on red
  console.Write("white on red");
  console.SetAttribute(0x07);
  console.Write(" ");
  console.TextColor(8);
  console.Write("dark grey");
  console.SetAttribute(0x07);
  console.PutCell(20, 1, 0, 0x07);  // byte 00 shows as a blank
  console.PutCell(21, 1, '|', 0x07);
  console.GotoXY(1, 4);
  std::string digits;
  for (int i = 0; i < 8; ++i) digits += "1234567890";
  console.Write(digits);
  console.GotoXY(1, 3);
  console.Write("ready");
}

// The next key; the probe ends itself once its terminal has gone (tmux kill-server).
std::uint8_t NextKey(zb::Console& console) {
  while (!console.KeyPressed()) {
    if (zb::HangupReceived()) zb::StopProgram(0);
    console.Flush();
    ::poll(nullptr, 0, 10);
  }
  return console.ReadKey();
}

void ShowKeys(zb::Console& console) {
  for (int count = 1;; ++count) {
    std::uint8_t key = NextKey(console);
    std::string text = "key ";
    text += std::to_string(count);
    text += ": ";
    text += std::to_string(key);
    if (key == 0) {
      text += ':';
      text += std::to_string(NextKey(console));
    }
    if (key == 'q') {
      console.GotoXY(1, 3);
      console.WriteLn("bye                         ");
      return;
    }
    console.GotoXY(1, 3);
    console.Write(text + std::string(30 - text.size(), ' '));
    console.GotoXY(static_cast<int>(text.size()) + 2, 3);
  }
}

}  // namespace

int main() {
  zb::InstallSignalHandlers();
  auto backend = zb::MakeTerminalBackend();
  if (!backend) {
    std::fprintf(stderr, "console_probe: no terminal\n");
    return 2;
  }
  zb::SystemClock clock;
  zb::Console console(*backend, clock);
  int code = 0;
  try {
    ShowScreen(console);
    ShowKeys(console);
  } catch (const zb::ProgramExit& stop) {
    code = stop.code;
  }
  console.Flush();
  backend->Close();
  return code;
}
