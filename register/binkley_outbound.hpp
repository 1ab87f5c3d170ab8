// File attaches in a BinkleyTerm-style outbound, as binkd reads it (FTS-5005):
//
//   OUTBOUND/NNNNnnnn.flo     net and node in four hex digits each, for the board's own
//                             zone; another zone's in OUTBOUND.zzz (three hex digits)
//   a line "^/path/file"      send the file, then delete it
//   OUTBOUND/NNNNnnnn.bsy     the node is busy: whoever made it is working on the node's
//                             files; made with O_EXCL and removed when done
#pragma once

#include <chrono>
#include <string>

#include "register/league_packet.hpp"

namespace zb {

inline constexpr std::chrono::milliseconds kBusyWait{5000};

// The folder of `to`'s files when `outbound` serves `own_zone`.
std::string OutboundFolderFor(const std::string& outbound, std::uint16_t own_zone, const FtnAddress& to);

// "00fa0001" for net 250, node 1.
std::string NodeFileStem(const FtnAddress& address);

// Adds "^FILE" to `to`'s normal-flavour .flo under its busy flag, so the next session with
// that node sends FILE (an absolute path without control bytes) and deletes it. Waits at
// most `wait` for a busy flag someone else holds. An empty text when done, else why not.
std::string AttachFile(const std::string& outbound, std::uint16_t own_zone, const FtnAddress& to,
                       const std::string& file, std::chrono::milliseconds wait = kBusyWait);

}  // namespace zb
