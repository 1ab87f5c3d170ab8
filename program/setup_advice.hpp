// What `zorbelin --check` tells the sysop to do about a problem: the chmod or chown line
// for a file the BBS user cannot write (one chown -R for a folder that is wholly another's), who holds the register's
// lock, a summary of a register with many faults, and where the installed door files lie.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zb {

// The command that lets the user running the check write `path` (a file or a folder):
// "chmod u+w PATH" for the user's own, "chmod g+w PATH" where the user is in its group,
// else "sudo chown USER PATH".
std::string PermissionFix(const std::string& path);

// The same for reading `path`: "chmod u+r PATH" for the user's own, "chmod g+r PATH"
// where the user is in its group, else "sudo chown USER PATH". With `owner_only` (a file
// only its owner may read) "chmod 600 PATH" for the user's own, else the chown.
std::string ReadPermissionFix(const std::string& path, bool owner_only = false);

// "sudo chown -R USER: FOLDER" when `folder` and every file in it (links aside) belong to
// others than the user running the check, none of them to a group of that user: one line
// then mends what PermissionFix would mend file by file. Empty otherwise.
std::string WholeFolderChown(const std::string& folder);

struct LockHolder {
  int pid = 0;
  std::string command;                  // its name, where the system shows it
  std::optional<long> running_seconds;  // how long the process has been running
};

// The process that holds an flock on the file open as `fd`, as /proc/locks shows it.
std::optional<LockHolder> FlockHolder(int fd);

// Problem lines (each "slot N: ...", or about the whole file) as at most `first` of them
// after one line that counts the slots and the problems by kind, when there are more
// than `first`; otherwise as they are.
std::vector<std::string> SummarisedProblems(const std::vector<std::string>& problems, std::size_t first);

// The folder of ready door files installed beside the program `program` (PREFIX/bin/...):
// PREFIX/share/zorbelin/door, or for a door folder whose line 8 names the catalogue
// `catalogue` (its file name counts, in any letter case) the installed folder that holds
// that catalogue (door-en for zorbeln-en.po), so that a file copied from it is in the
// folder's language. Empty when there is none.
std::string InstalledDoorFolderBeside(const std::filesystem::path& program, std::string_view catalogue);

// The same beside this program.
std::string InstalledDoorFolder(std::string_view catalogue = {});

// The installed copy of `catalogue` (an installed door folder's file of that name), beside
// this program; empty when there is none.
std::string InstalledCatalogue(std::string_view catalogue);

}  // namespace zb
