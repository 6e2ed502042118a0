/*
 * Checks how DOS paths are resolved against mapped drives: where ".." stops, which directory a
 * relative path starts from, which error a bad path gets and how long a path may be. The tests
 * build host folders, map further drives onto some of them, then compare the directory state and
 * host paths that come back. Current drive and directories persist between calls, so the order of
 * steps within a test matters.
 */
#include <sys/stat.h>

#include "dos_fixture.h"

namespace {

using PathRules = DosTest;

TEST_F(PathRules, DotDotNeverLeavesTheDrive) {
  MakeHostFolder("PICS/OLD");
  WriteHostFile("outside.gif", "x");
  // D: starts one level below the root, so outside.gif really exists just above it and a leak
  // would find something.
  dos::MapDrive('D', root / "PICS");
  EXPECT_EQ(dos::ChangeDirectory("D:\\OLD"), 0);
  // Back at the top of D:, the same path must now fail. "D:\..\PICS" fails too, though it would
  // lead back to the drive's own folder.
  EXPECT_EQ(dos::ChangeDirectory("D:.."), 0);
  EXPECT_EQ(dos::CurrentDirectory('D'), "D:\\");
  for (const char* escape : {"D:..", "D:\\..", "D:\\OLD\\..\\..", "D:\\..\\PICS", "D:..\\OUTSIDE.GIF"}) {
    EXPECT_EQ(dos::ChangeDirectory(escape), 3) << escape;
    EXPECT_TRUE(dos::HostPath(escape).empty()) << escape;
  }
  dos::Handle handle;
  EXPECT_EQ(dos::OpenRead("D:\\..\\OUTSIDE.GIF", handle), 3);
  EXPECT_EQ(dos::CurrentDirectory('D'), "D:\\");
}

TEST_F(PathRules, EachDriveKeepsItsOwnCurrentDirectory) {
  MakeHostFolder("PICS/OLD");
  MakeHostFolder("OTHER/SUB");
  dos::MapDrive('E', root / "OTHER");
  EXPECT_EQ(dos::ChangeDirectory("pics"), 0);  // relative, lower case
  EXPECT_EQ(dos::ChangeDirectory("OLD"), 0);
  EXPECT_EQ(dos::ChangeDirectory("E:SUB"), 0);  // another drive's directory, not the current drive
  EXPECT_EQ(dos::CurrentDirectory('C'), "C:\\PICS\\OLD");
  EXPECT_EQ(dos::CurrentDirectory('E'), "E:\\SUB");
  EXPECT_EQ(dos::CurrentDrive(), 'C');
  // From here a path without a drive letter starts in E:\SUB, while C: still remembers PICS\OLD.
  EXPECT_EQ(dos::SetCurrentDrive('e'), 0);
  EXPECT_EQ(dos::CurrentDrive(), 'E');
  EXPECT_EQ(dos::HostPath("."), root / "OTHER" / "SUB");
  EXPECT_EQ(dos::HostPath("C:."), root / "PICS" / "OLD");
  EXPECT_EQ(dos::HostPath("C:\\"), root);
}

TEST_F(PathRules, RefusesUnmappedDrivesBadNamesAndMissingFolders) {
  MakeHostFolder("PICS");
  WriteHostFile("PICS/A.GIF", "a");
  struct Case {
    const char* path;
    uint16_t error;
  } cases[] = {
      {"Q:\\", 15},    {"1:\\", 15},           {"Q:\\A.GIF", 15},
      {"C:\\NOPE", 3}, {"C:\\PICS\\A.GIF", 3}, {"C:\\PICS\\*", 3},
      {"C:\\A B", 3},  {"C:\\PICTURES_2", 3},  {"C:\\PICS\\SUB\\..\\..\\..", 3},
  };
  // The last path goes two folders down and three up, so it ends above the root.
  for (const Case& c : cases) EXPECT_EQ(dos::ChangeDirectory(c.path), c.error) << c.path;
  EXPECT_EQ(dos::SetCurrentDrive('Q'), 15);
  EXPECT_EQ(dos::SetCurrentDrive('#'), 15);
  EXPECT_EQ(dos::CurrentDirectory('C'), "C:\\");
}

TEST_F(PathRules, APathMayHaveSeventyNineCharactersAndNoMore) {
  // "C:" and eight folders "\FOLDERn", then "\AB": 2 + 8 * 8 + 3 = 69 characters.
  std::filesystem::path deep;
  std::string dosPath = "C:";
  for (int i = 0; i < 8; ++i) {
    deep /= "FOLDER" + std::to_string(i);
    dosPath += "\\FOLDER" + std::to_string(i);
  }
  deep /= "AB";
  dosPath += "\\AB";
  MakeHostFolder(deep);
  WriteHostFile(deep / "ABCDE.GIF", "79");
  WriteHostFile(deep / "ABCDEF.GIF", "80");
  ASSERT_EQ(dosPath.size(), 69u);
  dos::Handle handle;
  // A backslash and nine characters bring 69 to 79, the longest allowed; ABCDEF.GIF makes it 80.
  EXPECT_EQ(dos::OpenRead(dosPath + "\\ABCDE.GIF", handle), 0);
  EXPECT_EQ(dos::Close(handle), 0);
  EXPECT_EQ(dos::OpenRead(dosPath + "\\ABCDEF.GIF", handle), 3);
  // This is 84 characters as typed and 79 once "X\.." is dropped. X was never made, so it need not
  // exist.
  EXPECT_EQ(dos::OpenRead(dosPath + "\\X\\..\\ABCDE.GIF", handle), 0);  // long only before it is normalised
  EXPECT_EQ(dos::Close(handle), 0);
  EXPECT_EQ(dos::ChangeDirectory(dosPath), 0);
  EXPECT_EQ(SearchNames("*.GIF", 0), (std::vector<std::string>{"ABCDE.GIF"}));  // the other has no DOS path
}

}  // namespace
