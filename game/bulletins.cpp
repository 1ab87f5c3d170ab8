// The best-players bulletins: ranks the register by score, lists the ten best on both
// screens and rewrites the ANSI and the plain bulletin file.
#include "game/bulletins.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "door/console.hpp"
#include "door/door.hpp"
#include "door/terminal_io.hpp"
#include "game/best_players.hpp"
#include "game/notice_line.hpp"
#include "game/own_files.hpp"
#include "game/settings.hpp"
#include "game/visit_state.hpp"
#include "platform/cp437.hpp"
#include "platform/files.hpp"
#include "platform/finnish_case.hpp"

namespace zb {
namespace {

constexpr int kListLength = 10;
constexpr std::size_t kNameColumnWidth = 35;  // name and fill; nine spaces go before them
constexpr std::string_view kEsc = "\x1B";

constexpr std::string_view kNoHeroesIndent = "       ";

// 63 characters: · ∙ · ∙ ... · (FA and F9, FA at both ends).
std::string DottedRule() {
  std::string rule;
  for (int i = 0; i < 63; ++i) rule.push_back(static_cast<char>(i % 2 == 0 ? 0xFA : 0xF9));
  return rule;
}

std::string Ansi(std::string_view code) { return std::string(kEsc) + "[" + std::string(code) + "m"; }

// One bulletin. A named one is built in memory and put in place whole when closed, so a
// caller of the BBS never reads half a list; an unnamed one goes to the local console
// as it is written.
class Bulletin {
 public:
  Bulletin(Door& door, std::string name) : door_(door), name_(std::move(name)) {}

  void Line(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    if (name_.empty()) {
      door_.console.Write(line);
    } else {
      content_ += line;
    }
  }

  void Close() {
    if (!name_.empty()) ReplaceFileAtomically(ResolveFileName(name_), content_, name_);
  }

 private:
  Door& door_;
  std::string name_;
  std::string content_;
};

struct Output {
  Door& door;
  Bulletin ansi;
  Bulletin plain;
};

void WriteHeadings(Output& out, const std::string& rule) {
  Fcolor(out.door, 15, 0);
  const Catalogue& texts = out.door.texts;
  const std::string best = texts.Say(Text::kBest);
  const std::string players = texts.Say(Text::kPlayers);
  Fwrite(out.door, "    " + best + " ");
  Fcolor(out.door, 13, 0);
  Fwriteln(out.door, players);
  Fcolor(out.door, 4, 0);
  Fwriteln(out.door, rule);

  const std::string title = std::string("Zorbelin ") + kVersionText + "  " + texts.Say(Text::kNoticeLine);
  out.plain.Line(title);
  out.plain.Line("");
  out.plain.Line("    " + best + " " + players);
  out.plain.Line(rule);

  out.ansi.Line(Ansi("0") + kEsc.data() + "[2J" + Ansi("1") + Ansi("34") + title);
  out.ansi.Line("");
  out.ansi.Line(Ansi("1") + Ansi("37") + "    " + best + Ansi("35") + " " + players);
  out.ansi.Line(Ansi("0") + Ansi("31") + rule);
}

// Names come from the BBS: their control bytes reach neither the caller nor a bulletin.
void WriteEntry(Output& out, int rank, const std::string& stored_name, std::int32_t score) {
  const std::string indent(9, ' ');
  const std::string name = FinnishUpper(stored_name);
  const std::size_t fill = stored_name.size() < kNameColumnWidth ? kNameColumnWidth - stored_name.size() : 0;
  const std::string number = std::to_string(score);
  const bool first = rank == 1;

  Fcolor(out.door, first ? 7 : 2, 0);
  Fwrite(out.door, indent);
  FwriteGlyphs(out.door, name);
  for (std::size_t i = 0; i < fill; ++i) Fwrite(out.door, " ");
  Fcolor(out.door, first ? 15 : 10, 0);
  Fwriteln(out.door, number);

  const std::string padded = indent + ControlBytesAsQuestionMarks(name) + std::string(fill, ' ');
  out.plain.Line(padded + number);
  if (first) {
    out.ansi.Line(Ansi("0") + padded + Ansi("0") + Ansi("1") + number);
  } else {
    out.ansi.Line(Ansi("0") + Ansi("32") + padded + Ansi("1") + Ansi("32") + number);
  }
}

// Lists the best ten; returns the selection (which slots were picked).
BestPlayers SelectAndList(Output& out, const PlayerRegister& players) {
  BestPlayers best = SelectBestPlayers(players, kListLength);
  int rank = 0;
  for (const int slot : best.listed) WriteEntry(out, ++rank, players.Name(slot), players.Score(slot));
  return best;
}

}  // namespace

void WriteBestPlayersBulletins(Door& door, const VisitState& visit) {
  Settings settings = ReadSettings();
  StopIfABulletinIsAnOwnFile(settings);
  Output out{door, Bulletin(door, std::move(settings.ansi_bulletin)),
             Bulletin(door, std::move(settings.plain_bulletin))};
  const std::string rule = DottedRule();
  const PlayerRegister& players = visit.players;

  WriteHeadings(out, rule);
  const BestPlayers best = SelectAndList(out, players);
  const auto& picked = best.picked;
  const int listed = static_cast<int>(best.listed.size());

  if (listed == 0) {
    const std::string no_heroes = std::string(kNoHeroesIndent) + door.texts.Say(Text::kNoHeroes);
    Fcolor(door, 12, 0);
    Fwriteln(door, no_heroes);
    out.plain.Line(no_heroes);
    out.ansi.Line(Ansi("1") + Ansi("31") + no_heroes);
  }
  const int caller = visit.caller;
  if (caller >= 1 && caller <= kRecordCount && !picked[caller]) {
    Fcolor(door, 5, 0);
    Fwrite(door, "(");
    FwriteGlyphs(door, players.Name(caller));
    std::string score = " ";
    score += std::to_string(players.Score(caller));
    score += ')';
    Fwriteln(door, score);
  }
  Fcolor(door, 4, 0);
  Fwriteln(door, rule);
  Fwriteln(door, "");
  out.plain.Line(rule);
  out.plain.Line("");
  out.ansi.Line(Ansi("0") + Ansi("31") + rule);
  out.ansi.Line(Ansi("0"));

  out.ansi.Close();
  out.plain.Close();
}

}  // namespace zb
