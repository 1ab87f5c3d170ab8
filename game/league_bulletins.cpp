// The league bulletins. Names from packets hold no control bytes (the packet reader
// refuses them) and board names none either (the league file's reader refuses them);
// both are still passed through the same guards as the board's own bulletins, and the
// page escapes them as HTML.
#include "game/league_bulletins.hpp"

#include <algorithm>
#include <map>

#include "door/texts.hpp"
#include "game/best_players.hpp"
#include "game/bulletin_colours.hpp"
#include "game/html_page.hpp"
#include "game/notice_line.hpp"
#include "platform/cp437.hpp"
#include "register/register_names.hpp"

namespace zb {
namespace {

// Turns the league table into rankings and draws them in three formats at once. StandingsOf picks
// the season, gathers the members' players and board totals, then sorts both lists.
// LeagueBulletins makes every row a Line holding its plain, ANSI and HTML form, and only at the
// end joins them into three texts, so that the formats keep the same rows in the same order.
// Columns are laid out in CP437 and converted to UTF-8 afterwards for the page.
constexpr std::size_t kPlayerWidth = 30;
constexpr std::size_t kBoardWidth = 24;
constexpr std::size_t kBoardRankWidth = 40;
constexpr std::string_view kIndent = "         ";

// CP437 text cut or filled with spaces to `width`.
std::string Column(std::string text, std::size_t width) {
  // Cutting by bytes keeps the columns straight only because CP437 has one byte per character;
  // UTF-8 must be converted first, or a cut could split a character.
  text.resize(width, ' ');
  return text;
}

std::string BoardCp437(std::string_view utf8) { return ControlBytesAsQuestionMarks(Cp437(utf8)); }

struct Line {
  std::string plain;  // CP437
  std::string ansi;   // CP437 with colour sequences
  std::string html;   // UTF-8, escaped, with spans
};

// An entry: the name part in the board bulletin's colours (rank 1 grey, the others
// green), the number bright.
Line Entry(bool first, const std::string& name_part, const std::string& number) {
  // Only the name part needs the guard, since the number comes from std::to_string. All three
  // forms are built from the guarded text.
  const std::string plain = ControlBytesAsQuestionMarks(name_part);
  Line line;
  line.plain = plain + number;
  line.ansi = AnsiEntryLine(first, plain, number);
  line.html = HtmlEntryLine(first, Utf8Glyphs(plain), number);
  return line;
}

Line Rule() {
  const std::string rule = BestPlayersRule();
  return Line{rule, AnsiRuleLine(rule), HtmlSpan("red", Utf8Glyphs(rule))};
}

std::vector<Line> Heading(std::string_view words) {
  const std::string text = Cp437(words);
  return {
      Line{"", "", ""},
      Line{"    " + text, Sgr("1") + Sgr("37") + "    " + text, HtmlSpan("white-bright", "    " + std::string(words))},
      Rule()};
}

Line NoHeroes(const Catalogue& texts) {
  const std::string text = "       " + texts.Say(Text::kNoHeroes);
  return Line{text, AnsiNoHeroesLine(text), HtmlSpan("red-bright", Utf8Glyphs(text))};
}

}  // namespace

LeagueStandings StandingsOf(const LeagueTable& table, const LeagueSettings& settings) {
  LeagueStandings standings;
  standings.season = settings.hub ? table.NewestSeasonOf(*settings.hub) : 0;
  // Zero stands for no season yet, so this covers both a league without a hub setting and a hub
  // lookup that gives 0.
  if (standings.season == 0) standings.season = table.Season();
  for (const LeagueEntry* entry : table.OfSeason(standings.season)) {
    const LeagueMember* member = settings.Member(entry->packet.board);
    // Skipping here leaves out the board's players as well as its total.
    if (member == nullptr) continue;
    // The name stays empty for a board, so the comparison below settles equal points by the
    // board's name.
    LeagueStanding board{"", member->name, 0};
    for (const LeaguePlayer& player : entry->packet.players) {
      standings.players.push_back({player.name, member->name, player.points});
      // The total takes in every player of the packet, before the list is cut, so a board also
      // earns points from players who do not make the list.
      board.points += player.points;
    }
    standings.boards.push_back(board);
  }
  const auto better = [](const LeagueStanding& a, const LeagueStanding& b) {
    if (a.points != b.points) return a.points > b.points;
    if (a.name != b.name) return a.name < b.name;
    return a.board < b.board;
  };
  std::sort(standings.players.begin(), standings.players.end(), better);
  // The cut must follow the sort, or it would drop players by packet order instead of by points.
  // With 35 players, the 15 lowest go.
  if (standings.players.size() > kLeaguePlayersListed) standings.players.resize(kLeaguePlayersListed);
  std::sort(standings.boards.begin(), standings.boards.end(), better);
  return standings;
}

LeagueBulletinTexts LeagueBulletins(const LeagueStandings& standings, std::string_view league_name,
                                    std::string_view made, const Catalogue& texts) {
  // With season 0 the title ends after the league's name.
  const std::string season =
      standings.season > 0 ? "  " + texts.Say(Text::kLeagueSeason, {std::to_string(standings.season)}) : std::string();
  // The league's name is printable ASCII, so it is the same in CP437.
  const std::string title =
      std::string("Zorbelin ") + kVersionText + "  " + ControlBytesAsQuestionMarks(league_name) + season;
  const std::string title_utf8 = Utf8Glyphs(title);
  std::vector<Line> lines;
  lines.push_back(Line{title, AnsiTitleLine(title), HtmlSpan("blue-bright", title_utf8)});
  for (Line& line : Heading(texts.Say(Text::kLeaguePlayers))) lines.push_back(std::move(line));
  bool first = true;
  for (const LeagueStanding& player : standings.players) {
    // After the indent the name part takes 30 + 1 + 24 + 1 = 56 characters whatever the names'
    // lengths, so the points start in the same column on each row.
    const std::string part = std::string(kIndent) + Column(player.name, kPlayerWidth) + " " +
                             Column(BoardCp437(player.board), kBoardWidth) + " ";
    lines.push_back(Entry(first, part, std::to_string(player.points)));
    first = false;
  }
  // A season without players still gets a line of its own between the two rules.
  if (standings.players.empty()) lines.push_back(NoHeroes(texts));
  lines.push_back(Rule());
  for (Line& line : Heading(texts.Say(Text::kLeagueBoards))) lines.push_back(std::move(line));
  // Set again so that the leading board gets the first-rank colour too.
  first = true;
  for (const LeagueStanding& board : standings.boards) {
    const std::string part = std::string(kIndent) + Column(BoardCp437(board.board), kBoardRankWidth) + " ";
    lines.push_back(Entry(first, part, std::to_string(board.points)));
    first = false;
  }
  lines.push_back(Rule());

  LeagueBulletinTexts out;
  for (const Line& line : lines) {
    out.plain += line.plain + "\r\n";
    out.ansi += line.ansi + "\r\n";
  }
  out.plain += "\r\n";
  // The colour reset keeps the last line's colours from running on into whatever the terminal
  // shows next.
  out.ansi += Sgr("0") + "\r\n";

  // The league's name goes in raw because HtmlPageHead escapes it; the default style leaves out
  // the heading and magenta rules.
  out.html = HtmlPageHead(texts.Utf8(Text::kPageLanguage), "Zorbelin: " + std::string(league_name), {});
  out.html += "<pre>";
  for (const Line& line : lines) {
    // These pieces are escaped already and hold the spans; escaping them here would show the tags
    // as text.
    out.html += line.html;
    out.html += '\n';
  }
  out.html += '\n';
  out.html += HtmlSpan("made", made);
  out.html += kHtmlPageEnd;
  return out;
}

}  // namespace zb
