// What a caller does and sees on the way through a visit: the texts the door shows and
// the moves that take the caller from the ANSI question to the farewell.
#pragma once

#include <string>

#include "tests/e2e/bbs_side.hpp"
#include "tests/e2e/tmux_console.hpp"

namespace zb::e2e {

inline constexpr const char* kAnsiQuestion = "Onko sinulla ANSI-tuki (K/e tai Y/n) ?";
// The start-up question of plain lines (/R), in place of the ANSI question.
inline constexpr const char* kPlainQuestion = "Pelataanko tekstiriveinä ruudunlukijalle (K/e) ?";
inline constexpr const char* kBanner = "Quelvon RazoRurazu * ZORBELIN 1.04";
inline constexpr const char* kFarewell = "Palataan elektroniseen sähköpostijärjestelmään";
inline constexpr const char* kZeroMinutes = "***  AIKAA JÄLJELLÄ 0 MINUUTTIA  ***";
inline constexpr const char* kAnotherGame = "Uusi peli (K/e) ?";
inline constexpr const char* kLetterPrompt = "Paina kirjainta";
inline constexpr const char* kReturning = "Returning..";

// Answers the ANSI question with K and waits for the first game's letter prompt; false
// when either does not come.
bool ReachTheLetterPrompt(DoorRun& run);

// Starts Seppo Testaaja's visit on the console with 1501 minutes left and the caller on
// `line` (a loopback TCP line), the clock standing still enough for the visit to end
// long before its first minute does, and takes the caller to the first letter prompt:
// true once both screens show it and the line has been quiet for a moment. False (with
// the screen in `why`) when either does not come.
bool ConsoleVisitAtTheLetterPrompt(TmuxConsole& console, DoorRun& line, std::string& why);

// Guesses letters, one at a time as the door takes them, until the game is over and the
// question for another game is up. False (with the screen in the message) when the door
// stops answering.
bool PlayOneGame(DoorRun& run, std::string& why);

// The caller's screen with a heading, for failure messages.
std::string Dump(const CallerTerminal& screen);

}  // namespace zb::e2e
