// The table of texts: each entry's built-in Finnish, where it stands and its room.
#include "door/texts.hpp"

namespace zb {
namespace {

using enum TextKind;

// In the order of the enum; EntryOf checks it.
constexpr TextEntry kEntries[] = {
    {Text::kCallerFound, nullptr, "∙ Käyttäjä löydetty.", kLine, 79, 0,
     "Start of a visit: the caller was found in the player register. A line of its own."},
    {Text::kNewCaller, nullptr, "∙ Uusi käyttäjä.", kLine, 79, 0,
     "Start of a visit: the caller is not in the player register yet. A line of its own."},
    {Text::kAddingCaller, nullptr, "∙ Lisätään %s käyttäjätietokantaan.", kLine, 79, 30,
     "Start of a visit: %s is the new caller's name (up to 30 characters), added to the player register."},
    {Text::kRegisterFull, nullptr, "!!! KÄYTTÄJÄTIETOKANTA ON TÄYNNÄ !!!", kLine, 79, 0,
     "Start of a visit: the player register has no room for a new caller; the visit ends."},
    {Text::kTellTheSysop, nullptr, "Kerro SysOpille.", kLine, 79, 0,
     "The line after the register-full line: the caller should tell the sysop."},
    {Text::kGamesGranted, nullptr, "∙ Sinulle rätkittiin %d peliä.", kLine, 79, 3,
     "First visit of a day: %d is the day's number of games, always 3 or more."},
    {Text::kNewcomerBonus, nullptr, "∙ Ensikertalaisbonuksia 2 peliä!", kLine, 79, 0,
     "A newcomer's first visit: two extra games."},
    {Text::kGamesLeftTodayOne, nullptr, "∙ Sinulla on %d peli jäljellä tänään.", kLine, 79, 3,
     "Another visit on the same day: the games left today, when %d is 1."},
    {Text::kGamesLeftTodayMany, nullptr, "∙ Sinulla on %d peliä jäljellä tänään.", kLine, 79, 3,
     "Another visit on the same day: the games left today, when %d is not 1 (0 too)."},
    {Text::kGamesLeftOne, nullptr, "Sinulla on %d peli jäljellä.", kLine, 79, 3,
     "After a game, under the best players: the games left, when %d is 1."},
    {Text::kGamesLeftMany, nullptr, "Sinulla on %d peliä jäljellä.", kLine, 79, 3,
     "After a game, under the best players: the games left, when %d is not 1 (0 too)."},
    {Text::kFarewellGamesLeftOne, nullptr, "Sinulla on %d peli jäljellä tänään.", kLine, 79, 3,
     "Farewell screen: the games left today, when %d is 1."},
    {Text::kFarewellGamesLeftMany, nullptr, "Sinulla on %d peliä jäljellä tänään.", kLine, 79, 3,
     "Farewell screen: the games left today, when %d is not 1 (0 too)."},
    {Text::kPressAnyKey, nullptr, "Paina jotakin näppäintä jatkaaksei...", kLine, 79, 0,
     "After the day's last game: any key goes on to the farewell screen."},
    {Text::kPlayAgain, nullptr, "Uusi peli (K/e) ? ", kLine, 79, 0,
     "After a game: another game? The key for no is the next entry; any other key means yes."},
    {Text::kPlayAgainNoKey, "play again: the key for no", "E", kKey, 1, 0,
     "The one letter that answers no to the play-again question (either case)."},
    {Text::kFarewellVersion, nullptr, "Zorbelin versio %s", kLine, 79, 4,
     "Farewell screen, first line: %s is the version, such as 1.04."},
    {Text::kNoMinutesLeft, nullptr, "***  AIKAA JÄLJELLÄ 0 MINUUTTIA  ***", kLine, 79, 0,
     "Farewell screen: the caller had no minutes left, so no game was played."},
    {Text::kReturningToBbs, nullptr, "Palataan elektroniseen sähköpostijärjestelmään ", kLine, 79, 0,
     "Farewell screen: back to the BBS, whose name follows on the next line."},
    {Text::kNoticeLine, nullptr, "Hirsipuupeli BBS-järjestelmiin", kLine, 30, 0,
     "The game's subtitle: on the play screen (row 23 from column 40), the farewell screen and the bulletins' "
     "title."},
    {Text::kMisses, nullptr, "Yritykset: ", kField, 11, 0,
     "Play screen, row 1 from column 1: the label before the five dots that count the misses."},
    {Text::kHit, nullptr, "Oikein!", kField, 7, 0,
     "Play screen: the box's upper word, lit when a letter is in the word; between \"*** \" and \" ***\"."},
    {Text::kMiss, nullptr, "Väärin!", kField, 7, 0,
     "Play screen: the box's lower word, lit when a letter is not in the word; between \"*** \" and \" ***\"."},
    {Text::kPressALetter, nullptr, "Paina kirjainta", kField, 15, 0,
     "Play screen, row 5 from column 50: asks for the next letter."},
    {Text::kUsedLetters, nullptr, "Käytetyt: ", kLine, 16, 0,
     "Play screen, row 5 from column 2: the label before the letters tried so far."},
    {Text::kSaved, nullptr, "Pelastuit!", kLine, 30, 0, "Play screen, row 12 from column 50: the game is won."},
    {Text::kDied, nullptr, "Kuolit!", kLine, 30, 0, "Play screen, row 12 from column 50: the game is lost."},
    {Text::kGroan1, "groan", "·∙Urrgh", kLine, 7, 0, "Play screen, beside the hanged man's head: a groan."},
    {Text::kGroan2, "groan", "·∙Glrgl", kLine, 7, 0, "Play screen, beside the hanged man's head: a groan."},
    {Text::kGroan3, "groan", "·∙Aargh", kLine, 7, 0, "Play screen, beside the hanged man's head: a groan."},
    {Text::kGroan4, "groan", "·∙Uhrmm", kLine, 7, 0, "Play screen, beside the hanged man's head: a groan."},
    {Text::kGroan5, "groan", "·∙Örffh", kLine, 7, 0, "Play screen, beside the hanged man's head: a groan."},
    {Text::kLetters, "letters", "ABCDEFGHIJKLMNOPQRSTUVWXYZÄÅÖ", kLetters, 40, 0,
     "The capital letters a caller can guess; each one of code page 437. Not shown."},
    {Text::kLowerLetters, "lower-case letters", "abcdefghijklmnopqrstuvwxyzäåö", kLetters, 40, 0,
     "The small letters of the previous entry, in the same order: a small letter counts as its capital."},
    {Text::kBest, "best players, first word", "PARHAAT", kLine, 30, 0,
     "Best-players list heading, first word (white); the second follows after a space."},
    {Text::kPlayers, "best players, second word", "PELAAJAT", kLine, 30, 0,
     "Best-players list heading, second word (magenta)."},
    {Text::kNoHeroes, nullptr, "Sankareita ei ole vielä syntynyt.", kLine, 72, 0,
     "Best-players list with nobody on it yet; indented by seven spaces."},
    {Text::kAnsiRequired, nullptr, "Tämä ohjelma tarvitsee ANSI tuen.", kLine, 79, 0,
     "Start-up: the game needs a terminal with ANSI colour and cursor control."},
    {Text::kAnsiQuestion, nullptr, "Onko sinulla ANSI-tuki (K/e tai Y/n) ?", kLine, 79, 0,
     "Start-up question. N and E always answer no; so does the key of the next entry."},
    {Text::kAnsiNoKey, "ANSI question: the key for no", "E", kKey, 1, 0,
     "The one letter that answers no to the ANSI question, besides N and E."},
    {Text::kReturning, nullptr, "Returning..", kLine, 79, 0, "Start-up: the caller has no ANSI; back to the BBS."},
    {Text::kChatHeading, nullptr, "Quelvon Primitive Chatter", kLine, 79, 0, "Sysop chat, first line."},
    {Text::kChatEscBack, nullptr, "ESC palaa takaisin: %s", kLine, 79, 26,
     "Sysop chat, second line: ESC goes back to %s, the door's title."},
    {Text::kChatTimeLeft, nullptr, "Aikaa jäljellä:%s", kLine, 79, 50,
     "Sysop chat, third line: %s is the time left in words, such as \"2 hours and 5 minutes.\"."},
    {Text::kAWeek, "time left", "a week", kLine, 12, 0, "Time left in words: exactly one week."},
    {Text::kWeeks, "time left", "%d weeks", kLine, 12, 1, "Time left in words: %d weeks (2 to 6)."},
    {Text::kADay, "time left", "a day", kLine, 12, 0, "Time left in words: exactly one day."},
    {Text::kDays, "time left", "%d days", kLine, 12, 1, "Time left in words: %d days (2 to 6)."},
    {Text::kAnHour, "time left", "a hour", kLine, 12, 0, "Time left in words: exactly one hour."},
    {Text::kHours, "time left", "%d hours", kLine, 12, 2, "Time left in words: %d hours (2 to 23)."},
    {Text::kAMinute, "time left", "a minute", kLine, 12, 0, "Time left in words: exactly one minute."},
    {Text::kMinutes, "time left", "%d minutes", kLine, 12, 2, "Time left in words: %d minutes (2 to 59)."},
    {Text::kTimeAnd, "time left", " and ", kLine, 6, 0, "Time left in words: joins the last two parts."},
    {Text::kTimeComma, "time left", ", ", kLine, 3, 0, "Time left in words: joins the other parts."},
    {Text::kTimeFullStop, "time left", ".", kLine, 2, 0, "Time left in words: ends a phrase of hours or minutes."},
    {Text::kErrorLine, nullptr, "Error %d", kLine, 40, 3,
     "A watchdog stop, on a cleared screen: %d is the error number; its reason follows at once."},
    {Text::kNoCarrier, nullptr, ":No carrier detected.", kLine, 36, 0, "The reason after \"Error 1\"."},
    {Text::kTimeUp, nullptr, ":Time up!", kLine, 36, 0, "The reason after \"Error 2\"."},
    {Text::kInactive, nullptr, ":Inactive for 5 minutes!", kLine, 36, 0, "The reason after \"Error 3\"."},
    {Text::kStatusUsing, nullptr, "Using Quelvon %s", kLine, 17, 3,
     "The sysop's status line, its last field: %s is the door layer's version, such as 5.0."},
};
// The array takes its length from its initializer list, and kTextCount is the value of kCount,
// which stands last in an enum that sets no values by hand, so it equals the number of texts
// before it. An entry without an enumerator, or the reverse, stops the build here. The order check
// below can't replace this one: a table of just the first ten texts would pass it, and EntryOf
// would then read past the end for the eleventh.
static_assert(std::size(kEntries) == kTextCount, "one entry per text");

// Compares the text each entry names with the position it stands at. It has to be constexpr, and
// kEntries with it, because the assertion below runs it during the build; nothing is left to check
// at run time. Example: kCallerFound is 0 and kNewCaller is 1, so with these two entries swapped,
// position 0 holds a text of value 1 and the answer is false at the first step.
constexpr bool InEnumOrder() {
  // The bound is the array's own length and not kTextCount, so the loop stays inside the table
  // even when the two differ. A read past the end during the build would be a compile error about
  // the index, not a plain false.
  for (std::size_t i = 0; i < std::size(kEntries); ++i) {
    // Text is a scoped enum and doesn't turn into a number by itself, hence the cast; size_t keeps
    // both sides of the comparison unsigned. A duplicate is caught here as well, since a text has
    // one value and its second copy must stand at some other position.
    if (static_cast<std::size_t>(kEntries[i].text) != i) return false;
  }
  // Reached when every position matched: the entries are then distinct and follow the enum from 0
  // without a gap, which together with the equal count gives one entry for each text.
  return true;
}
// EntryOf finds an entry by position alone, so without this a swapped pair would still build, and
// a text would come out with another's wording, kind, room and argument width. A new text
// therefore goes into the enum and the table at the same place: an enumerator put in the middle on
// its own raises the value of each later one by one.
static_assert(InEnumOrder(), "the entries stand in the order of the enum");

}  // namespace

// The span is a pointer and a length over the table, with no copy made. The table is constant and
// lives as long as the program, so a caller may keep the span or pointers into it. An index in the
// span is the enumerator's value.
std::span<const TextEntry> TextEntries() { return kEntries; }

// A plain array access with no search and no range check at run time: `text` must be a real text,
// never kCount, which would be one past the last entry. The reference stays valid for the whole
// run. Example: kAddingCaller is 2 and gives the third entry, with room 79 and argument width 30;
// its fixed wording takes 33 characters, so with the longest name it comes to 63 and fits.
const TextEntry& EntryOf(Text text) { return kEntries[static_cast<std::size_t>(text)]; }

}  // namespace zb
