// Reading mountinfo lines: "id parent major:minor root mount-point options [tags] - type
// source super-options", with spaces and other bytes in paths written as \ooo.
#include "platform/mount_info.hpp"

#include <algorithm>

namespace zb {
namespace {

// Finds the mount a path lies on in mountinfo text and turns its type and options into warnings
// about sharing the folder between machines. MountOf cuts each line into fields at spaces, undoes
// the escapes in the mount point and keeps the longest point that holds the path. The fields are
// views into the caller's text, while MountFacts owns its strings, so the result outlives that
// text. SharedFolderConcerns then looks only at the type and the merged option list.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) fields.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return fields;
}

// Runs on a field after the line is split, so a decoded space cannot break the path in two. \040
// gives 0*64 + 4*8 + 0 = 32, a space; a backslash without three octal digits after it is copied as
// it stands.
std::string Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto octal = [&](std::size_t k) { return text[k] >= '0' && text[k] <= '7'; };
    if (text[i] == '\\' && i + 3 < text.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
      i += 3;
      continue;
    }
    out += text[i];
  }
  return out;
}

// Appends, so the two calls for one mount build a single list; empty items are dropped.
void AddOptions(std::string_view list, std::vector<std::string>& out) {
  std::size_t at = 0;
  while (at <= list.size()) {
    const std::size_t end = std::min(list.find(',', at), list.size());
    if (end > at) out.emplace_back(list.substr(at, end - at));
    at = end + 1;
  }
}

// True when `path` lies on the mount point (the point itself or below it).
bool Holds(std::string_view point, std::string_view path) {
  // The root needs its own case: in /srv the byte after "/" is s, so the test below would refuse
  // it.
  if (point == "/") return true;
  // The slash test keeps /mnt/a from holding /mnt/ab; it is reached only when the path is longer
  // than the point.
  return path.starts_with(point) && (path.size() == point.size() || path[point.size()] == '/');
}

bool Has(const MountFacts& mount, std::string_view option) {
  return std::find(mount.options.begin(), mount.options.end(), option) != mount.options.end();
}

}  // namespace

std::optional<MountFacts> MountOf(std::string_view mountinfo, std::string_view absolute_path) {
  std::optional<MountFacts> best;
  std::size_t at = 0;
  while (at < mountinfo.size()) {
    const std::size_t end = std::min(mountinfo.find('\n', at), mountinfo.size());
    const std::vector<std::string_view> fields = Fields(mountinfo.substr(at, end - at));
    at = end + 1;
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    // Six fields before the optional tags, and type, source and super options after "-".
    if (dash == fields.end() || dash - fields.begin() < 6 || fields.end() - dash < 4) continue;
    MountFacts mount;
    mount.mount_point = Unescaped(fields[4]);
    if (!Holds(mount.mount_point, absolute_path)) continue;
    mount.type = std::string(dash[1]);
    AddOptions(fields[5], mount.options);
    AddOptions(dash[3], mount.options);
    // Each candidate here holds the path, so equal length means the same point and >= lets the
    // later line win. For /srv/bbs, /srv beats / whichever comes first.
    if (!best || mount.mount_point.size() >= best->mount_point.size()) best = std::move(mount);
  }
  return best;
}

std::vector<std::string> SharedFolderConcerns(const MountFacts& mount) {
  std::vector<std::string> concerns;
  const std::string& type = mount.type;
  if (type == "nfs" || type == "nfs4") {
    if (Has(mount, "nolock")) {
      concerns.push_back("NFS mounted with nolock: the register's lock excludes nothing on other machines");
    }
    if (Has(mount, "local_lock=flock") || Has(mount, "local_lock=all")) {
      concerns.push_back("NFS mounted with local_lock: the register's lock excludes nothing on other machines");
    }
    if (!Has(mount, "lookupcache=none") && !Has(mount, "noac")) {
      concerns.push_back(
          "NFS caches name lookups: mount with lookupcache=none (or noac) so a save reads the "
          "register the last save renamed into place");
    }
    // The list is still empty only when no NFS test above fired, so an NFS mount yields at least
    // one line.
    if (concerns.empty()) concerns.push_back("on NFS: as mounted, its locks and renames can serve several machines");
  } else if (type == "cifs" || type == "smb3" || type == "smbfs") {
    if (Has(mount, "nobrl")) {
      concerns.push_back("SMB mounted with nobrl: the register's lock excludes nothing on other machines");
    } else {
      concerns.push_back("on SMB: hold the lock on one machine and check on another before nodes share it");
    }
  } else if (type.starts_with("fuse")) {
    concerns.push_back("on " + type + ": FUSE file systems seldom share locks between machines or rename atomically");
  } else if (type == "ceph" || type == "gpfs" || type == "glusterfs" || type == "9p") {
    concerns.push_back("on " + type + ": hold the lock on one machine and check on another before nodes share it");
  }
  return concerns;
}

}  // namespace zb
