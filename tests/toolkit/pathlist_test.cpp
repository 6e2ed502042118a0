#include "toolkit/pathlist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "toolkit/errors.h"
#include "toolkit_fixture.h"

namespace toolkit::test {
namespace {

using namespace toolkit;

class PathListTest : public ToolkitTest {
 protected:
  PathListTest() { tree_.SetWindow(58, 6, 77, 21); }
  std::string Paths() const {
    std::string s;
    for (uint16_t n = 1; n <= tree_.Count(); ++n) s += (n > 1 ? " " : "") + tree_.Path(n);
    return s;
  }

  TempDrive drive_;
  DirectoryTree tree_;
};

TEST_F(PathListTest, ListsTheDriveInTreeOrderAndEnterPicksTheHighlight) {
  for (const char* folder : {"pics/old", "pics/new", "art", ".cache/x"}) drive_.Folder(folder);
  drive_.File("pics/a.gif", 1);
  Keys({Down, Down, Enter});
  EXPECT_EQ(tree_.PickDestination('c'), "C:\\PICS");
  EXPECT_EQ(Paths(), "C:\\ C:\\ART C:\\PICS C:\\PICS\\NEW C:\\PICS\\OLD");
  EXPECT_EQ(tree_.Item(4).Text, "    NEW");
  Keys({Enter});
  EXPECT_EQ(tree_.PickDestination('C'), "C:\\");
}

TEST_F(PathListTest, OpensOnTheMarkedCurrentDirectory) {
  drive_.Folder("a/b");
  ASSERT_EQ(dos::ChangeDirectory("C:\\A\\B"), 0);
  WriteString(8, 58, 0x07, std::string(20, '*'));
  Keys({Enter});
  EXPECT_EQ(tree_.PickDestination('C'), "C:\\A\\B");
  EXPECT_EQ(tree_.Item(3).ColorRow, 1);
  // The browser under the window is back.
  EXPECT_EQ(RowText(8, 58, 20), std::string(20, '*'));
}

TEST_F(PathListTest, EveryOtherWayOutGivesAnEmptyPath) {
  drive_.Folder("a");
  for (uint16_t key : {uint16_t(Esc), uint16_t('T'), uint16_t(AltV)}) {
    pc_.PushKey(Down);
    pc_.PushKey(key);
    pc_.PushKey(Esc);
    EXPECT_EQ(tree_.PickDestination('C'), "") << key;
    while (pc_.HasKey()) platform::ReadKey();
  }
}

// Ten folders that each link to all ten: the tree holds each folder once,
// wherever a link to it is met first, and reads none twice.
TEST_F(PathListTest, FoldersLinkedFromManyPlacesAreShownOnce) {
  for (int i = 0; i < 10; ++i) drive_.Folder("f" + std::to_string(i));
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      std::filesystem::create_directory_symlink("../f" + std::to_string(j),
                                                drive_.Root() / ("f" + std::to_string(i)) / ("l" + std::to_string(j)));
  Keys({Esc});
  EXPECT_EQ(tree_.PickDestination('C'), "");
  ASSERT_EQ(tree_.Count(), 11);
  std::set<std::string> folders;
  for (uint16_t n = 2; n <= tree_.Count(); ++n) {
    dos::FileIdentity identity;
    ASSERT_EQ(dos::GetIdentity(tree_.Path(n), identity), 0) << tree_.Path(n);
    folders.insert(std::to_string(identity.Index));
  }
  EXPECT_EQ(folders.size(), 10u);
}

TEST_F(PathListTest, AnUnreadableDriveSoundsInvalidDrive) {
  EXPECT_EQ(tree_.PickDestination('Q'), "");
  EXPECT_EQ(tree_.GetLastError(), InvalidDrive);
  EXPECT_EQ(ErrorTones(), 1);
}

TEST_F(PathListTest, FollowsNoLinkIntoALoop) {
  drive_.Folder("a/b");
  std::filesystem::create_directory_symlink(drive_.Root(), drive_.Root() / "a" / "b" / "up");
  std::filesystem::create_directory_symlink(drive_.Root() / "a", drive_.Root() / "again");
  Keys({Esc});
  tree_.PickDestination('C');
  // The link back up to the root is left out, and so is the one across the
  // drive: the folder it leads to is in the tree already.
  EXPECT_EQ(Paths(), "C:\\ C:\\A C:\\A\\B");
}

TEST_F(PathListTest, BeyondItsLimitTheTreeSoundsTooManyFilesAndKeepsTheFirst) {
  for (const char* folder : {"a/b", "c"}) drive_.Folder(folder);
  tree_.SetEntryLimit(3);
  Keys({Esc});
  tree_.PickDestination('C');
  EXPECT_EQ(Paths(), "C:\\ C:\\A C:\\A\\B");
  EXPECT_EQ(ErrorTones(), 1);
}

}  // namespace
}  // namespace toolkit::test
