// The atomic replace through symbolic links: the link stays and the file it points at
// gets the new content, written beside that file; a dangling link or a target folder
// that cannot be written stops with the error and changes nothing.
#include "platform/files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/program_exit.hpp"
#include "support/faulty_files.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

namespace fs = std::filesystem;

struct LinkCase {
  const char* label;
  std::string link_to;  // what the name "list.txt" points at; empty: a plain file
  std::string target;   // the file that must get the new content
};

TEST(ReplaceFileAtomically, ReplacesTheFileALinkPointsAtAndKeepsTheLink) {
  TempFolder folder;
  fs::create_directories("shown/deeper");
  const std::string shown = (folder.Path() / "shown").string();
  const LinkCase cases[] = {
      {"plain file", "", "list.txt"},
      {"absolute link to another folder", shown + "/list.txt", "shown/list.txt"},
      {"relative link", "shown/deeper/list.txt", "shown/deeper/list.txt"},
      {"link to a link", "second.lnk", "shown/other.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const char* name : {"list.txt", "second.lnk", "shown/list.txt", "shown/deeper/list.txt", "shown/other.txt"})
      fs::remove(name);
    fs::create_symlink("shown/other.txt", "second.lnk");
    WriteFile(c.target, "old");
    ::chmod(c.target.c_str(), 0640);
    if (!c.link_to.empty()) fs::create_symlink(c.link_to, "list.txt");

    FaultyFiles files;
    {
      FilesOverride use(files);
      ReplaceFileAtomically("list.txt", "new", "LIST.TXT");
    }
    EXPECT_EQ(fs::is_symlink("list.txt"), !c.link_to.empty());
    if (!c.link_to.empty()) {
      EXPECT_EQ(fs::read_symlink("list.txt").string(), c.link_to);
    }
    EXPECT_EQ(ReadFile(c.target), "new");
    struct stat st {};
    ASSERT_EQ(::stat(c.target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(files.created.size(), 1u);
    EXPECT_EQ(fs::canonical(fs::absolute(files.created[0]).parent_path()), fs::canonical(c.target).parent_path());
    EXPECT_FALSE(fs::exists(files.created[0]));
  }
}

TEST(ReplaceFileAtomically, ADanglingLinkOrAnUnwritableTargetFolderStopsAndChangesNothing) {
  TempFolder folder;
  fs::create_directory("shown");
  fs::create_symlink("shown/missing.txt", "dangling.txt");
  std::string line;
  try {
    ReplaceFileAtomically("dangling.txt", "new", "DANGLING.TXT");
  } catch (const ProgramExit& stop) {
    EXPECT_EQ(stop.code, 2);
    line = stop.sysop_message;
  }
  EXPECT_NE(line.find("DANGLING.TXT: cannot create"), std::string::npos) << line;
  EXPECT_TRUE(fs::is_symlink("dangling.txt"));
  EXPECT_TRUE(fs::is_empty("shown"));

  WriteFile("shown/list.txt", "old");
  fs::create_symlink("shown/list.txt", "list.txt");
  FaultyFiles files;
  files.create_fault = FaultyFiles::OpenFault{(fs::canonical(folder.Path()) / "shown/").string()};
  {
    FilesOverride use(files);
    EXPECT_EQ(StopCode([] { ReplaceFileAtomically("list.txt", "new", "LIST.TXT"); }), 5);
  }
  EXPECT_TRUE(fs::is_symlink("list.txt"));
  EXPECT_EQ(ReadFile("shown/list.txt"), "old");
}

struct LookupCase {
  const char* label;
  std::vector<std::string> files;  // in the folder
  const char* asked;               // as the door names it
  const char* found;
  int folder_reads;
};

TEST(ResolveFileName, TriesTheDoorsOwnSpellingsBeforeReadingTheFolder) {
  const LookupCase cases[] = {
      {"lower case, as the door writes it", {"zorbeln.cfg", "other.txt"}, "ZORBELN.CFG", "zorbeln.cfg", 0},
      {"the exact spelling", {"ZORBELN.CFG", "zorbeln.cfg"}, "ZORBELN.CFG", "ZORBELN.CFG", 0},
      {"mixed case, found by the read", {"Zorbeln.Cfg", "other.txt"}, "ZORBELN.CFG", "Zorbeln.Cfg", 1},
      {"missing: the name it gets", {"other.txt"}, "ZORBELN.USR", "zorbeln.usr", 1},
      {"in a sub-folder", {"sub/door.sys"}, "sub/DOOR.SYS", "sub/door.sys", 0},
      {"in a sub-folder, mixed case", {"sub/Door.Sys"}, "sub/DOOR.SYS", "sub/Door.Sys", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    for (const std::string& name : c.files) {
      fs::create_directories(fs::path(name).parent_path().empty() ? "." : fs::path(name).parent_path());
      WriteFile(name, "x");
    }
    FaultyFiles files;
    FilesOverride use(files);
    EXPECT_EQ(ResolveFileName(c.asked), c.found);
    EXPECT_EQ(files.folder_reads, c.folder_reads);
  }
}

TEST(ResolveFileName, AVisitReadsAFolderOnceForEveryLookupAndSweep) {
  TempFolder folder;
  WriteFile("Zorbeln.Cfg", "x");
  WriteFile("Bulletin.Ans", "x");
  WriteFile("left.over", "x");
  FaultyFiles files;
  FilesOverride use(files);
  {
    const OneFolderReadPerVisit visit;
    for (int round = 0; round < 3; ++round) {
      EXPECT_EQ(ResolveFileName("ZORBELN.CFG"), "Zorbeln.Cfg");
      EXPECT_EQ(ResolveFileName("ZORBELN.USR"), "zorbeln.usr");
      RemoveOldFiles(
          ".", [](std::string_view name) { return name == "left.over"; }, std::chrono::seconds(-10));
    }
    EXPECT_FALSE(fs::exists("left.over"));
    // A name remembered from the read but gone since is not handed out.
    fs::remove("Bulletin.Ans");
    EXPECT_EQ(ResolveFileName("BULLETIN.ANS"), "bulletin.ans");
    // A file the door makes under its own spelling is found without a read.
    WriteFile("zorbeln.usr", "x");
    EXPECT_EQ(ResolveFileName("ZORBELN.USR"), "zorbeln.usr");
    EXPECT_EQ(files.folder_reads, 1);
  }
  // The next visit reads the folder afresh.
  WriteFile("Zorbeln.Lck", "x");
  const OneFolderReadPerVisit next;
  EXPECT_EQ(ResolveFileName("ZORBELN.LCK"), "Zorbeln.Lck");
  EXPECT_EQ(files.folder_reads, 2);
}

// A busy folder: the visit's one read answers every look-up by its letters, whatever the
// order the names came in, a name that is only a prefix or an extension of another
// included, and gives the name the door makes for one that is not there.
TEST(ResolveFileName, AVisitFindsEachSpellingInAFolderOfManyNames) {
  TempFolder folder;
  for (int i = 0; i < 3000; ++i) WriteFile("Season" + std::to_string(i * 7 % 3000) + ".Txt", "x");
  WriteFile("ZORBELN", "x");
  WriteFile("Zorbeln.Cfg.Old", "x");
  WriteFile("zorbeln.cfG", "x");
  FaultyFiles files;
  FilesOverride use(files);
  const OneFolderReadPerVisit visit;
  const struct {
    const char* asked;
    const char* found;
  } cases[] = {
      {"SEASON0.TXT", "Season0.Txt"},
      {"SEASON1234.TXT", "Season1234.Txt"},
      {"SEASON2999.TXT", "Season2999.Txt"},
      {"SEASON3000.TXT", "season3000.txt"},
      {"SEASON12.TX", "season12.tx"},
      {"ZORBELN.CFG", "zorbeln.cfG"},
      {"zorbeln", "ZORBELN"},
      {"ZORBELN.CFG.OLD", "Zorbeln.Cfg.Old"},
      {"ZORBELN.CF", "zorbeln.cf"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveFileName(c.asked), c.found) << c.asked;
  EXPECT_EQ(files.folder_reads, 1);
}

// The program's own files: only a regular file is read, never blocking in the open, and
// never more of it than asked for, however large it claims to be.
TEST(OwnFiles, OnlyARegularFileIsReadAndOnlyAsFarAsAsked) {
  const TempFolder folder;
  WriteFile("plain.cfg", "one\r\ntwo\r\n");
  ASSERT_EQ(::mkfifo("fifo.cfg", 0600), 0);
  fs::create_symlink("/dev/zero", "zero.cfg");
  fs::create_directory("folder.cfg");
  {
    const int fd = ::open("sparse.usr", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 4LL << 30), 0);  // 4 GiB, nothing on the disk
    ::close(fd);
  }
  for (const char* name : {"fifo.cfg", "zero.cfg", "folder.cfg"}) {
    errno = 0;
    EXPECT_FALSE(TryReadOwnFile(name, 100)) << name;
    EXPECT_EQ(errno, kNotARegularFile) << name;
    EXPECT_FALSE(OpenOwnFile(name).IsOpen()) << name;
    EXPECT_EQ(StopCode([name] { ReadOwnFileOrStop(name, 100); }), 5) << name;
  }
  std::uint64_t size = 0;
  EXPECT_EQ(TryReadOwnFile("plain.cfg", 100, &size), "one\r\ntwo\r\n");
  EXPECT_EQ(size, 10u);
  const auto head = TryReadOwnFile("sparse.usr", 64000, &size);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->size(), 64000u);
  EXPECT_EQ(size, 4ULL << 30);
  EXPECT_EQ(ReadOwnFileOrStop("plain.cfg", 3), "one");
}

// A new file (a season's list, a backup) is written whole or not at all, and never over
// a file that is there.
TEST(WriteNewFile, WritesWholeOrLeavesNothingAndNeverOverwrites) {
  const TempFolder folder;
  EXPECT_EQ(WriteNewFile("new.txt", "the list\n", 0640), NewFile::kWritten);
  EXPECT_EQ(ReadFile("new.txt"), "the list\n");
  struct stat st {};
  ASSERT_EQ(::stat("new.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 0777 & ~0640u, 0u);

  EXPECT_EQ(WriteNewFile("new.txt", "another\n", 0640), NewFile::kExists);
  EXPECT_EQ(ReadFile("new.txt"), "the list\n");

  FaultyFiles files;
  files.room = 4;
  {
    FilesOverride use(files);
    errno = 0;
    EXPECT_EQ(WriteNewFile("cut.txt", "longer than the room\n", 0640), NewFile::kNotWritten);
    EXPECT_EQ(errno, ENOSPC);
  }
  EXPECT_FALSE(fs::exists("cut.txt"));

  files.room.reset();
  files.open_faults.push_back({"refused.txt", O_CREAT, EACCES});
  {
    FilesOverride use(files);
    EXPECT_EQ(WriteNewFile("refused.txt", "x", 0640), NewFile::kNotCreated);
    EXPECT_EQ(errno, EACCES);
  }
  EXPECT_FALSE(fs::exists("refused.txt"));
}

}  // namespace
}  // namespace zb::test
