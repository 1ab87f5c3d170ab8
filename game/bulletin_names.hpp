// The file names of the two best-players bulletins, read from the settings file
// zorbeln.cfg: line 4 names the ANSI bulletin, line 6 the plain one.
#pragma once

#include <string>

namespace zb {

inline constexpr const char* kSettingsFileName = "zorbeln.cfg";

struct BulletinNames {
  std::string ansi;   // CP437; empty: the bulletin goes to the local console
  std::string plain;  // the same
};

// Reads the settings file afresh (found case-insensitively); a missing or unreadable
// file stops the program with its I/O error.
BulletinNames ReadBulletinNames();

}  // namespace zb
