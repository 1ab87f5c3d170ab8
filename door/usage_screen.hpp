// The usage screen: the door layer's name and version, the program's title and the
// switches, on the local console only.
#pragma once

#include <string_view>

#include "door/catalogue.hpp"

namespace zb {

class Console;

// program_path and title are CP437 text.
void ShowUsageScreen(Console& console, std::string_view program_path, std::string_view title,
                     const Catalogue& texts = BuiltInTexts());

}  // namespace zb
