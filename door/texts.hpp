// Every text the door shows a caller or the sysop's screen, as one table: the built-in
// Finnish (UTF-8), the translator's context and comment, and the room its place gives
// it. A catalogue (door/catalogue.hpp) holds a translation per entry; the table decides
// what a translation must fit.
//
// Placeholders: %d a number, %s a text, %% a percent sign. A translation keeps the
// placeholders of its source text in the same order. The room counts characters, each
// placeholder at its widest value (`arg_width`).
#pragma once

#include <cstddef>
#include <span>

namespace zb {

enum class Text : int {
  // The visit: start, allowance, play loop, farewell.
  kCallerFound,
  kNewCaller,
  kAddingCaller,
  kRegisterFull,
  kTellTheSysop,
  kGamesGranted,
  kNewcomerBonus,
  kGamesLeftTodayOne,
  kGamesLeftTodayMany,
  kGamesLeftOne,
  kGamesLeftMany,
  kFarewellGamesLeftOne,
  kFarewellGamesLeftMany,
  kPressAnyKey,
  kPlayAgain,
  kPlayAgainNoKey,
  kFarewellVersion,
  kNoMinutesLeft,
  kReturningToBbs,
  kNoticeLine,
  kSmallWindow,
  // The play screen.
  kMisses,
  kHit,
  kMiss,
  kPressALetter,
  kUsedLetters,
  kSaved,
  kDied,
  kGroan1,
  kGroan2,
  kGroan3,
  kGroan4,
  kGroan5,
  kLetters,
  kLowerLetters,
  // The best-players list and bulletins.
  kBest,
  kPlayers,
  kNoHeroes,
  kPageLanguage,
  // The league bulletins.
  kLeaguePlayers,
  kLeagueBoards,
  kLeagueSeason,
  // The door layer: start-up, chat, time-left wording, error exit, status line.
  kAnsiRequired,
  kAnsiQuestion,
  kAnsiNoKey,
  kReturning,
  kChatHeading,
  kChatEscBack,
  kChatTimeLeft,
  kAWeek,
  kWeeks,
  kADay,
  kDays,
  kAnHour,
  kHours,
  kAMinute,
  kMinutes,
  kTimeAnd,
  kTimeComma,
  kTimeFullStop,
  kErrorLine,
  kNoCarrier,
  kTimeUp,
  kInactive,
  kStatusUsing,
  // The start-up's refusals and the usage screen, on the local console.
  kBadParameters,
  kRunWithoutParameters,
  kBadRunType,
  kNoFossil,
  kUsageLine,
  kUsageHeading,
  kUsageRunType,
  kUsageRunType0,
  kUsageRunType1,
  kUsageRunType2,
  kUsageRunType3,
  kUsageMinutes,
  kUsageComPort,
  kUsageNoMultitasker,
  kUsageLinePath,
  kUsageUtf8,
  kUsageNoDisplay,
  kUsageCheck,
  kUsageReader,
  // Plain lines for a screen reader (/R): what the caller hears instead of the screens.
  kPlainQuestion,
  kPlainNewWord,
  kPlainWord,
  kPlainBlank,
  kPlainHit,
  kPlainMiss,
  kPlainMissesLeft,
  kPlainTriedAlready,
  kPlainNotALetter,
  kPlainUsedLetters,
  kPlainNoneUsed,
  kPlainWon,
  kPlainLost,
  kPlainScore,
  kPlainBestPlayers,
  kPlainBestEntry,
  kPlainYourScore,
  kPlainStillThere,
  kPlainOneMinuteLeft,
  kPlainMinutesLeft,
  kPlainSysopSays,
  kPlainYouSay,
  kPlainChatOver,
  kCount
};

inline constexpr std::size_t kTextCount = static_cast<std::size_t>(Text::kCount);

enum class TextKind {
  kLine,     // shown as written
  kField,    // padded with spaces to its room: what follows it stands at a fixed column
  kKey,      // one letter that answers a question
  kLetters,  // a set of letters, one character each
};

struct TextEntry {
  Text text;
  const char* context;  // msgctxt, or nullptr
  const char* id;       // the built-in text, UTF-8: the msgid
  TextKind kind;
  int room;       // characters at most
  int arg_width;  // characters a placeholder's value takes at most
  const char* place;
};

std::span<const TextEntry> TextEntries();
const TextEntry& EntryOf(Text text);

}  // namespace zb
