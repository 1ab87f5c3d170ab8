// The visit log: one line per visit in logfmt (key=value, UTF-8), appended with a single
// write to an O_APPEND descriptor opened at the end of the visit, so that lines from
// several nodes never interleave and a log renamed away for rotation needs no signal.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/program_exit.hpp"

namespace zb {

// What the visit did with the caller's record, filled in as the visit goes.
struct VisitSummary {
  bool caller_known = false;  // the caller's record was found or added
  std::int32_t score_before = 0;
  std::int32_t score_after = 0;  // as the register keeps it: unchanged unless the visit saved
  int games_played = 0;          // games played to their end
  int games_won = 0;             // of those, won and lost
  int games_lost = 0;
};

struct VisitLogFacts {
  std::tm local_time{};
  int node = 0;
  std::string line_kind;   // the start-up's name for the caller's line (LineKindName)
  std::string board;       // the tag of an rlogin caller's board, or empty
  std::string user_cp437;  // the caller's name as the door holds it
  VisitSummary summary;
  int minutes_left = 0;
  long seconds = 0;  // how long the visit lasted
  std::string end;   // farewell, carrier_lost, time_up, inactive, sysop_break, sigterm, error, ...
  std::optional<int> error;
  int exit_code = 0;
  std::string message;  // the sysop's line for the stop, UTF-8, or empty
};

// How the run ended, as the log names it; nullopt for a run that was no visit (the
// usage screen). `error` gets the error's number where the end is an error.
std::optional<std::string> VisitEndName(int exit_code, StopCause cause, int error_code, std::optional<int>& error);

// "2026-12-24T09:36:15+02:00".
std::string Iso8601(const std::tm& local_time);

// A logfmt value in double quotes: UTF-8 kept, `"` and `\` escaped, control bytes as
// \n, \r, \t or \xNN.
std::string LogfmtQuoted(std::string_view utf8);

// The whole line, newline included. The name's CP437 glyphs become UTF-8; its control
// bytes are escaped.
std::string VisitLogLine(const VisitLogFacts& facts);

// The environment variable that says where the visit log goes.
inline constexpr const char* kVisitLogVariable = "ZORBELIN_LOG";

// Where the line goes: ZORBELIN_LOG unset gives zorbeln.log in the door folder, "-"
// stderr, empty no log at all.
struct LogTarget {
  enum Kind { kFile, kStderr, kNone } kind = kFile;
  std::string path;
};
LogTarget VisitLogTarget(const char* zorbelin_log);

// Appends the line with one write. Returns a warning for the sysop when it could not,
// else an empty text; it never stops the program.
std::string AppendVisitLog(const LogTarget& target, std::string_view line);

}  // namespace zb
