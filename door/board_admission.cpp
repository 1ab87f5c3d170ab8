// The server user's form, the board, its state and its secret, in that order.
#include "door/board_admission.hpp"

#include <algorithm>

#include "platform/cp437.hpp"
#include "platform/rlogin_line.hpp"
#include "platform/rlogin_protocol.hpp"

namespace zb {
namespace {

constexpr std::size_t kPlayerNameMost = 30;

const std::string kNotAdmittedLine = SysopLine("this board is not admitted on this door server.");

Admission Refused(std::string tag, std::string cause, const std::string& caller_line) {
  Admission admission;
  admission.tag = std::move(tag);
  admission.cause = std::move(cause);
  admission.caller_line = caller_line;
  return admission;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Gates send the alias as their BBS keeps it: code page 437 bytes (Synchronet, Mystic) or
// UTF-8 (ENiGMA½). An alias of UTF-8 whose every character code page 437 has is taken as
// UTF-8; any other is taken as code page 437 bytes, as the door's own texts are.
std::string Cp437Alias(std::string_view alias) {
  const bool plain =
      std::all_of(alias.begin(), alias.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (plain) return std::string(alias);
  return Cp437OfEvery(alias).value_or(std::string(alias));
}

}  // namespace

Admission AdmitBoardCaller(const RloginStartup& startup, const std::optional<std::string>& boards_text) {
  const std::string_view user = startup.server_user;
  const std::size_t close = user.find(']');
  const std::optional<std::string> tag =
      user.starts_with('[') && close != std::string_view::npos ? BoardTag(user.substr(1, close - 1)) : std::nullopt;
  if (!tag) {
    std::string cause = "rlogin: the server user is not \"[TAG]alias\" with a tag of 1-8 of A-Z and 0-9";
    // Said without the client user itself, which is meant to be a secret.
    const std::string_view client = startup.client_user;
    if (client.starts_with('[') && client.find(']') != std::string_view::npos) {
      cause += "; the client user is of that form: the gate sends the two the other way round";
    }
    return Refused({}, std::move(cause), kRloginMalformedLine);
  }
  const std::string_view alias = Trimmed(user.substr(close + 1));
  if (alias.empty())
    return Refused(*tag, "rlogin: board " + *tag + ": the caller's alias is empty", kRloginMalformedLine);
  if (HasControlBytes(alias))
    return Refused(*tag, "rlogin: board " + *tag + ": the caller's alias holds control bytes", kRloginMalformedLine);
  if (!boards_text) {
    return Refused(*tag, std::string("rlogin: there is no boards file ") + kBoardsFileName + "; no board is admitted",
                   kNotAdmittedLine);
  }
  const BoardsFile file = ParseBoards(*boards_text);
  const Board* board = file.Find(*tag);
  // The secret is compared whatever the outcome, so that an unknown board takes as long.
  const bool secret_matches = BoardSecretMatches(board ? board->secret_hash : std::string(), startup.client_user);
  if (board == nullptr)
    return Refused(*tag, "rlogin: board " + *tag + " is not in " + kBoardsFileName, kNotAdmittedLine);
  if (!board->enabled) return Refused(*tag, "rlogin: board " + *tag + " is switched off", kNotAdmittedLine);
  // An empty secret lets no gate in, whatever hash was written for it.
  if (startup.client_user.empty() || !secret_matches) {
    return Refused(*tag, "rlogin: board " + *tag + ": the gate's secret is wrong", kNotAdmittedLine);
  }
  Admission admission;
  admission.tag = *tag;
  BoardCaller& caller = admission.caller.emplace();
  caller.board = *board;
  caller.alias = Cp437Alias(alias);
  caller.player_name = ("[" + *tag + "]" + caller.alias).substr(0, kPlayerNameMost);
  return admission;
}

}  // namespace zb
