// Names from outside joined and opened under a content folder: what is refused, and that no
// link inside the folder leads a write elsewhere, checked on real files.
#include "content/ContentPath.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"

using Common::ContentPath;
using tavrel::test::ReadFile;
using tavrel::test::TempDir;
namespace fs = std::filesystem;

// Runs one table through ClimbsOut, CheckName and Join, so the three cannot drift apart on what
// they refuse.
TEST(ContentPath, JoinsOnlyRelativeNamesThatStayBelowTheirRoot) {
  struct Case {
    std::string name;
    std::string error;  // a part of it; empty: joined
  };
  // "..data" and "x..y" hold dots without being a ".." part, and "Data/.." ends in one. The NUL
  // row passes its length, 11, because a plain literal would end at "Data/a" and be a valid name.
  const std::vector<Case> cases = {
      {"Data/1003/10031", ""},
      {"Data/a b/ü.bin", ""},
      {"Data/..data/x..y", ""},
      {"./Data//x", ""},
      {"", "empty name"},
      {"/etc/passwd", "is absolute"},
      {"..", "climbs out"},
      {"../x", "climbs out"},
      {"Data/../../x", "climbs out"},
      {"Data/..", "climbs out"},
      {"Data/", "names a folder"},
      {std::string("Data/a\0.bin", 11), "holds a NUL byte"},
  };
  for (const Case& c : cases) {
    // ClimbsOut must be true for exactly the rows whose error says so: "/etc/passwd" is refused,
    // yet it does not climb out.
    EXPECT_EQ(ContentPath::ClimbsOut(c.name), c.error.find("climbs out") != std::string::npos) << c.name;
    if (c.error.empty()) {
      EXPECT_EQ(ContentPath::CheckName(c.name), "") << c.name;
      // The name is appended untouched, so "./Data//x" keeps its dot and double slash. A root with
      // a trailing slash gives the same path as one without.
      EXPECT_EQ(ContentPath::Join("/res/Android", c.name), "/res/Android/" + c.name);
      EXPECT_EQ(ContentPath::Join("/res/Android/", c.name), "/res/Android/" + c.name);
    } else {
      EXPECT_NE(ContentPath::CheckName(c.name).find(c.error), std::string::npos) << c.name << ": " << ContentPath::CheckName(c.name);
      EXPECT_THROW(ContentPath::Join("/res/Android", c.name), std::invalid_argument) << c.name;
    }
  }
}

// Builds a root holding a link to a folder and a link to a file, both leading outside, then tries
// writes through each and around them.
TEST(ContentPath, OpensBelowTheRootWithoutFollowingALinkAtAnyStep) {
  TempDir dir;
  const fs::path root = dir.Path() / "res";
  const fs::path outside = dir.Path() / "outside";
  // These bytes are the evidence: any write that escapes the root through a link or a name would
  // change them.
  dir.Write("outside/victim.bin", "precious");
  // Also creates res/Data, which must exist before the links are placed in it.
  dir.Write("res/Data/old.bin", "old");
  fs::create_directory_symlink(outside, root / "Data" / "linked");
  fs::create_symlink(outside / "victim.bin", root / "Data" / "link.bin");
  // A root reached through a link is the device's own: it is used.
  fs::create_directory_symlink(root, dir.Path() / "res-link");

  struct Case {
    std::string root;
    std::string name;
    bool makeFolders;
    std::string error;  // a part of it; empty: written
  };
  // The "linked" row sets makeFolders to show that making folders does not get past a link: its
  // open fails with something other than ENOENT, so mkdirat is not tried. The "missing" row leaves
  // it off, so the absent folder is reported instead of made.
  const std::vector<Case> cases = {
      {root.string(), "Data/old.bin", false, ""},
      {root.string(), "Data/new/deeper/file.bin", true, ""},
      {(dir.Path() / "res-link").string(), "Data/through-root-link.bin", false, ""},
      {root.string(), "Data/missing/file.bin", false, "its folder \"missing\" is No such file or directory"},
      {root.string(), "Data/linked/victim.bin", true, "its folder \"linked\" is a symbolic link, which is not followed"},
      {root.string(), "Data/link.bin", false, "(a symbolic link, which is not followed)"},
      {root.string(), "../outside/victim.bin", true, "climbs out"},
      {root.string(), (outside / "victim.bin").string(), true, "is absolute"},
      {(dir.Path() / "nowhere").string(), "Data/x.bin", true, "cannot open the folder " + (dir.Path() / "nowhere").string()},
  };
  for (const Case& c : cases) {
    std::string error;
    // With O_TRUNC, merely opening the victim through a link would empty it, so the check after
    // the loop catches an escape even where no byte is written.
    const int fd = ContentPath::Open(c.root, c.name, O_WRONLY | O_CREAT | O_TRUNC, 0644, c.makeFolders, error);
    if (c.error.empty()) {
      // ASSERT rather than EXPECT: the write below needs a valid descriptor.
      ASSERT_GE(fd, 0) << c.name << ": " << error;
      EXPECT_EQ(::write(fd, "new", 3), 3);
      ::close(fd);
      // Read back by the ordinary path, which shows that the walk ended at the file the name
      // stands for.
      EXPECT_EQ(ReadFile(fs::path(c.root) / c.name), "new") << c.name;
    } else {
      EXPECT_EQ(fd, -1) << c.name;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
  }
  // Checked once after all rows, since each refused row aimed at this file would have left its
  // mark here.
  EXPECT_EQ(ReadFile(outside / "victim.bin"), "precious") << "nothing outside the root was written";
  EXPECT_TRUE(fs::is_symlink(root / "Data" / "link.bin")) << "the link itself stays";

  struct LinkCase {
    std::string root, name, link;
  };
  // The second row has no "Data/not", so the walk stops there and reports nothing. The fourth
  // mixes a trailing slash, "." and an empty part, yet expects a path without them, as such parts
  // are skipped. The last shows that a link serving as the root is not reported, because only the
  // parts below it are looked at.
  for (const LinkCase& c : std::vector<LinkCase>{{root.string(), "Data/old.bin", ""},
                                                 {root.string(), "Data/not/there/yet.bin", ""},
                                                 {root.string(), "Data/linked/victim.bin", (root / "Data/linked").string()},
                                                 {root.string() + "/", "./Data//link.bin", (root / "Data/link.bin").string()},
                                                 {(dir.Path() / "res-link").string(), "Data/old.bin", ""}})
    EXPECT_EQ(ContentPath::LinkOnTheWay(c.root, c.name), c.link) << c.name;
}
