// The command-line operations of the door start-up: switches ("-" or "/", a letter, then
// the value) and plain words, over the program's arguments numbered from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zb {

using Arguments = std::vector<std::string>;  // argument 1 is element 0

// /Q: no sysop display, even where the door has a terminal (read by the program's set-up).
inline constexpr char kQuietSwitch = 'Q';
// /R: the caller hears the game in plain lines of text (a screen reader's caller).
inline constexpr char kPlainLinesSwitch = 'R';

// True when the argument is a switch: it begins with "-" or "/". An absolute path into
// an existing folder ("/srv/bbs/node1/door.sys") is a plain word, since a BBS on this
// platform hands over drop files by such paths.
bool IsSwitch(std::string_view arg);

// Position (1 and up) of the leftmost switch with the letter; 0 when there is none.
// A-Z match their lower-case forms, every other character only itself; a switch
// character alone has no letter and matches nothing.
int SwitchIndex(const Arguments& args, char letter);
bool SwitchPresent(const Arguments& args, char letter);

// The switch's value as text: the argument from its third character on; empty when absent.
std::string SwitchText(const Arguments& args, char letter);

// The value converted as a whole (number forms of TextToLong); 0 when absent, empty or
// not a whole number.
std::int32_t SwitchValue(const Arguments& args, char letter);

// An argument as CP437 text: the host hands arguments over in UTF-8; bytes that are not
// UTF-8 are taken as CP437 already.
std::string ArgumentText(std::string_view arg);

int NonSwitchCount(const Arguments& args);
// The n-th plain word (1 and up); empty when there is no such word.
std::string NonSwitchParam(const Arguments& args, int n);

}  // namespace zb
