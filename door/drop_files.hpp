// The drop files a BBS hands the caller's facts over in: DOOR.SYS (the first 31 lines),
// DOOR32.SYS (a DOOR.SYS whose first line is a single character: 11 lines) and
// DORINFOx.DEF (12 lines); of the longer DOOR.SYS also line 36, the alias.
//
// Lines end at CR LF, CR or a lone LF (BBS software on Linux writes LF); Ctrl-Z ends the
// file; reading past the end gives empty lines. Names are found case-insensitively.
//
// Cases the line rules leave open, decided here:
// - An empty yes/no line reads as no (it carries no answer), and an empty
//   first-character line as the zero byte (the "nothing" of such a field).
// - A DOOR.SYS first line of one character is read as DOOR32.SYS; an empty first line
//   gives COM port 0 (local).
// - A DORINFOx.DEF line 5 without a space is read as a whole as the baud rate
//   ("38400" gives 38400).
//
// Lines are read as text is read: a line over 255 characters is cut to 255, missing lines
// read as empty, and a name of spaces is the empty name; each such reading leaves a
// warning for the sysop. A file is refused (the problem text tells the sysop why) only
// when reading on would do harm: it is not a regular file (a device or a FIFO, which
// could feed or hold the program without end), or a DOOR32.SYS comm type is not 0, 1 or
// 2 (the caller's whereabouts would be a guess).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/door_info.hpp"

namespace zb {

// What a drop file gives: the record and two of its status texts.
struct DropFileFacts {
  DoorInfo info;                      // holds the defaults before a read
  std::string status_name;            // at most 23
  std::string minutes_left_text;      // at most 6
  std::string problem;                // empty when the file was usable
  std::vector<std::string> warnings;  // what was made of odd lines, for the sysop
};

// True if the name is not empty and names a file (not a folder) that can be opened for
// reading; a regular file is opened and closed at once, anything else (a device, a FIFO)
// is only looked at.
bool FileExists(std::string_view cp437_name);

// Parse the bytes of a file into facts.info (which holds the defaults) and the status
// texts; facts.problem says why the file is unusable.
void ParseDoorSys(std::string_view data, DropFileFacts& facts);
void ParseDorinfo(std::string_view data, DropFileFacts& facts);

// Read the named file (accepted by FileExists before): only a regular file, and only the
// lines the formats use, each bounded. A failed read stops the program with its I/O error.
void ReadDoorSys(std::string_view cp437_name, DropFileFacts& facts);
void ReadDorinfo(std::string_view cp437_name, DropFileFacts& facts);

// The caller plays under the drop file's alias field instead of its name field: the
// user name and the status name become the alias. A file without one keeps its name, and
// the sysop is told.
void UseAliasAsName(DropFileFacts& facts);

// True when the bytes are a DOOR32.SYS: the first line is a single character.
bool IsDoor32(std::string_view data);

}  // namespace zb
