// The visit driver: start-up, the caller's record, the day's games, the play loop, the
// farewell screen and the save of the register.
#include "game/visit.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/chat.hpp"
#include "door/console.hpp"
#include "door/door.hpp"
#include "door/port.hpp"
#include "door/startup.hpp"
#include "door/terminal_io.hpp"
#include "game/bulletins.hpp"
#include "game/games_allowance.hpp"
#include "game/hidden_sequence.hpp"
#include "game/notice_line.hpp"
#include "game/own_files.hpp"
#include "game/play_screen.hpp"
#include "game/settings.hpp"
#include "game/visit_state.hpp"
#include "game/word_draw.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/line.hpp"
#include "platform/program_exit.hpp"
#include "register/register_file.hpp"
#include "register/register_names.hpp"

namespace zb {
namespace {

// A games-left line: the text for exactly one game, or the one for any other count.
void WriteGamesLeftLine(Door& door, Text one, Text many, std::uint8_t games) {
  Fwriteln(door, door.texts.Say(games == 1 ? one : many, {std::to_string(games)}));
}

// The caller's record: found, or added to the first free slot. Nullopt when the
// register is full (the two lines are already shown).
std::optional<int> FindOrAddCaller(Door& door, PlayerRegister& players, const std::string& name) {
  if (const auto found = players.FindByName(name)) {
    Fcolor(door, 2, 0);
    Fwriteln(door, door.texts.Say(Text::kCallerFound));
    return found;
  }
  Fcolor(door, 13, 0);
  Fwriteln(door, door.texts.Say(Text::kNewCaller));
  const auto free = players.FindFreeSlot();
  if (!free) {
    Fcolor(door, 12, 0);
    Fwriteln(door, door.texts.Say(Text::kRegisterFull));
    Fcolor(door, 4, 0);
    Fwriteln(door, door.texts.Say(Text::kTellTheSysop));
    return std::nullopt;
  }
  players.Add(*free, name);
  Fcolor(door, 3, 0);
  const std::vector<std::string> adding = door.texts.Pieces(Text::kAddingCaller);
  Fwrite(door, adding[0]);
  FwriteGlyphs(door, players.Name(*free));
  Fwriteln(door, adding[1]);
  return free;
}

// The daily allowance on the caller's first visit of a day, else the games still left.
void GrantTodaysGames(Door& door, PlayerRegister& players, int caller, std::int32_t today) {
  if (players.DayStamp(caller) == today) {
    Fcolor(door, 5, 0);
    WriteGamesLeftLine(door, Text::kGamesLeftTodayOne, Text::kGamesLeftTodayMany, players.GamesLeft(caller));
    return;
  }
  Fcolor(door, 4, 0);
  const std::uint8_t games = GamesADay(DailyAllowanceOrStop(ReadSettings()));
  players.SetGamesLeft(caller, games);
  Fwriteln(door, door.texts.Say(Text::kGamesGranted, {std::to_string(games)}));
  if (players.DayStamp(caller) == 1) {
    Fcolor(door, 10, 0);
    Fwriteln(door, door.texts.Say(Text::kNewcomerBonus));
    players.SetGamesLeft(caller, WithNewcomerBonus(games));
  }
  players.SetDayStamp(caller, today);
}

// The best-players list from the register as saved (with what other nodes saved during
// this visit): never ahead of it, so a save that fails later cannot leave the bulletins
// listing a score the register does not hold.
void Bulletins(Door& door, const VisitState& visit, const VisitSteps& steps) {
  auto view = std::make_unique<VisitState>();
  SavedRegisterView(visit.players, view->players);
  const std::string& name = visit.players.Name(visit.caller);
  if (view->players.Name(visit.caller) == name && view->players.DayStamp(visit.caller) > 0) {
    view->caller = visit.caller;
  } else {
    view->caller = view->players.FindByName(name).value_or(0);
  }
  steps.bulletins(door, *view);
}

// Saves the caller's record under the register lock, merged into the register as it
// stands (with `change` applied there), and takes what was saved as the new baseline.
void SaveCaller(VisitState& visit, const std::function<void(PlayerRegister&, int)>& change = {}) {
  visit.caller = SaveCallerRecord(visit.players, visit.caller, visit.baseline, change);
  CallerBaseline& baseline = visit.baseline.emplace();
  baseline.score = visit.players.Score(visit.caller);
  baseline.games = visit.players.GamesLeft(visit.caller);
  visit.summary.score_after = baseline.score;
}

// A game is paid for when it starts: one game taken from the games left as the register
// holds them under the lock, where other visits under the same name take theirs too.
// False when none is left there.
bool TakeGame(VisitState& visit) {
  bool taken = false;
  SaveCaller(visit, [&taken](PlayerRegister& now, int record) {
    const std::uint8_t games = now.GamesLeft(record);
    if (games == 0) return;
    now.SetGamesLeft(record, static_cast<std::uint8_t>(games - 1));
    taken = true;
  });
  return taken;
}

// The game stays 80x25: a caller whose window is known to be smaller is told so once,
// with the key that repaints after resizing.
void TellOfASmallWindow(Door& door) {
  if (door.line == nullptr || door.plain_lines) return;
  const WindowSize window = door.line->Window();
  if (window.columns == 0 || window.rows == 0 || (window.columns >= 80 && window.rows >= 25)) return;
  const auto shown = [](int n) { return std::to_string(std::min(n, 999)); };
  Fcolor(door, 14, 0);
  Fwriteln(door, door.texts.Say(Text::kSmallWindow, {shown(window.columns), shown(window.rows)}));
}

void PlayLoop(Door& door, VisitState& visit, const VisitSteps& steps) {
  steps.setup_word_draw(visit.random, door.clock);
  for (;;) {
    const std::string word = steps.draw_word(door, visit.random);
    if (!TakeGame(visit)) return;
    visit.game_won.reset();
    steps.play_one_game(door, visit, word);
    ++visit.summary.games_played;
    if (visit.game_won) ++(*visit.game_won ? visit.summary.games_won : visit.summary.games_lost);
    // The game's points, before the bulletins list them.
    SaveCaller(visit);
    Fclrscr(door);
    Bulletins(door, visit, steps);

    const std::uint8_t games = visit.players.GamesLeft(visit.caller);
    Fcolor(door, 7, 0);
    Fwriteln(door);
    WriteGamesLeftLine(door, Text::kGamesLeftOne, Text::kGamesLeftMany, games);
    Fwriteln(door);
    if (games == 0) {
      Fprompt(door, door.texts.Say(Text::kPressAnyKey));
      Freadkey(door);
      return;
    }
    // Keys typed while the game ended are not an answer to the question.
    while (Fkeypressed(door)) Freadkey(door);
    Fprompt(door, door.texts.Say(Text::kPlayAgain));
    if (door.texts.Upper(Freadkey(door)) == door.texts.Key(Text::kPlayAgainNoKey)) return;
  }
}

void FarewellScreen(Door& door, const VisitState& visit, const VisitSteps& steps) {
  Fclrscr(door);
  Fcolor(door, 9, 0);
  Fwriteln(door, door.texts.Say(Text::kFarewellVersion, {kVersionText}));
  Fcolor(door, 7, 0);
  Fwriteln(door, door.texts.Say(Text::kNoticeLine));
  if (door.info.minutes_left == 0) {
    Fcolor(door, 12, 0);
    Fwriteln(door, door.texts.Say(Text::kNoMinutesLeft));
  }
  Fwriteln(door);
  Bulletins(door, visit, steps);
  Fcolor(door, 15, 0);
  Fwriteln(door);
  WriteGamesLeftLine(door, Text::kFarewellGamesLeftOne, Text::kFarewellGamesLeftMany,
                     visit.players.GamesLeft(visit.caller));
  Fwriteln(door);
  Fcolor(door, 9, 0);
  Fwriteln(door, door.texts.Say(Text::kReturningToBbs));
  Fwrite(door, "    ");
  Fcolor(door, 11, 0);
  Fwriteln(door, door.info.bbs_name);
  Fwriteln(door);
}

// Slots no Zorbelin writes: a name longer than its field, or a day stamp that is no day.
int ForeignSlots(const PlayerRegister& players) {
  int foreign = 0;
  for (int record = 1; record <= kRecordCount; ++record) {
    const std::int32_t stamp = players.DayStamp(record);
    if (players.NameLength(record) > kNameWidth || stamp < 0 || stamp > 0xFFFF) ++foreign;
  }
  return foreign;
}

// The sysop's line for a register with no free slot: really full, or not a register.
std::string RegisterFullLine(const PlayerRegister& players) {
  const int foreign = ForeignSlots(players);
  if (foreign == 0) {
    return SysopLine("the player register zorbeln.usr is full (1600 players); the caller was not added.");
  }
  return SysopLine("the player register zorbeln.usr has no free slot, but ") + std::to_string(foreign) +
         " of its 1600 records are none the door writes: it may not be a player register at all; the caller was not "
         "added.";
}

}  // namespace

VisitSteps GameVisitSteps() { return VisitSteps{WordDrawSetup, DrawWord, PlayOneGame, WriteBestPlayersBulletins}; }

int RunVisitAfterStartup(Door& door, VisitState& visit, const VisitSteps& steps) {
  door.info.user_name = NormalisedName(door.info.user_name);
  // Before anything is written. A file that cannot be read stops the visit later, where
  // its allowance or its bulletins are read.
  if (const auto settings = TryReadSettings()) StopIfABulletinIsAnOwnFile(*settings);
  Fclrscr(door);

  SweepOwnTemporariesWithTheRegister();
  if (RegisterExists()) {
    LoadRegister(visit.players);
  } else {
    CreateRegister(visit.players);
  }
  const auto caller = FindOrAddCaller(door, visit.players, door.info.user_name);
  if (!caller) StopProgram(kExitRegisterFullOrBadList, RegisterFullLine(visit.players));
  visit.caller = *caller;
  CallerBaseline& baseline = visit.baseline.emplace();
  baseline.score = visit.players.Score(visit.caller);
  visit.summary.caller_known = true;
  visit.summary.score_before = baseline.score;
  visit.summary.score_after = baseline.score;
  const std::int32_t stamp_as_found = visit.players.DayStamp(visit.caller);

  const CivilDate date = door.clock.Today();
  GrantTodaysGames(door, visit.players, visit.caller, DayStampOf(date.year, date.month, date.day));
  baseline.games = visit.players.GamesLeft(visit.caller);
  baseline.granted = visit.players.DayStamp(visit.caller) != stamp_as_found;

  if (visit.players.GamesLeft(visit.caller) > 0 && door.info.minutes_left > 0) {
    TellOfASmallWindow(door);
    PlayLoop(door, visit, steps);
  }
  FarewellScreen(door, visit, steps);
  // The farewell reaches the caller before the save, which may wait for the lock.
  door.console.Flush();
  FlushLine(door);
  SaveCaller(visit);
  return kExitNormal;
}

int RunVisitAfterStartup(Door& door, VisitState& visit) { return RunVisitAfterStartup(door, visit, GameVisitSteps()); }

namespace {

// The door folder's catalogue, before the start-up asks its question.
void ChooseLanguage(Door& door, VisitState& visit, const Settings& settings) {
  if (settings.catalogue.empty()) return;
  visit.catalogue = ChooseCatalogue(settings.catalogue);
  door.texts = visit.catalogue.texts;
  if (visit.catalogue.unreadable) {
    door.sysop_notes.push_back(SysopLine("the text catalogue \"") + visit.catalogue.file +
                               "\" on line 8 of zorbeln.cfg cannot be read (" + FileErrorText(visit.catalogue.error) +
                               "); the door speaks the built-in Finnish");
  }
}

}  // namespace

int RunVisit(Door& door, const std::vector<std::string>& args, const std::string& program_path, VisitState& visit) {
  const OneFolderReadPerVisit folder_reads;
  // Which drop-file field names the caller, and the language; a file that cannot be read
  // stops the visit later, where its allowance is read. A door server's caller is let in
  // before anything but the boards file is read: the language waits until then.
  const auto read_settings = [&visit](Door& d) {
    if (const auto settings = TryReadSettings()) {
      d.alias_names = settings->alias_names;
      ChooseLanguage(d, visit, *settings);
    }
  };
  if (RloginVisitRequested(args)) {
    door.hooks[kStartupHook] = read_settings;
  } else {
    read_settings(door);
  }
  DoorStartup(door, args, program_path, std::string("ZORBELIN ") + kVersionText, true);
  door.hooks[kStartupHook] = {};
  door.hooks[0] = SysopChat;
  HiddenSequenceSetting sequence = HiddenSequenceFromEnvironment();
  if (!sequence.problem.empty()) door.sysop_notes.push_back(SysopLine(sequence.problem));
  visit.hidden_sequence = std::move(sequence.sequence);
  return RunVisitAfterStartup(door, visit);
}

}  // namespace zb
