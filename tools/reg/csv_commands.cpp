// zorbeln-reg export and import: the players as CSV or JSON, and a register made from a CSV.
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/files.hpp"
#include "register/register_file.hpp"
#include "register/register_table.hpp"
#include "tools/reg/reg_tool.hpp"

namespace zb::reg {

int Export(const Args& args, const Tool& tool) {
  if (args.size() != 1 || (args[0] != "--csv" && args[0] != "--json")) return Usage();
  const auto players = Load();
  const auto rows = PlayersBySlot(*players);
  Print(args[0] == "--csv" ? CsvOf(rows, tool.calendar) : JsonOf(rows, tool.calendar));
  return 0;
}

int Import(const Args& args, const Tool& tool) {
  if (args.size() != 1) return Usage();
  // Named from where the tool was started, not from the register's folder.
  const std::string csv_path = (tool.started_in / args[0]).string();
  const auto text = TryReadFile(csv_path);
  if (!text) return Fail(csv_path + ": cannot read: " + std::strerror(errno));
  const CsvRead read = ReadPlayersCsv(*text);
  if (!read.error.empty()) return Fail(csv_path + ": " + read.error + "; nothing was changed");
  // Nothing goes in that `check` would then call a problem.
  auto imported = std::make_unique<PlayerRegister>();
  ReplacePlayers(*imported, read.rows);
  const auto& bytes = imported->Raw();
  const auto problems = ProblemsOf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), tool);
  if (!problems.empty()) return Fail(csv_path + ": " + problems.front() + "; nothing was changed");
  ChangeRegister([&](PlayerRegister& players) {
    ReplacePlayers(players, read.rows);
    return true;
  });
  Print(std::to_string(read.rows.size()) + " player(s) imported\n");
  return 0;
}

}  // namespace zb::reg
