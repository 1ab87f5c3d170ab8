// Who may come in over rlogin: a board's gate gives the board's secret as the client user
// and "[TAG]alias" as the server user. The start-up is checked against the boards file
// before any other file of the door is touched; a caller let in plays as "[TAG]alias", so
// that two boards' callers of one alias are two players.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "door/boards_file.hpp"

namespace zb {

struct RloginStartup;

struct BoardCaller {
  Board board;
  std::string alias;  // CP437 (a UTF-8 alias turned into it), spaces at either end dropped
  // "[TAG]alias", cut to the register's 30 characters.
  std::string player_name;
};

struct Admission {
  std::optional<BoardCaller> caller;
  std::string tag;          // the tag the start-up named, when it named one in the form
  std::string cause;        // for the sysop: why not
  std::string caller_line;  // for the caller: why not, one short line
};

// The decision on one start-up, given the boards file's text (nullopt: there is none).
Admission AdmitBoardCaller(const RloginStartup& startup, const std::optional<std::string>& boards_text);

}  // namespace zb
