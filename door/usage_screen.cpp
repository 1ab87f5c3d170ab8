// The usage screen's lines and colours.
#include "door/usage_screen.hpp"

#include <string>

#include "door/console.hpp"
#include "door/time_accounting.hpp"
#include "platform/cp437.hpp"

namespace zb {
namespace {

const char* const kSwitchLines[] = {
    "[Parametri] [Tarkoitus]",
    "/Dxx        Ajotyyppi",
    "  |-------> 0 PAIKALLINEN. /T vapaaehtoinen. Loput param.t=käyttäjänimi.",
    "  |-------> 1 KOMENTORIVI. Tarvitsee /T:n ja /C:n. Loput param.t=käyttäjänimi.",
    "  |-------> 2 DOOR.SYS. Parametriksi tiedoston nimi hakupolun kanssa.",
    "  ■-------> 3 DORINFOx.DEF. Parametriksi tiedoston nimi hakupolun kanssa.",
    "/Txxxx      Aikaa jäljellä (myös pakotus).",
    "/Cxx        COM-portin numero (myös pakotus).",
    "/M          Jätä moniajo huomiotta. ",
    "/Pxxxx      COM-portin reitti: stdio, fd:N, telnet:N, tcp:HOST:PORTTI, laite.",
    "/U, /U0     Soittajan pääte puhuu UTF-8:aa (/U) tai koodisivua 437 (/U0).",
    "/Q          Ei SysOpin näyttöä, vaikka pääte olisi (BBS:n pistoketila).",
    "--check     Tarkista ovikansio. --help: ohje, --version: versio.",
};

// Exactly 80 characters: it fills its row and the cursor wraps to the next.
const char* const kRule = "-    -  - ------------------------------------------------------------ -  -    -";

}  // namespace

void ShowUsageScreen(Console& console, std::string_view program_path, std::string_view title) {
  const std::string version = std::to_string(kDoorLayerVersion / 10) + "." + std::to_string(kDoorLayerVersion % 10);
  console.SetAttribute(0x07);
  console.ClrScr();
  console.SetAttribute(0x1F);
  console.Write("Quelvon " + version + " RazoRurazu ");
  console.SetAttribute(0x10);
  console.Write(Cp437("░░"));
  console.SetAttribute(0x01);
  console.Write(Cp437("▒▒░░  "));
  console.SetAttribute(0x0F);
  console.Write(title);
  console.WriteLn();
  console.SetAttribute(0x07);
  console.Write(kRule);
  console.WriteLn(Cp437("Käyttö: ") + std::string(program_path) + " /Dxx [muut parametrit]");
  console.WriteLn();
  for (const char* line : kSwitchLines) console.WriteLn(Cp437(line));
}

}  // namespace zb
