// The mount a folder lies on, read from /proc/self/mountinfo: its file-system type and
// options, for telling a sysop how a shared folder's locks and renames will behave.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zb {

struct MountFacts {
  std::string mount_point;
  std::string type;                  // "ext4", "nfs4", "cifs", "fuse.sshfs", ...
  std::vector<std::string> options;  // the mount's and the file system's, in that order
};

// The entry of `mountinfo` (the text of /proc/self/mountinfo) whose mount point is the
// longest one holding `absolute_path`; the last such entry wins, as a later mount hides
// an earlier one on the same point. Nullopt when no line parses.
std::optional<MountFacts> MountOf(std::string_view mountinfo, std::string_view absolute_path);

// What such a mount means for nodes on several machines sharing the folder: one line
// per concern, none for a local file system.
std::vector<std::string> SharedFolderConcerns(const MountFacts& mount);

}  // namespace zb
