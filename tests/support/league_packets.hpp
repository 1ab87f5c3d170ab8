// League packets for tests that need a table's worth of them: signed with one key made
// once for the test program, and put in a table as an import would.
#pragma once

#include "register/league_packet.hpp"
#include "register/league_table.hpp"

namespace zb::test {

const SecretKey& TestLeagueSecret();

// `packet` signed with TestLeagueSecret() and put in `table`.
void PutSigned(LeagueTable& table, const LeaguePacket& packet);

}  // namespace zb::test
