// The usage screen's lines and colours.
#include "door/usage_screen.hpp"

#include <string>

#include "door/console.hpp"
#include "door/time_accounting.hpp"
#include "platform/cp437.hpp"

namespace zb {
namespace {

// Paints the usage screen from top to bottom on the console it is given: a coloured title bar, a
// rule, the usage line with the program's path, then one catalogue text per entry of this table.
// The table's order is the order on screen.
const Text kSwitchLines[] = {
    Text::kUsageHeading,  Text::kUsageRunType,   Text::kUsageRunType0, Text::kUsageRunType1,      Text::kUsageRunType2,
    Text::kUsageRunType3, Text::kUsageMinutes,   Text::kUsageComPort,  Text::kUsageNoMultitasker, Text::kUsageLinePath,
    Text::kUsageUtf8,     Text::kUsageNoDisplay, Text::kUsageReader,   Text::kUsageCheck,
};

// Exactly 80 characters: it fills its row and the cursor wraps to the next.
const char* const kRule = "-    -  - ------------------------------------------------------------ -  -    -";

}  // namespace

void ShowUsageScreen(Console& console, std::string_view program_path, std::string_view title, const Catalogue& texts) {
  // The version is held in tenths: 35 would show as "3.5".
  const std::string version = std::to_string(kDoorLayerVersion / 10) + "." + std::to_string(kDoorLayerVersion % 10);
  console.SetAttribute(0x07);
  console.ClrScr();
  console.SetAttribute(0x1F);
  console.Write("Quelvon " + version + " RazoRurazu ");
  // Black specks on blue here, then blue specks on black, so the bar fades into the background.
  console.SetAttribute(0x10);
  console.Write(Cp437("░░"));
  console.SetAttribute(0x01);
  console.Write(Cp437("▒▒░░  "));
  console.SetAttribute(0x0F);
  console.Write(title);
  console.WriteLn();
  console.SetAttribute(0x07);
  // Needs no line end: the wrap has already moved to the next row, and WriteLn would leave a blank
  // one.
  console.Write(kRule);
  console.WriteLn(texts.Say(Text::kUsageLine, {program_path}));
  console.WriteLn();
  for (const Text line : kSwitchLines) console.WriteLn(texts.Say(line));
}

}  // namespace zb
