// The league commands' work: files in the door folder, binkd's outbound and inbound.
#include "game/league_exchange.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "game/catalogue_choice.hpp"
#include "game/html_page.hpp"
#include "game/league_bulletins.hpp"
#include "game/settings.hpp"
#include "game/visit_log.hpp"
#include "platform/clock.hpp"
#include "platform/cp437.hpp"
#include "platform/files.hpp"
#include "platform/local_time.hpp"
#include "register/binkley_outbound.hpp"
#include "register/day_stamp_calendar.hpp"
#include "register/league_file.hpp"
#include "register/league_packet.hpp"
#include "register/league_table.hpp"
#include "register/register_table.hpp"

namespace zb {
namespace {

constexpr std::chrono::milliseconds kLockWait{5000};

// Holds the league lock while it lives; `why` is set when it could not be had.
class LeagueLock {
 public:
  explicit LeagueLock(std::string& why) {
    file_ = OpenFile(kLeagueLockName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0660);
    if (!file_.IsOpen()) {
      why = std::string(kLeagueLockName) + ": " + std::strerror(errno);
      return;
    }
    const auto give_up = std::chrono::steady_clock::now() + kLockWait;
    while (CurrentFiles().TryLock(file_.Get()) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        why = std::string(kLeagueLockName) + ": " + std::strerror(errno);
        return;
      }
      if (std::chrono::steady_clock::now() >= give_up) {
        why = "another league command has held " + std::string(kLeagueLockName) + " for " +
              std::to_string(kLockWait.count() / 1000) + " seconds";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

 private:
  FileDescriptor file_;
};

// The bytes of a regular file that is no link and holds at most `most` bytes; nullopt with
// the reason in `why`. Only as much memory as the file needs is taken.
std::optional<std::string> ReadBounded(const std::string& path, std::size_t most, std::string& why) {
  struct stat seen {};
  if (::lstat(path.c_str(), &seen) != 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(seen.st_mode)) {
    why = "not a regular file";
    return std::nullopt;
  }
  FileDescriptor file = OpenFile(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    why = file.IsOpen() ? "not a regular file" : std::strerror(errno);
    return std::nullopt;
  }
  if (static_cast<std::uint64_t>(st.st_size) > most) {
    why = "larger than " + std::to_string(most) + " bytes";
    return std::nullopt;
  }
  // One byte more than the file holds, so that a file grown meanwhile shows as larger.
  std::string data(static_cast<std::size_t>(st.st_size) + 1, '\0');
  const ssize_t got = ReadUpTo(file.Get(), data.data(), data.size());
  if (got < 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  if (static_cast<std::size_t>(got) > static_cast<std::size_t>(st.st_size)) {
    why = "it grew while it was read";
    return std::nullopt;
  }
  data.resize(static_cast<std::size_t>(got));
  return data;
}

struct League {
  LeagueKey key;
  LeagueSettings settings;
  LeagueTable table;
};

std::optional<LeagueSettings> ReadSettingsFile(std::string& why) {
  const auto text = ReadBounded(kLeagueFileName, kMostLeagueFileBytes, why);
  if (!text) {
    why = std::string(kLeagueFileName) + ": " + why;
    return std::nullopt;
  }
  auto settings = ParseLeagueSettings(*text, why);
  if (!settings) why = std::string(kLeagueFileName) + " " + why;
  return settings;
}

std::optional<LeagueTable> ReadTable(std::string& why) {
  struct stat st {};
  if (::lstat(kLeagueTableFileName, &st) != 0 && errno == ENOENT) return LeagueTable();
  const auto text = ReadBounded(kLeagueTableFileName, kMostLeagueTableBytes, why);
  auto table = text ? ParseLeagueTable(*text, why) : std::nullopt;
  if (!table) why = std::string(kLeagueTableFileName) + ": " + why;
  return table;
}

// The key, the settings and the table, checked against each other.
std::optional<League> ReadLeague(std::string& why) {
  struct stat st {};
  if (::lstat(kLeagueKeyFileName, &st) != 0) {
    why = std::string(kLeagueKeyFileName) + ": " + std::strerror(errno) + " (make it with zorbeln-reg league init)";
    return std::nullopt;
  }
  if ((st.st_mode & kKeyFileOpenBits) != 0) {
    why = std::string(kLeagueKeyFileName) + ": others may read the secret key; chmod 600 " + kLeagueKeyFileName;
    return std::nullopt;
  }
  const auto key_text = ReadBounded(kLeagueKeyFileName, kMostKeyFileBytes, why);
  auto key = key_text ? ParseKeyFile(*key_text, why) : std::nullopt;
  if (!key) {
    why = std::string(kLeagueKeyFileName) + ": " + why;
    return std::nullopt;
  }
  auto settings = ReadSettingsFile(why);
  if (!settings) return std::nullopt;
  const LeagueMember* self = settings->Member(key->address);
  if (self == nullptr || self->key != key->Public()) {
    why = std::string(kLeagueFileName) + ": no member line for this board (" + FtnAddressText(key->address) +
          ") with the public key of " + kLeagueKeyFileName;
    return std::nullopt;
  }
  auto table = ReadTable(why);
  if (!table) return std::nullopt;
  return League{std::move(*key), std::move(*settings), std::move(*table)};
}

std::string FolderOfHere() {
  std::error_code err;
  return std::filesystem::current_path(err).string();
}

// "zorbeln-2-250-1-1766570000.zlp": made from the packet's checked numbers only.
std::string PacketFileName(const LeaguePacket& packet) {
  return "zorbeln-" + std::to_string(packet.board.zone) + "-" + std::to_string(packet.board.net) + "-" +
         std::to_string(packet.board.node) + "-" + std::to_string(packet.serial) + ".zlp";
}

// A copy of the packet in the spool folder for `to`, attached in the outbound.
std::string SendPacket(const League& league, const std::string& bytes, const LeaguePacket& packet,
                       const FtnAddress& to) {
  const std::string spool = FolderOfHere() + "/" + kLeagueSpoolName;
  const std::string folder =
      spool + "/" + std::to_string(to.zone) + "-" + std::to_string(to.net) + "-" + std::to_string(to.node);
  for (const std::string& made : {spool, folder})
    if (::mkdir(made.c_str(), 0755) != 0 && errno != EEXIST) return made + ": " + std::strerror(errno);
  const std::string path = folder + "/" + PacketFileName(packet);
  ReplaceFileAtomically(path, bytes, Cp437(path));
  return AttachFile(league.settings.outbound, league.key.address.zone, to, path);
}

// A failed write stops the program with its I/O error; the old table stays.
void WriteTable(const LeagueTable& table) {
  ReplaceFileAtomically(kLeagueTableFileName, table.Text(), kLeagueTableFileName);
}

std::string WriteBulletinsOf(const League& league) {
  const LeagueStandings standings = StandingsOf(league.table, league.settings);
  // In the door folder's language, as its own bulletins; Finnish without settings.
  const CatalogueChoice chosen = ChooseFolderCatalogue(TryReadSettings());
  const LeagueBulletinTexts texts =
      LeagueBulletins(standings, league.settings.league, PageTimeText(LocalTimeNow()), chosen.texts);
  ReplaceFileAtomically(kLeagueAnsiBulletin, texts.ansi, kLeagueAnsiBulletin);
  ReplaceFileAtomically(kLeaguePlainBulletin, texts.plain, kLeaguePlainBulletin);
  ReplaceFileAtomically(kLeaguePage, texts.html, kLeaguePage);
  return {};
}

// The season a packet of this board carries: the hub's, once the table holds a hub packet
// of a later season than this board's own count, since the bulletins show the hub's
// season. A board that joined late, or closes its seasons after the hub, is thus listed
// in the season every board shows; its own count never follows, so its next season
// closing does not run ahead of the hub's.
std::int64_t PacketSeason(const LeagueTable& table, const std::optional<FtnAddress>& hub) {
  return std::max(table.Season(), hub ? table.NewestSeasonOf(*hub) : 0);
}

std::int32_t DayNumber(std::int32_t stamp, const DayStampCalendar& calendar) {
  const auto date = calendar.DateOf(stamp);
  return date ? date->year * 10000 + date->month * 100 + date->day : 0;
}

bool IsInboundPacketName(std::string_view name) {
  // binkd keeps a second file of the same name as "NAME.1", "NAME.2" ..., and may write
  // names in capitals (its inboundcase setting).
  const std::string lower = AsciiLower(std::string(name));
  name = lower;
  const std::size_t dot = name.rfind(".zlp");
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view after = name.substr(dot + 4);
  if (after.empty()) return true;
  return after.size() >= 2 && after[0] == '.' &&
         std::all_of(after.begin() + 1, after.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Moves a refused file into the refused folder under a name not yet taken there.
std::string MoveAside(const std::string& inbound, const std::string& name) {
  const std::string folder = inbound + "/" + kRefusedFolderName;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return folder + ": " + std::strerror(errno);
  for (int n = 0; n < 1000; ++n) {
    const std::string target = folder + "/" + name + (n == 0 ? "" : "." + std::to_string(n));
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) continue;
    if (::rename((inbound + "/" + name).c_str(), target.c_str()) != 0) return std::strerror(errno);
    return {};
  }
  return "no free name in " + folder;
}

void LogRefusal(std::time_t now, const std::string& shown, const std::string& why) {
  const std::string line = "time=" + Iso8601(LocalTimeAt(now)) + " event=league_refused file=" + LogfmtQuoted(shown) +
                           " why=" + LogfmtQuoted(why) + "\n";
  [[maybe_unused]] const std::string warning = AppendVisitLog(VisitLogTarget(std::getenv(kVisitLogVariable)), line);
}

}  // namespace

std::string InitLeague(std::string_view address_text, std::string_view utf8_name, std::string& public_line) {
  const auto address = ParseFtnAddress(address_text);
  if (!address) return "\"" + PrintableAsciiOrQuestionMarks(address_text) + "\" is no zone:net/node address";
  if (!IsBoardName(utf8_name)) return "the board name must be 1-40 characters, none a control character";
  std::string why;
  LeagueLock lock(why);
  if (!why.empty()) return why;
  LeagueKey key;
  key.address = *address;
  key.name = std::string(utf8_name);
  PublicKey public_key{};
  MakeKeyPair(public_key, key.secret);
  const std::string text = KeyFileText(key);
  // Made with its mode, so the secret never stands in a file others may read.
  FileDescriptor file = OpenFile(kLeagueKeyFileName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (!file.IsOpen() && errno == EEXIST)
    return std::string(kLeagueKeyFileName) + " exists: this board has its league key already";
  if (!file.IsOpen()) return std::string(kLeagueKeyFileName) + ": " + std::strerror(errno);
  const bool written = CurrentFiles().SetMode(file.Get(), 0600) == 0 &&
                       WriteAll(file.Get(), text.data(), text.size()) && CurrentFiles().Sync(file.Get()) == 0;
  const int err = errno;
  if (!file.Close() || !written) {
    CurrentFiles().Remove(kLeagueKeyFileName);
    return std::string(kLeagueKeyFileName) + ": " + std::strerror(err);
  }
  public_line = PublicLine(LeagueMember{key.address, key.Public(), key.name});
  struct stat st {};
  if (::lstat(kLeagueFileName, &st) != 0 && errno == ENOENT) {
    const std::string league =
        "# The league: see zorbeln-reg(1). Put the league's name, the hub's address and\n"
        "# binkd's folders here, and one member line per board (the hub's and this board's\n"
        "# among them), as the hub's sysop sends them.\n"
        "# league NAME OF THE LEAGUE\n"
        "# hub ZONE:NET/NODE\n"
        "# outbound /var/spool/ftn/outb\n"
        "# inbound /var/spool/ftn/inb\n"
        "member " +
        public_line + "\n";
    ReplaceFileAtomically(kLeagueFileName, league, kLeagueFileName);
  }
  return {};
}

std::string ExportLeague(const PlayerRegister& players, std::time_t now, std::string& report) {
  std::string why;
  LeagueLock lock(why);
  if (!why.empty()) return why;
  auto league = ReadLeague(why);
  if (!league) return why;
  const DayStampCalendar calendar(SystemClock().Today());
  LeaguePacket packet;
  packet.league = league->settings.league;
  packet.board = league->key.address;
  packet.season = PacketSeason(league->table, league->settings.hub);
  packet.serial = std::max<std::int64_t>(league->table.LastSerial(packet.board) + 1, now);
  packet.made = now;
  for (const PlayerRow& row : PlayersByScore(players)) {
    // The best as many as a packet carries.
    if (packet.players.size() == kMostPlayers || row.score <= 0) break;
    std::string name = ControlBytesAsQuestionMarks(row.name);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!IsPacketName(name)) continue;
    packet.players.push_back({name, row.score, row.games, DayNumber(row.stamp, calendar)});
  }
  std::string bytes = MakePacket(packet, league->key.secret, why);
  if (bytes.empty()) return "the packet: " + why;
  league->table.Put(bytes, packet);
  WriteTable(league->table);
  std::vector<FtnAddress> recipients;
  if (league->key.address == *league->settings.hub) {
    for (const LeagueMember& member : league->settings.members)
      if (member.address != league->key.address) recipients.push_back(member.address);
  } else {
    recipients.push_back(*league->settings.hub);
  }
  for (const FtnAddress& to : recipients) {
    why = SendPacket(*league, bytes, packet, to);
    if (!why.empty()) return why;
    report += "season " + std::to_string(packet.season) + " serial " + std::to_string(packet.serial) + ", " +
              std::to_string(packet.players.size()) + (packet.players.size() == 1 ? " player" : " players") + ", for " +
              FtnAddressText(to) + "\n";
  }
  const std::int64_t hubs = league->table.NewestSeasonOf(*league->settings.hub);
  if (hubs > 0 && packet.season > hubs)
    report += "the bulletins show the hub's season " + std::to_string(hubs) + ": this board's season " +
              std::to_string(packet.season) + " is listed once the hub's season reaches it\n";
  return WriteBulletinsOf(*league);
}

std::string ImportLeague(std::time_t now, LeagueImport& result) {
  std::string why;
  LeagueLock lock(why);
  if (!why.empty()) return why;
  auto league = ReadLeague(why);
  if (!league) return why;
  const std::string& inbound = league->settings.inbound;
  // A packet left in the inbound is read again at every import, and the hub would pass it
  // on again each time: without the right to remove files there, nothing is read.
  if (::access(inbound.c_str(), W_OK | X_OK) != 0)
    return inbound + ": " + std::strerror(errno) +
           " for this user; the league commands move and remove the packets in binkd's inbound";
  const auto names = CurrentFiles().ListFolder(inbound);
  if (!names) return inbound + ": " + std::strerror(errno);
  std::vector<std::string> packets;
  for (const std::string& name : *names)
    if (IsInboundPacketName(name)) packets.push_back(name);
  std::sort(packets.begin(), packets.end());

  const bool at_hub = league->key.address == *league->settings.hub;
  struct Taken {
    std::string name;  // in the inbound
    std::string bytes;
    LeaguePacket packet;
  };
  // What the table holds now: taken in this run, or held before. At the hub the packets
  // held before are passed on again: their file is still here only when passing it on
  // failed last time (or the run was stopped), and a member takes a packet it holds twice
  // without a word.
  std::vector<Taken> taken;
  bool changed = false;
  for (const std::string& name : packets) {
    const std::string shown = PrintableAsciiOrQuestionMarks(name);
    std::string refusal;
    const auto bytes = ReadBounded(inbound + "/" + name, kMostPacketBytes, refusal);
    std::optional<ParsedPacket> parsed;
    if (bytes) parsed = ParsePacket(*bytes, refusal);
    const LeagueMember* member = nullptr;
    if (parsed) {
      const LeaguePacket& p = parsed->packet;
      member = league->settings.Member(p.board);
      const LeagueEntry* held = league->table.Find(p.board, p.season);
      if (p.league != league->settings.league) {
        refusal = "a packet of another league";
      } else if (member == nullptr) {
        refusal = "board " + FtnAddressText(p.board) + " is no member of the league";
      } else if (!VerifyPacket(*parsed, member->key)) {
        refusal = "not signed by the key of board " + FtnAddressText(p.board);
      } else if (held != nullptr && held->bytes == *bytes) {
        ++result.already_held;
        taken.push_back({name, *bytes, p});
        continue;
      } else if (p.serial <= league->table.LastSerial(p.board)) {
        refusal = "serial " + std::to_string(p.serial) + " of board " + FtnAddressText(p.board) +
                  " is not newer than " + std::to_string(league->table.LastSerial(p.board));
      }
    }
    if (!refusal.empty()) {
      const std::string moved = MoveAside(inbound, name);
      result.refused.push_back(shown + ": " + refusal + (moved.empty() ? "" : " (not moved aside: " + moved + ")"));
      LogRefusal(now, shown, refusal);
      continue;
    }
    league->table.Put(*bytes, parsed->packet);
    taken.push_back({name, *bytes, parsed->packet});
    changed = true;
    ++result.accepted;
  }
  if (changed) WriteTable(league->table);
  // The hub passes each on as it came: no hub can change what a member signed. A packet
  // that could not be passed on to every member stays in the inbound for the next run.
  std::string unsent;
  std::string kept;
  for (const Taken& one : taken) {
    bool sent = true;
    for (const LeagueMember& member : league->settings.members) {
      if (!at_hub || member.address == one.packet.board || member.address == league->key.address) continue;
      why = SendPacket(*league, one.bytes, one.packet, member.address);
      if (!why.empty()) {
        if (unsent.empty())
          unsent = "not passed on, kept for the next import: " + PrintableAsciiOrQuestionMarks(one.name) + ": " + why;
        sent = false;
        continue;
      }
      result.relayed.push_back(FtnAddressText(one.packet.board) + " " + std::to_string(one.packet.serial) + " to " +
                               FtnAddressText(member.address));
    }
    if (sent && CurrentFiles().Remove(inbound + "/" + one.name) != 0 && kept.empty())
      kept = "not removed from " + inbound + ": " + PrintableAsciiOrQuestionMarks(one.name) + ": " +
             std::strerror(errno) + (at_hub ? " (the next import passes it on again)" : "");
  }
  why = WriteBulletinsOf(*league);
  if (!unsent.empty()) return unsent;
  return kept.empty() ? why : kept;
}

std::string StartLeagueSeason(bool& in_league, std::int64_t& season) {
  struct stat st {};
  in_league = ::lstat(kLeagueKeyFileName, &st) == 0;
  if (!in_league) return {};
  std::string why;
  LeagueLock lock(why);
  if (!why.empty()) return why;
  auto table = ReadTable(why);
  if (!table) return why;
  table->StartNextSeason();
  WriteTable(*table);
  std::string unused;
  const auto settings = ReadSettingsFile(unused);
  season = PacketSeason(*table, settings ? settings->hub : std::nullopt);
  return {};
}

std::string WriteLeagueBulletins() {
  std::string why;
  auto league = ReadLeague(why);
  if (!league) return why;
  return WriteBulletinsOf(*league);
}

}  // namespace zb
