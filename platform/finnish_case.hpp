// Finnish upper-casing: a-z, ä, å, ö to their capitals; every other byte unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zb {

std::uint8_t FinnishUpper(std::uint8_t ch);
std::string FinnishUpper(std::string_view text);

}  // namespace zb
