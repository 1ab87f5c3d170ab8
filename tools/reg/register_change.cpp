// A change of the register by the tool, kept in step with what callers and the sysop see:
// under the door's lock the register is changed and saved, then both bulletins are
// rewritten from it as the next visit would write them, and every player the change
// touched gets one audit line in the visit log, before the lock is let go.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/bulletins.hpp"
#include "game/settings.hpp"
#include "game/visit_log.hpp"
#include "platform/files.hpp"
#include "platform/local_time.hpp"
#include "platform/program_exit.hpp"
#include "register/register_file.hpp"
#include "register/register_names.hpp"
#include "register/register_table.hpp"
#include "tools/reg/reg_tool.hpp"

namespace zb::reg {
namespace {

// A day as the rows and the CSV write it; a slot that is no player's is "free".
std::string AuditDayText(std::int32_t stamp, const DayStampCalendar& calendar) {
  return stamp == 0 ? "free" : DayText(stamp, calendar);
}

void Warn(std::string_view text) {
  text = SysopText(text);
  std::fprintf(stderr, "zorbeln-reg: warning: %.*s\n", static_cast<int>(text.size()), text.data());
}

// One line per slot whose record differs: what became of which player, the fields that
// changed with their values before and after.
std::string AuditLines(const PlayerRegister& before, const PlayerRegister& after, const DayStampCalendar& calendar,
                       const std::string& extra) {
  const std::string head =
      "time=" + Iso8601(LocalTimeNow()) + " program=zorbeln-reg command=" + std::string(CurrentCommand());
  std::string lines;
  for (int slot = 1; slot <= kRecordCount; ++slot) {
    const bool was = before.DayStamp(slot) != 0;
    const bool is = after.DayStamp(slot) != 0;
    if (!was && !is) continue;
    const bool same_name = before.Name(slot) == after.Name(slot);
    if (same_name && before.DayStamp(slot) == after.DayStamp(slot) && before.Score(slot) == after.Score(slot) &&
        before.GamesLeft(slot) == after.GamesLeft(slot))
      continue;
    std::string line = head;
    line += std::string(" change=") + (!was ? "added" : !is ? "removed" : "changed");
    line += " slot=" + std::to_string(slot);
    line += " user=" + LogfmtQuoted(NameAsUtf8((was ? before : after).Name(slot)));
    if (was && is && !same_name) line += " user_after=" + LogfmtQuoted(NameAsUtf8(after.Name(slot)));
    auto field = [&](const char* key, const std::string& old_value, const std::string& new_value) {
      if (old_value == new_value) return;
      line += std::string(" ") + key + "_before=" + old_value + " " + key + "_after=" + new_value;
    };
    field("score", std::to_string(before.Score(slot)), std::to_string(after.Score(slot)));
    field("games", std::to_string(before.GamesLeft(slot)), std::to_string(after.GamesLeft(slot)));
    field("day", AuditDayText(before.DayStamp(slot), calendar), AuditDayText(after.DayStamp(slot), calendar));
    if (!extra.empty()) line += " " + extra;
    lines += line + "\n";
  }
  return lines;
}

std::string UserName(uid_t uid) {
  if (const passwd* user = ::getpwuid(uid)) return user->pw_name;
  return "uid " + std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  if (const group* g = ::getgrgid(gid)) return g->gr_name;
  return "gid " + std::to_string(gid);
}

bool InGroup(gid_t gid) {
  if (gid == ::getegid()) return true;
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
  const int got = ::getgroups(count, groups.data());
  return std::find(groups.begin(), groups.begin() + std::max(got, 0), gid) != groups.begin() + std::max(got, 0);
}

// A save makes the register (and a bulletin, and a new lock) a new file: it stays the
// owner's and group's only where the system lets this process give it to them. Where it
// would not (another user running the tool), nothing is changed: the door, run as the
// register's owner, could lose it.
void StopUnlessOwnersStay() {
  if (::geteuid() == 0) return;
  for (const std::string& path : {RegisterFilePath(), ResolveFileName(kRegisterLockName)}) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || (st.st_uid == ::geteuid() && InGroup(st.st_gid))) continue;
    StopProgram(kFailed, path + " belongs to " + UserName(st.st_uid) + " (group " + GroupName(st.st_gid) +
                             "), whose it must stay: run zorbeln-reg as " + UserName(st.st_uid) +
                             (st.st_uid == 0 ? "" : " or as root") + "; nothing was changed");
  }
}

}  // namespace

bool ChangeAndPublish(const std::function<bool(PlayerRegister&)>& change, const ChangeOptions& options) {
  StopUnlessOwnersStay();
  auto before = std::make_unique<PlayerRegister>();
  RegisterChange request;
  request.start_empty_when_missing = options.create_missing;
  request.change = [&](PlayerRegister& players) {
    *before = players;
    return change(players);
  };
  request.after_save = [&](const PlayerRegister& saved) {
    // Only a door folder has bulletins and a visit log to keep in step.
    if (!TryReadSettings()) return;
    try {
      RewriteBestPlayersBulletinFiles(saved);
    } catch (const ProgramExit& stop) {
      Warn(stop.sysop_message + " (the register was changed; the bulletins are as they were)");
    }
    const std::string lines = AuditLines(*before, saved, DayStampCalendar(SystemClock().Today()),
                                         options.audit_extra ? *options.audit_extra : std::string());
    if (lines.empty()) return;
    if (const std::string warning = AppendVisitLog(VisitLogTarget(std::getenv(kVisitLogVariable)), lines);
        !warning.empty())
      Warn(warning);
  };
  return ChangeRegister(request);
}

}  // namespace zb::reg
