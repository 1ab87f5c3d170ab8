// Which mount holds a folder, and what it means for a folder shared by several machines.
#include "platform/mount_info.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zb {
namespace {

// Laid out like Linux's /proc/self/mountinfo: the fifth field is the mount point, and the file
// system type, source and options follow the lone dash. A space in a mount point is written as
// \040, and the last line has no dash and must be passed over.
const char kMountInfo[] =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "30 22 0:26 / /srv rw,relatime shared:9 - ext4 /dev/sdb1 rw\n"
    "41 30 0:40 / /srv/bbs rw,relatime shared:20 - nfs4 fs:/export/bbs "
    "rw,vers=4.2,rsize=1048576,hard,proto=tcp,sec=sys,local_lock=none,addr=10.0.0.2\n"
    "42 22 0:41 / /mnt/door\\040folder rw,relatime - nfs fs:/door rw,vers=3,nolock,lookupcache=none\n"
    "43 22 0:42 / /mnt/share rw,relatime - cifs //fs/share rw,vers=3.1.1,nobrl\n"
    "44 22 0:43 / /home/sysop/remote rw,nosuid,nodev - fuse.sshfs sysop@fs:/bbs rw,user_id=1000\n"
    "45 22 0:44 / /mnt/nfs-strict rw,relatime - nfs4 fs:/door rw,vers=4.1,noac,local_lock=flock\n"
    "46 22 0:45 / /mnt/good rw - nfs4 fs:/door rw,vers=4.2,lookupcache=none,local_lock=none\n"
    "garbage line without the separator\n";

// Several mounts can hold one path: /srv/bbs/doors/zorbelin lies under /, /srv and /srv/bbs, and
// the deepest one must be chosen.
TEST(MountInfo, FindsTheInnermostMountHoldingThePath) {
  const struct {
    const char* path;
    const char* point;
    const char* type;
  } cases[] = {
      {"/srv/bbs/doors/zorbelin", "/srv/bbs", "nfs4"},
      {"/srv/bbs", "/srv/bbs", "nfs4"},
      {"/srv/bbsx/door", "/srv", "ext4"},  // a name that only starts like the mount point
      {"/srv", "/srv", "ext4"},
      {"/tmp/door", "/", "ext4"},
      {"/mnt/door folder/zorbelin", "/mnt/door folder", "nfs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto mount = MountOf(kMountInfo, c.path);
    // ASSERT leaves the test here when there is no mount, so the empty optional is not
    // dereferenced below.
    ASSERT_TRUE(mount.has_value());
    EXPECT_EQ(mount->mount_point, c.point);
    EXPECT_EQ(mount->type, c.type);
  }
  EXPECT_FALSE(MountOf("no mounts here\n", "/srv").has_value());
}

TEST(MountInfo, NamesWhatASharedFolderRisks) {
  const struct {
    const char* path;
    // Local disks give an empty list. Each network mount in the table gives exactly one line, even
    // /mnt/good, whose options bring up none of the specific warnings.
    std::vector<std::string> concerns;  // the start of each line
  } cases[] = {
      {"/tmp/door", {}},
      {"/srv/door", {}},
      {"/srv/bbs/door", {"NFS caches name lookups"}},
      {"/mnt/door folder", {"NFS mounted with nolock"}},
      {"/mnt/nfs-strict", {"NFS mounted with local_lock"}},
      {"/mnt/share", {"SMB mounted with nobrl"}},
      {"/home/sysop/remote/door", {"on fuse.sshfs: "}},
      {"/mnt/good/door", {"on NFS: "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto mount = MountOf(kMountInfo, c.path);
    ASSERT_TRUE(mount.has_value());
    const std::vector<std::string> got = SharedFolderConcerns(*mount);
    // The sizes must match before the loop, which uses one index for both lists. The message looks
    // at got[0] only when there is one.
    ASSERT_EQ(got.size(), c.concerns.size()) << (got.empty() ? "" : got[0]);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].find(c.concerns[i]), 0u) << got[i];
  }
}

}  // namespace
}  // namespace zb
