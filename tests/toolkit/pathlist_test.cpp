#include "toolkit/pathlist.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <set>

#include "toolkit/errors.h"
#include "toolkit_fixture.h"

namespace toolkit::test {
namespace {

using namespace toolkit;

// Keys typed while the program waits for one, one to each wait (Esc once
// they are used up), and keys typed at given looks at the keyboard (counted
// from 1), as during the tree's build.
class TypingHost : public pc::Host {
 public:
  void Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t) override {
    if (kind == pc::WaitKind::Poll) {
      if (auto typed = atPoll.find(++polls); typed != atPoll.end()) pc.PushKey(typed->second);
      return;
    }
    if ((kind != pc::WaitKind::Block && kind != pc::WaitKind::Idle) || pc.HasKey()) return;
    ++waits;
    pc.PushKey(keys.empty() ? uint16_t(Esc) : keys.front());
    if (!keys.empty()) keys.pop_front();
  }

  std::deque<uint16_t> keys;
  std::map<int, uint16_t> atPoll;
  int polls = 0, waits = 0;
};

class PathListTest : public ToolkitTest {
 protected:
  PathListTest() {
    tree_.SetWindow(58, 6, 77, 21);
    pc_.SetHost(&host_);
  }
  ~PathListTest() override { pc_.SetHost(nullptr); }

  // The keys the tree reads once it shows.
  void Keys(std::initializer_list<uint16_t> keys) { host_.keys.insert(host_.keys.end(), keys); }
  std::string Paths() const {
    std::string s;
    for (uint16_t n = 1; n <= tree_.Count(); ++n) s += (n > 1 ? " " : "") + tree_.Path(n);
    return s;
  }

  // Folders F0 to F(count-1), each holding files and a link to every one
  // of them.
  void LinkedFolders(int count, int files) const {
    for (int i = 0; i < count; ++i) {
      const std::string folder = "f" + std::to_string(i);
      drive_.Folder(folder);
      for (int f = 0; f < files; ++f) drive_.File(folder + "/p" + std::to_string(f) + ".gif", 1);
      for (int j = 0; j < count; ++j)
        std::filesystem::create_directory_symlink("../f" + std::to_string(j),
                                                  drive_.Root() / folder / ("l" + std::to_string(j)));
    }
  }

  TypingHost host_;
  TempDrive drive_;
  DirectoryTree tree_;
};

// A folder comes right before its subfolders, and siblings are in name order. The file is left
// out, and so is .cache with all below it. Two steps down from the root reach entry 3, C:\PICS.
// The second call starts at the current directory again, not at the last pick.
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
    Keys({Down, key, Esc});
    EXPECT_EQ(tree_.PickDestination('C'), "") << key;
    host_.keys.clear();
  }
}

// Ten folders that each link to all ten: the tree holds each folder once,
// wherever a link to it is met first, and reads none twice.
TEST_F(PathListTest, FoldersLinkedFromManyPlacesAreShownOnce) {
  LinkedFolders(10, 0);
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

// Esc, Ctrl-C or Ctrl-Break typed while the tree of a folder maze is built
// stops the build: no tree shows, no tone sounds, and the keys typed during
// it are dropped. The keys come at polls 1, 3 and 5: a look at the keyboard
// takes what waits and polls once more to find nothing left, so they reach
// three looks, the stop the third, which only a build that looks again and
// again sees. The next pick builds the whole tree and reads the keys typed
// once it shows.
TEST_F(PathListTest, EscOrABreakWhileTheTreeIsBuiltStopsIt) {
  LinkedFolders(10, 200);
  for (uint16_t stop : {uint16_t(Esc), uint16_t(CtrlC), uint16_t(0x0000)}) {
    host_.polls = 0;
    host_.atPoll = {{1, Down}, {3, Enter}, {5, stop}};
    EXPECT_EQ(tree_.PickDestination('C'), "") << stop;
    EXPECT_TRUE(tree_.BuildStopped());
    EXPECT_EQ(host_.waits, 0);
    EXPECT_FALSE(pc_.HasKey());
  }
  EXPECT_EQ(ErrorTones(), 0);
  host_.polls = 0;
  host_.atPoll = {{1, Down}, {3, Down}};
  Keys({Down, Enter});
  EXPECT_EQ(tree_.PickDestination('C'), "C:\\F0");
  EXPECT_FALSE(tree_.BuildStopped());
  EXPECT_EQ(tree_.Count(), 11);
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
  // The root counts too: the root, A and A\B fill the limit, and C is dropped.
  tree_.SetEntryLimit(3);
  Keys({Esc});
  tree_.PickDestination('C');
  EXPECT_EQ(Paths(), "C:\\ C:\\A C:\\A\\B");
  EXPECT_EQ(ErrorTones(), 1);
}

}  // namespace
}  // namespace toolkit::test
