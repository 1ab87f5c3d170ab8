// zorbeln-reg league init | export | import | bulletins: the board's part in a league over
// binkd (see game/league_exchange.hpp).
#include <ctime>
#include <string>

#include "game/league_exchange.hpp"
#include "tools/reg/reg_tool.hpp"

namespace zb::reg {
namespace {

// Hands the words after league to one of four handlers. Each checks its word count, calls into the
// league exchange and turns the answer into an exit status. The exchange answers with an error
// line, where an empty one means success, so the handlers pass a non-empty one to Fail. Results go
// to stdout, refusals and errors to stderr.
int Init(const Args& args) {
  if (args.size() != 2)
    return UsageError("league init needs ADDRESS and \"BOARD NAME\" (league init 2:250/1 \"My BBS\")");
  std::string public_line;
  const std::string why = InitLeague(args[0], args[1], public_line);
  if (!why.empty()) return Fail(why);
  Print(
      "the secret key is in zorbeln.key (mode 0600; keep it there, send it to nobody)\n"
      "send this public line to the hub; it goes in every member's zorbeln.league as \"member LINE\":\n" +
      public_line + "\n");
  return 0;
}

int ExportPacket(const Args& args) {
  if (const auto wrong = WrongCount(args, 0, "")) return *wrong;
  const auto players = Load();
  std::string report;
  const std::string why = ExportLeague(*players, std::time(nullptr), report);
  if (!why.empty()) return Fail(why);
  Print(report);
  return 0;
}

int ImportPackets(const Args& args) {
  if (const auto wrong = WrongCount(args, 0, "")) return *wrong;
  LeagueImport result;
  const std::string why = ImportLeague(std::time(nullptr), result);
  // Comes before the check of why, so refusals already collected are still named when the import
  // as a whole fails.
  for (const std::string& refused : result.refused) std::fprintf(stderr, "zorbeln-reg: refused %s\n", refused.c_str());
  if (!why.empty()) return Fail(why);
  std::string report = std::to_string(result.accepted) + " accepted, " + std::to_string(result.refused.size()) +
                       " refused, " + std::to_string(result.already_held) + " already held\n";
  for (const std::string& relayed : result.relayed) report += "passed on " + relayed + "\n";
  Print(report);
  // One refusal is enough to fail the run: 3 accepted and 1 refused prints the whole report and
  // still exits with 1.
  return result.refused.empty() ? 0 : kFailed;
}

int Bulletins(const Args& args) {
  if (const auto wrong = WrongCount(args, 0, "")) return *wrong;
  const std::string why = WriteLeagueBulletins();
  return why.empty() ? 0 : Fail(why);
}

}  // namespace

int League(const Args& args, const Tool&) {
  if (args.empty()) return UsageError("league needs init, export, import or bulletins");
  // The check above makes sure args[0] exists, so begin() + 1 is at most end(); a command word
  // alone gives an empty rest.
  const Args rest(args.begin() + 1, args.end());
  if (args[0] == "init") return Init(rest);
  if (args[0] == "export") return ExportPacket(rest);
  if (args[0] == "import") return ImportPackets(rest);
  if (args[0] == "bulletins") return Bulletins(rest);
  return UsageError("unknown league command " + InQuotes(args[0]));
}

}  // namespace zb::reg
