// The league's costs: a member's import of 200 boards' packets of 100 players each (read,
// checked, signatures verified, the table written once, the bulletins rewritten), the size
// of a 100-player packet with the longest names, and an export from a full register
// (1600 players: the best 100 signed, the table and the bulletins written, the outbound
// attach made).
//
//   league_bench [benchmark flags]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/league_exchange.hpp"
#include "register/league_file.hpp"
#include "register/league_packet.hpp"
#include "register/league_table.hpp"

namespace {

namespace fs = std::filesystem;

// Also the count an import must accept. The hub comes on top of it, so the league file gets
// kBoards + 1 generated member lines besides the folder's own.
constexpr int kBoards = 200;
constexpr int kPlayers = 100;

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A door folder that is member 1:1/2 of a league with the hub 1:1/1 and boards 1:2/1 to
// 1:2/200, whose keys it holds to sign their packets.
class LeagueFolder {
 public:
  // Makes the folder the process's working directory, since the later reads and writes use
  // relative names. An early return leaves ok_ false, and the destructor undoes whatever was done
  // up to then.
  LeagueFolder() {
    char pattern[] = "/tmp/zb_league_bench_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    path_ = pattern;
    old_ = fs::current_path();
    fs::current_path(path_);
    fs::create_directory("outb");
    fs::create_directory("inb");
    ::setenv("ZORBELIN_LOG", "", 1);
    std::string public_line;
    if (!zb::InitLeague("1:1/2", "Mittari", public_line).empty()) return;
    std::string text = "hub 1:1/1\nmember " + public_line + "\noutbound " + (path_ / "outb").string() + "\ninbound " +
                       (path_ / "inb").string() + "\n";
    // n = 0 is the hub, 1:1/1: it gets a member line but stays out of boards_, which ends up with
    // 1:2/1 to 1:2/200 only.
    for (int n = 0; n <= kBoards; ++n) {
      zb::LeagueKey key;
      key.address = n == 0 ? zb::FtnAddress{1, 1, 1} : zb::FtnAddress{1, 2, static_cast<std::uint16_t>(n)};
      key.name = "Purkki " + std::to_string(n);
      zb::PublicKey unused{};
      zb::MakeKeyPair(unused, key.secret);
      text += "member " + zb::PublicLine({key.address, key.Public(), key.name}) + "\n";
      if (n > 0) boards_.push_back(key);
    }
    Write(zb::kLeagueFileName, text);
    ok_ = true;
  }
  // Steps back to the old folder before removing this one. The error_code overloads keep a failed
  // cleanup from throwing out of the destructor.
  ~LeagueFolder() {
    std::error_code ec;
    if (!old_.empty()) fs::current_path(old_, ec);
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // A copy's destructor would remove the folder while the other object still uses it.
  LeagueFolder(const LeagueFolder&) = delete;
  LeagueFolder& operator=(const LeagueFolder&) = delete;

  bool Ok() const { return ok_; }
  const std::vector<zb::LeagueKey>& Boards() const { return boards_; }

 private:
  fs::path path_;
  fs::path old_;
  std::vector<zb::LeagueKey> boards_;
  bool ok_ = false;
};

// The serial doubles as the packet's time of making.
zb::LeaguePacket FullPacket(const zb::FtnAddress& board, std::int64_t serial) {
  zb::LeaguePacket p;
  p.league = zb::kDefaultLeagueName;
  p.board = board;
  p.serial = serial;
  p.made = serial;
  for (int i = 0; i < kPlayers; ++i) {
    std::string name = "PELAAJA " + std::to_string(i) + " ";
    // Pads each name to the full length with the byte 8E hex; the number in front keeps the names
    // distinct.
    name.resize(zb::kMostPlayerNameBytes, static_cast<char>(0x8E));
    p.players.push_back({name, 1000000 + i, 255, 20261224});
  }
  return p;
}

void BM_Import200Boards(benchmark::State& state) {
  LeagueFolder folder;
  if (!folder.Ok()) {
    state.SkipWithError("no league folder");
    return;
  }
  std::vector<std::string> packets;
  // Signing is done here, before the timed loop, so only the import is measured.
  for (const zb::LeagueKey& board : folder.Boards()) {
    std::string why;
    packets.push_back(zb::MakePacket(FullPacket(board.address, 1000), board.secret, why));
  }
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass starts alike, with no table and all 200 packets in inb, and this setup is kept off
    // the clock. On a first pass without a table, remove just returns false.
    fs::remove(zb::kLeagueTableFileName);
    for (std::size_t i = 0; i < packets.size(); ++i) Write("inb/p" + std::to_string(i) + ".zlp", packets[i]);
    state.ResumeTiming();
    zb::LeagueImport result;
    const std::string why = zb::ImportLeague(2000, result);
    // An empty error text is not enough: a packet left out would make the work smaller, so the
    // count must match too.
    if (!why.empty() || result.accepted != kBoards) state.SkipWithError(why.empty() ? "not all accepted" : why.c_str());
  }
  state.counters["packets"] = kBoards;
}
BENCHMARK(BM_Import200Boards)->Unit(benchmark::kMillisecond);

void BM_PacketOf100Players(benchmark::State& state) {
  zb::PublicKey public_key{};
  zb::SecretKey secret{};
  zb::MakeKeyPair(public_key, secret);
  std::string bytes;
  for (auto _ : state) {
    std::string why;
    // 65535 is the largest 16-bit address part, and 2^53 serves as both serial and time. Building
    // the packet is timed along with signing it.
    bytes = zb::MakePacket(FullPacket({65535, 65535, 65535}, 9007199254740992), secret, why);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_PacketOf100Players)->Unit(benchmark::kMicrosecond);

void BM_ExportFullRegister(benchmark::State& state) {
  LeagueFolder folder;
  if (!folder.Ok()) {
    state.SkipWithError("no league folder");
    return;
  }
  auto players = std::make_unique<zb::PlayerRegister>();
  players->Clear();
  for (int slot = 1; slot <= zb::kRecordCount; ++slot) {
    players->Add(slot, "PELAAJA NUMERO " + std::to_string(slot));
    // Scatters the scores over the slots: slot 714 gets 4998, slot 715 gets 5. As 7 and 5000 share
    // no factor, 1600 slots give 1600 different scores, so the best 100 have no ties.
    players->SetScore(slot, slot * 7 % 5000);
  }
  std::int64_t now = 1766570000;
  for (auto _ : state) {
    std::string report;
    // The time moves on by one per export, so no two exports carry the same one.
    const std::string why = zb::ExportLeague(*players, ++now, report);
    if (!why.empty()) state.SkipWithError(why.c_str());
  }
}
BENCHMARK(BM_ExportFullRegister)->Unit(benchmark::kMillisecond);

}  // namespace
