// The best-players bulletins: ranks the register by score, lists the ten best on both
// screens and rewrites the ANSI and the plain bulletin file.
#include "game/bulletins.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/console.hpp"
#include "door/door.hpp"
#include "door/terminal_io.hpp"
#include "game/best_players.hpp"
#include "game/best_players_lines.hpp"
#include "game/best_players_page.hpp"
#include "game/bulletin_colours.hpp"
#include "game/catalogue_choice.hpp"
#include "game/html_page.hpp"
#include "game/notice_line.hpp"
#include "game/own_files.hpp"
#include "game/settings.hpp"
#include "game/visit_state.hpp"
#include "platform/cp437.hpp"
#include "platform/files.hpp"
#include "platform/finnish_case.hpp"
#include "platform/local_time.hpp"

namespace zb {
namespace {

constexpr std::string_view kNoHeroesIndent = "       ";

// One bulletin. A named one is built in memory and put in place whole when closed, so a
// caller of the BBS never reads half a list; an unnamed one goes to the local console
// as it is written, and nowhere when there is no door (the register tool).
class Bulletin {
 public:
  Bulletin(Door* door, std::string name) : door_(door), name_(std::move(name)) {}

  void Line(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    if (!name_.empty()) {
      content_ += line;
    } else if (door_ != nullptr) {
      door_->console.Write(line);
    }
  }

  void Close() {
    if (!name_.empty()) ReplaceFileAtomically(ResolveFileName(name_), content_, name_);
  }

 private:
  Door* door_;
  std::string name_;
  std::string content_;
};

// The screen side of the list: the door's terminal, or nothing for the register tool.
struct Screen {
  Door* door;
  void Color(std::uint8_t fg) const {
    if (door != nullptr) Fcolor(*door, fg, 0);
  }
  void Write(std::string_view text) const {
    if (door != nullptr) Fwrite(*door, text);
  }
  void Writeln(std::string_view text) const {
    if (door != nullptr) Fwriteln(*door, text);
  }
  void Glyphs(std::string_view cp437) const {
    if (door != nullptr) FwriteGlyphs(*door, cp437);
  }
};

struct Output {
  const Catalogue& texts;
  Screen screen;
  Bulletin ansi;
  Bulletin plain;
};

void WriteHeadings(Output& out, const std::string& rule) {
  const std::string best = out.texts.Say(Text::kBest);
  const std::string players = out.texts.Say(Text::kPlayers);
  out.screen.Color(15);
  out.screen.Write("    " + best + " ");
  out.screen.Color(13);
  out.screen.Writeln(players);
  out.screen.Color(4);
  out.screen.Writeln(rule);

  const std::string title = std::string("Zorbelin ") + kVersionText + "  " + out.texts.Say(Text::kNoticeLine);
  out.plain.Line(title);
  out.plain.Line("");
  out.plain.Line("    " + best + " " + players);
  out.plain.Line(rule);

  out.ansi.Line(AnsiTitleLine(title));
  out.ansi.Line("");
  out.ansi.Line(Sgr("1") + Sgr("37") + "    " + best + Sgr("35") + " " + players);
  out.ansi.Line(AnsiRuleLine(rule));
}

// Names come from the BBS: their control bytes reach neither the caller nor a bulletin.
void WriteEntry(Output& out, int rank, const std::string& stored_name, std::int32_t score) {
  const std::string indent(9, ' ');
  const std::string name = FinnishUpper(stored_name);
  const std::size_t fill = stored_name.size() < kBestNameColumns ? kBestNameColumns - stored_name.size() : 0;
  const std::string number = std::to_string(score);
  const bool first = rank == 1;

  out.screen.Color(first ? 7 : 2);
  out.screen.Write(indent);
  out.screen.Glyphs(name);
  for (std::size_t i = 0; i < fill; ++i) out.screen.Write(" ");
  out.screen.Color(first ? 15 : 10);
  out.screen.Writeln(number);

  const std::string padded = indent + ControlBytesAsQuestionMarks(name) + std::string(fill, ' ');
  out.plain.Line(padded + number);
  out.ansi.Line(AnsiEntryLine(first, padded, number));
}

// Lists the best ten; returns the selection (which slots were picked).
BestPlayers SelectAndList(Output& out, const PlayerRegister& players) {
  BestPlayers best = SelectBestPlayers(players, kBestPlayersListed);
  int rank = 0;
  for (const int slot : best.listed) WriteEntry(out, ++rank, players.Name(slot), players.Score(slot));
  return best;
}

// "best.ans" with "2026-12-24" is "best-2026-12-24.ans"; the folder stays.
std::string Dated(const std::string& name, std::string_view date) {
  if (name.empty() || date.empty()) return name;
  const auto slash = name.find_last_of('/');
  const auto dot = name.find_last_of('.');
  const bool has_extension = dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  const std::size_t at = has_extension ? dot : name.size();
  return name.substr(0, at) + "-" + std::string(date) + name.substr(at);
}

// The list on the screen (when there is a door) and in both bulletins; `caller` 0 when
// no caller is on the line. Returns the bulletins' names as written.
std::vector<std::string> WriteBulletins(Door* door, const PlayerRegister& players, int caller,
                                        std::string_view date = {}) {
  Settings settings = ReadSettings();
  StopIfABulletinIsAnOwnFile(settings);
  settings.ansi_bulletin = Dated(settings.ansi_bulletin, date);
  settings.plain_bulletin = Dated(settings.plain_bulletin, date);
  settings.html_page = Dated(settings.html_page, date);
  StopIfABulletinIsAnOwnFile(settings);
  std::vector<std::string> written;
  for (const std::string* name : {&settings.ansi_bulletin, &settings.plain_bulletin, &settings.html_page})
    if (!name->empty()) written.push_back(*name);
  const std::string page_name = settings.html_page;
  const std::string page_bbs_name = settings.page_bbs_name;
  // Without a door (the register tool) the door folder's catalogue is read here.
  const CatalogueChoice chosen = door != nullptr ? CatalogueChoice{} : ChooseCatalogue(settings.catalogue);
  Output out{door != nullptr ? door->texts : chosen.texts, Screen{door},
             Bulletin(door, std::move(settings.ansi_bulletin)), Bulletin(door, std::move(settings.plain_bulletin))};
  const Screen& screen = out.screen;
  const std::string rule = BestPlayersRule();

  WriteHeadings(out, rule);
  const BestPlayers best = SelectAndList(out, players);
  const auto& picked = best.picked;
  const int listed = static_cast<int>(best.listed.size());

  if (listed == 0) {
    const std::string no_heroes = std::string(kNoHeroesIndent) + out.texts.Say(Text::kNoHeroes);
    screen.Color(12);
    screen.Writeln(no_heroes);
    out.plain.Line(no_heroes);
    out.ansi.Line(AnsiNoHeroesLine(no_heroes));
  }
  if (caller >= 1 && caller <= kRecordCount && !picked[caller]) {
    screen.Color(5);
    screen.Write("(");
    screen.Glyphs(players.Name(caller));
    std::string score = " ";
    score += std::to_string(players.Score(caller));
    score += ')';
    screen.Writeln(score);
  }
  screen.Color(4);
  screen.Writeln(rule);
  screen.Writeln("");
  out.plain.Line(rule);
  out.plain.Line("");
  out.ansi.Line(AnsiRuleLine(rule));
  out.ansi.Line(Sgr("0"));

  out.ansi.Close();
  out.plain.Close();
  if (!page_name.empty()) {
    ReplaceFileAtomically(ResolveFileName(page_name),
                          BestPlayersPage(players, kBestPlayersListed, PageTimeText(LocalTimeNow()),
                                          Utf8FromCp437(page_bbs_name), out.texts),
                          page_name);
  }
  return written;
}

}  // namespace

void WriteBestPlayersBulletins(Door& door, const VisitState& visit) {
  {
    // Under plain lines the caller hears the list as numbered lines instead of its screen.
    const CallerMuted console_only(door, door.plain_lines);
    WriteBulletins(&door, visit.players, visit.caller);
  }
  if (door.plain_lines) SayBestPlayers(door, visit.players, visit.caller);
}

std::vector<std::string> RewriteBestPlayersBulletinFiles(const PlayerRegister& players, std::string_view date) {
  return WriteBulletins(nullptr, players, 0, date);
}

}  // namespace zb
