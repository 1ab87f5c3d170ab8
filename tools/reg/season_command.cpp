// zorbeln-reg season: the closing season's list and bulletins kept in dated files, every
// score to 0.
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "game/bulletins.hpp"
#include "game/catalogue_choice.hpp"
#include "game/league_exchange.hpp"
#include "game/settings.hpp"
#include "platform/cp437.hpp"
#include "platform/files.hpp"
#include "platform/program_exit.hpp"
#include "register/day_stamp_calendar.hpp"
#include "tools/reg/reg_tool.hpp"

namespace zb::reg {

// Creates a new file beside the register for the old season's list; never overwrites.
namespace {

// `tag` becomes the date, with "-2", "-3" ... after it for a later season of the same day.
std::optional<std::string> WriteSeasonFile(const std::string& text, std::string& tag, std::string& why) {
  const std::string base = "zorbeln-season-" + IsoDate(SystemClock().Today());
  for (int n = 1; n < 100; ++n) {
    tag = IsoDate(SystemClock().Today());
    if (n > 1) tag.append("-").append(std::to_string(n));
    const std::string name = "zorbeln-season-" + tag + ".txt";
    const NewFile written = WriteNewFile(name, text, 0644);
    if (written == NewFile::kExists) continue;
    if (written != NewFile::kWritten) {
      why = name + (written == NewFile::kNotCreated ? ": cannot create: " : ": cannot write: ") + std::strerror(errno);
      return std::nullopt;
    }
    return name;
  }
  why = base + ": too many season files of today";
  return std::nullopt;
}

}  // namespace

// In a door folder the closing season's bulletins stay beside the new ones, dated
// ("zorbeln-2026-12-01.ans"), so the BBS can still show last season's winners.
int Season(const Args& args, const Tool& tool) {
  if (const auto wrong = WrongCount(args, 0, "")) return *wrong;
  // A season happens whole or not at all: the files it made go again when the register
  // with the scores at 0 cannot be saved (a full disk, a file-size limit).
  std::vector<std::string> made;
  try {
    const int status = Change([&](PlayerRegister& players, std::string& report) -> std::string {
      std::string why;
      std::string tag;
      // Headed as the door folder's bulletins are, in its language.
      const auto settings = TryReadSettings();
      const CatalogueChoice language = ChooseFolderCatalogue(settings);
      const Catalogue& texts = language.texts;
      const std::string text = "Zorbelin: " + texts.Utf8(Text::kBest) + " " + texts.Utf8(Text::kPlayers) + " " +
                               MadeText() + " (" + tool.file_label + ")\n" + TopList(players, kDefaultTop);
      const auto file = WriteSeasonFile(text, tag, why);
      if (!file) return why;
      made.push_back(*file);
      report = "the old list is in " + *file;
      if (settings) {
        for (const std::string& kept : RewriteBestPlayersBulletinFiles(players, tag)) {
          made.push_back(ResolveFileName(kept));
          report += ", " + Utf8FromCp437(kept);
        }
      }
      for (int slot = 1; slot <= kRecordCount; ++slot) players.SetScore(slot, 0);
      report += "; every score is 0\n";
      return {};
    });
    if (status != 0) return status;
    // A board in a league: its next packets carry the new season.
    bool in_league = false;
    std::int64_t season = 0;
    const std::string why = StartLeagueSeason(in_league, season);
    if (!why.empty()) return Fail("the league's season stays: " + why);
    if (in_league) Print("the league packets carry season " + std::to_string(season) + " now\n");
    return 0;
  } catch (const ProgramExit&) {
    for (const std::string& name : made) CurrentFiles().Remove(name);
    throw;
  }
}

}  // namespace zb::reg
