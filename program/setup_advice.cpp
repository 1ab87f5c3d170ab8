// The advice of the set-up check: permission mends, the lock's holder, problem summaries.
#include "program/setup_advice.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "platform/files.hpp"

namespace zb {
namespace {

// Turns a failing path, a busy lock or a long problem list into text the sysop can act on; nothing
// here changes a file or runs a command. The permission functions stat the path and choose between
// chmod and chown by who owns it. FlockHolder matches an open descriptor against /proc/locks and
// then asks /proc about the process. SummarisedProblems groups problem lines by the shape KindOf
// gives them. The lookups of installed files start from the running program's own path and search
// the share folder beside it.
std::string UserName() {
  if (const passwd* pw = ::getpwuid(::geteuid())) return pw->pw_name;
  return std::to_string(::geteuid());
}

// The effective group is tested by itself because getgroups need not list it. When getgroups fails
// it returns -1, which std::max turns into an empty range, so the search finds nothing.
bool InGroup(gid_t gid) {
  if (::getegid() == gid) return true;
  gid_t groups[256];
  const int n = ::getgroups(256, groups);
  return std::find(groups, groups + std::max(n, 0), gid) != groups + std::max(n, 0);
}

// "slot 17: negative score -4" is of the kind "negative score N".
std::string KindOf(std::string_view problem) {
  // Without the slot prefix the same fault in slots 17 and 900 counts as one kind.
  if (problem.starts_with("slot ")) {
    if (const auto colon = problem.find(": "); colon != std::string_view::npos) problem.remove_prefix(colon + 2);
  }
  std::string kind;
  bool in_quotes = false;
  for (std::size_t i = 0; i < problem.size(); ++i) {
    const char c = problem[i];
    // The opening quote writes the placeholder and the closing one just ends the skipping, so
    // lines that differ only in a quoted name fall together.
    if (c == '"') {
      if (!in_quotes) kind += "\"...\"";
      in_quotes = !in_quotes;
    } else if (in_quotes) {
      continue;
    } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      // A run of digits gives a single N: "7 bytes" and "1200 bytes" both become "N bytes".
      if (kind.empty() || kind.back() != 'N') kind += 'N';
    } else {
      kind += c;
    }
  }
  return kind;
}

// Subtracts the start time from the uptime, both counted in seconds from boot. With 100 ticks a
// second, a start at tick 360000 is 3600 s; an uptime of 3725.50 then gives 125, the fraction cut
// off.
std::optional<long> RunningSeconds(int pid) {
  const auto stat = TryReadFile("/proc/" + std::to_string(pid) + "/stat");
  const auto uptime = TryReadFile("/proc/uptime");
  if (!stat || !uptime) return std::nullopt;
  // Field 22, start time in clock ticks after boot, counted after the command's ")".
  const auto close = stat->rfind(')');
  // The search runs from the end because a command name may itself hold spaces and brackets.
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat->substr(close + 2));
  std::string field;
  // The extraction in the condition does the work: the first word after the bracket is field 3, so
  // the loop ends with field 22 in `field`.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  const long ticks = ::sysconf(_SC_CLK_TCK);
  try {
    const double started = std::stod(field) / static_cast<double>(ticks > 0 ? ticks : 100);
    return static_cast<long>(std::stod(*uptime) - started);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

// The path is made absolute so that the printed command works from whatever folder the sysop types
// it in.
std::string PermissionFix(const std::string& given) {
  std::error_code err;
  const auto absolute = std::filesystem::absolute(given, err).lexically_normal();
  std::string path = err ? given : absolute.string();
  // "/srv/door/" loses its last slash; the length test keeps "/" itself whole.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat st {};
  // A path that stat cannot reach gets the mkdir line, which CheckLeagueFolder relies on for a
  // missing folder.
  if (::stat(path.c_str(), &st) != 0) return "mkdir -p " + path;
  const bool folder = S_ISDIR(st.st_mode);
  // Making or renaming a file in a folder takes search permission as well as write permission.
  const std::string bits = folder ? "wx" : "w";
  // Ownership is tested before the group because the system judges an owner by the owner bits
  // alone, whatever the group bits would grant.
  if (st.st_uid == ::geteuid()) return "chmod u+" + bits + " " + path;
  if (InGroup(st.st_gid)) return "chmod g+" + bits + " " + path;
  return "sudo chown " + UserName() + " " + path;
}

std::string ReadPermissionFix(const std::string& given, bool owner_only) {
  std::error_code err;
  const auto absolute = std::filesystem::absolute(given, err).lexically_normal();
  const std::string path = err ? given : absolute.string();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return PermissionFix(path);
  if (st.st_uid == ::geteuid()) return (owner_only ? "chmod 600 " : "chmod u+r ") + path;
  // For an owner-only file the group step is passed over, since opening it to the group would
  // break that rule; another user's file then gets the chown.
  if (!owner_only && InGroup(st.st_gid)) return "chmod g+r " + path;
  return "sudo chown " + UserName() + " " + path;
}

std::string WholeFolderChown(const std::string& given) {
  std::error_code err;
  const std::filesystem::path folder = std::filesystem::canonical(given, err);
  if (err) return {};
  const auto others = [](const struct stat& st) { return st.st_uid != ::geteuid() && !InGroup(st.st_gid); };
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !others(st)) return {};
  std::filesystem::directory_iterator entry(folder, err);
  for (; !err && entry != std::filesystem::directory_iterator(); entry.increment(err)) {
    // lstat judges a link as the link itself, so a link to a file elsewhere neither supports nor
    // rules out the advice.
    if (::lstat(entry->path().c_str(), &st) != 0) return {};
    // One entry that the user owns or shares through a group is enough to withhold the recursive
    // chown.
    if (!S_ISLNK(st.st_mode) && !others(st)) return {};
  }
  // An error while listing also ends the loop, so it is tested again here: a half-read folder must
  // not pass for a whole one.
  if (err) return {};
  // The colon after the name makes chown set the group to that user's login group too.
  return "sudo chown -R " + UserName() + ": " + folder.string();
}

std::optional<LockHolder> FlockHolder(int fd) {
  struct stat st {};
  const auto locks = TryReadFile("/proc/locks");
  if (!locks || ::fstat(fd, &st) != 0) return std::nullopt;
  char device[64];
  // Builds the key in the form /proc/locks prints: device numbers in hex, inode in decimal. Major
  // 8, minor 2 and inode 131 give "08:02:131".
  std::snprintf(device, sizeof device, "%02x:%02x:%lu", ::major(st.st_dev), ::minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  std::istringstream lines(*locks);
  for (std::string line; std::getline(lines, line);) {
    // "1: FLOCK  ADVISORY  WRITE 4242 08:02:131 0 EOF"; a waiter's line has "->".
    std::istringstream words(line);
    std::string number, kind, mode, access, pid, where;
    if (!(words >> number >> kind) || kind == "->" || kind != "FLOCK") continue;
    if (!(words >> mode >> access >> pid >> where) || where != device) continue;
    LockHolder holder;
    try {
      holder.pid = std::stoi(pid);
    } catch (const std::exception&) {
      continue;
    }
    if (const auto comm = TryReadFile("/proc/" + pid + "/comm")) {
      holder.command = *comm;
      while (!holder.command.empty() && holder.command.back() == '\n') holder.command.pop_back();
    }
    holder.running_seconds = RunningSeconds(holder.pid);
    return holder;
  }
  return std::nullopt;
}

std::vector<std::string> SummarisedProblems(const std::vector<std::string>& problems, std::size_t first) {
  // With `first` at 10, ten problems come back unchanged, while 25 come back as 11 lines: the
  // summary and the first ten.
  if (problems.size() <= first) return problems;
  std::set<std::string> slots;
  std::map<std::string, std::size_t> kinds;
  for (const std::string& problem : problems) {
    // The set counts a slot once however many problems it has; a problem about the whole file adds
    // a kind but no slot.
    if (problem.starts_with("slot ")) slots.insert(problem.substr(0, problem.find(':')));
    ++kinds[KindOf(problem)];
  }
  std::vector<std::pair<std::string, std::size_t>> by_count(kinds.begin(), kinds.end());
  // The pairs arrive from the map in alphabetical order and the sort is stable, so kinds with
  // equal counts stay alphabetical.
  std::stable_sort(by_count.begin(), by_count.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string head =
      std::to_string(problems.size()) + " problems in " + std::to_string(slots.size()) + " of 1600 slots:";
  const char* separator = " ";
  for (const auto& [kind, count] : by_count) {
    head += separator + std::to_string(count) + " x " + kind;
    separator = ", ";
  }
  head += "; the first " + std::to_string(first) + " follow (zorbeln-reg check lists all)";
  std::vector<std::string> out{head};
  out.insert(out.end(), problems.begin(), problems.begin() + static_cast<std::ptrdiff_t>(first));
  return out;
}

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Asks /proc for the running binary, as argv[0] may be a bare name found through PATH.
std::filesystem::path ThisProgram() {
  std::error_code err;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", err);
  return err ? std::filesystem::path() : exe;
}

// The file named `catalogue` in a share/zorbelin/door* folder beside `program`, or empty.
std::filesystem::path CatalogueBeside(const std::filesystem::path& program, std::string_view catalogue) {
  const std::string wanted = Lower(std::filesystem::path(catalogue).filename().string());
  if (program.empty() || wanted.empty()) return {};
  std::error_code err;
  // Two steps up from the binary: /usr/local/bin/zorbelin leads to /usr/local/share/zorbelin. If
  // that folder is missing, the error code leaves the listing empty.
  const auto share = program.parent_path().parent_path() / "share" / "zorbelin";
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(share, err)) {
    if (entry.is_directory(err) && entry.path().filename().string().starts_with("door"))
      folders.push_back(entry.path());
  }
  // Directory listings come in no fixed order; sorting makes the folder that wins the same on each
  // run.
  std::sort(folders.begin(), folders.end());
  for (const auto& folder : folders) {
    for (const auto& file : std::filesystem::directory_iterator(folder, err)) {
      if (file.is_regular_file(err) && Lower(file.path().filename().string()) == wanted) return file.path();
    }
  }
  return {};
}

}  // namespace

// A folder that holds the wanted catalogue goes before the plain `door` folder, which serves when
// no catalogue is named or none matches.
std::string InstalledDoorFolderBeside(const std::filesystem::path& program, std::string_view catalogue) {
  if (program.empty()) return {};
  if (const auto file = CatalogueBeside(program, catalogue); !file.empty()) return file.parent_path().string();
  std::error_code err;
  const auto door = program.parent_path().parent_path() / "share" / "zorbelin" / "door";
  return std::filesystem::is_directory(door, err) ? door.string() : std::string();
}

std::string InstalledDoorFolder(std::string_view catalogue) {
  return InstalledDoorFolderBeside(ThisProgram(), catalogue);
}

std::string InstalledCatalogue(std::string_view catalogue) {
  return CatalogueBeside(ThisProgram(), catalogue).string();
}

}  // namespace zb
