// Letting a board's caller in: the server user's form, the board, its state and its
// secret decide, each refusal with its cause for the sysop and a short line for the
// caller; the secret is in neither.
#include "door/board_admission.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/rlogin_protocol.hpp"

namespace zb {
namespace {

// Drives AdmitBoardCaller with rlogin startups built by hand and a boards text held in memory.
// Admit puts the secret in the client user and "[TAG]alias" in the server user, and Boards
// supplies one board that is on, one that is off and one that is on with an empty secret. The
// first test follows a caller who gets in, down to the player name; the second checks the tag,
// cause and caller's line of each refusal.
const std::string kSecret = "S3cr3t_S3cr3t-S3cr3t_xyz";

// NUL is switched on and its hash is a real one, so a caller who sends an empty secret can be
// refused for nothing but the secret.
std::string Boards() {
  return "# boards\nSYN on 45 " + HashBoardSecret(kSecret) + " Kalevan Kaupunki\nOFF off 60 " +
         HashBoardSecret(kSecret) + " Suljettu\nNUL on 60 " + HashBoardSecret("") + " Tyhjä\n";
}

// Passing nullopt for `boards` stands for a missing boards file, which has a cause of its own.
Admission Admit(const std::string& client, const std::string& server,
                const std::optional<std::string>& boards = Boards()) {
  RloginStartup startup;
  startup.client_user = client;
  startup.server_user = server;
  startup.terminal_type = "ansi-bbs";
  return AdmitBoardCaller(startup, boards);
}

TEST(AdmitBoardCaller, LetsInACallerOfAKnownBoardWithItsSecret) {
  // The tag in small letters and the spaces around the alias are deliberate: the tag comes back in
  // capitals and the alias trimmed, with its inner space kept.
  const Admission admission = Admit(kSecret, "[syn]  Anna Liisa ");
  ASSERT_TRUE(admission.caller.has_value()) << admission.cause;
  EXPECT_EQ(admission.tag, "SYN");
  EXPECT_EQ(admission.caller->board.minutes, 45);
  EXPECT_EQ(admission.caller->board.name, "Kalevan Kaupunki");
  EXPECT_EQ(admission.caller->alias, "Anna Liisa");
  EXPECT_EQ(admission.caller->player_name, "[SYN]Anna Liisa");
  // A player name holds 30 characters; "[SYN]" takes 5, so 25 of the 40 are left.
  EXPECT_EQ(Admit(kSecret, "[SYN]" + std::string(40, 'x')).caller->player_name, "[SYN]" + std::string(25, 'x'));
  // These two bytes are not valid UTF-8, so they are left as CP437.
  EXPECT_EQ(Admit(kSecret, "[SYN]\x8e\x84").caller->alias, "\x8e\x84") << "CP437 letters pass";
  EXPECT_EQ(Admit(kSecret, "[SYN]\xc3\x84ij\xc3\xa4").caller->alias, "\x8eij\x84") << "a UTF-8 alias becomes CP437";
  EXPECT_EQ(Admit(kSecret, "[SYN]\xe2\x82\xac").caller->alias, "\xe2\x82\xac") << "no euro sign in CP437: bytes kept";
}

TEST(AdmitBoardCaller, TurnsAwayEachFaultWithItsCause) {
  struct Case {
    std::string client, server;
    std::optional<std::string> boards;
    const char* tag;
    const char* cause;
  };
  const char* const kForm = "rlogin: the server user is not \"[TAG]alias\" with a tag of 1-8 of A-Z and 0-9";
  const Case cases[] = {
      {kSecret, "Anna", Boards(), "", kForm},
      {kSecret, "[SYN Anna", Boards(), "", kForm},
      {kSecret, "[]Anna", Boards(), "", kForm},
      {kSecret, "[S-N]Anna", Boards(), "", kForm},
      {"[SYN]Anna", kSecret, Boards(), "",
       "rlogin: the server user is not \"[TAG]alias\" with a tag of 1-8 of A-Z and 0-9; the client user is of that "
       "form: the gate sends the two the other way round"},
      {kSecret, "[SYN]", Boards(), "SYN", "rlogin: board SYN: the caller's alias is empty"},
      {kSecret, "[SYN]   ", Boards(), "SYN", "rlogin: board SYN: the caller's alias is empty"},
      {kSecret, "[SYN]An\x1b[2Jna", Boards(), "SYN", "rlogin: board SYN: the caller's alias holds control bytes"},
      {kSecret, "[SYN]Anna", std::nullopt, "SYN", "rlogin: there is no boards file zorbeln.brd; no board is admitted"},
      {kSecret, "[ABC]Anna", Boards(), "ABC", "rlogin: board ABC is not in zorbeln.brd"},
      {kSecret, "[OFF]Anna", Boards(), "OFF", "rlogin: board OFF is switched off"},
      {"bad-guess", "[SYN]Anna", Boards(), "SYN", "rlogin: board SYN: the gate's secret is wrong"},
      {kSecret + "x", "[SYN]Anna", Boards(), "SYN", "rlogin: board SYN: the gate's secret is wrong"},
      {"", "[NUL]Anna", Boards(), "NUL", "rlogin: board NUL: the gate's secret is wrong"},
  };
  for (const Case& c : cases) {
    const Admission admission = Admit(c.client, c.server, c.boards);
    EXPECT_FALSE(admission.caller.has_value()) << c.server;
    // The tag is reported even for a caller who is refused, as soon as the server user has the
    // right form; for a malformed one it is empty.
    EXPECT_EQ(admission.tag, c.tag) << c.server;
    EXPECT_EQ(admission.cause, c.cause) << c.server;
    EXPECT_FALSE(admission.caller_line.empty()) << c.server;
    EXPECT_EQ(admission.caller_line.find("\n"), std::string::npos);
    // An empty string is found in any text, so the case with an empty client user looks for a byte
    // that no cause holds.
    EXPECT_EQ(admission.cause.find(c.client.empty() ? "\x01" : c.client), std::string::npos)
        << "no secret in the cause";
  }
}

}  // namespace
}  // namespace zb
