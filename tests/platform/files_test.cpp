// The atomic replace through symbolic links: the link stays and the file it points at
// gets the new content, written beside that file; a dangling link or a target folder
// that cannot be written stops with the error and changes nothing.
#include "platform/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace zb::test
