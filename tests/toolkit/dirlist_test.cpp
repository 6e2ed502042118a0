/*
 * Runs the directory list on a temporary drive C: and checks what it shows after folders are read,
 * sorted, changed or trimmed. A test first puts files and folders on the drive and, where needed,
 * changes the current directory; SetMask then reads that directory into the list. Entries are
 * numbered from 1, and the tests compare them as one line of names. Tags and the highlight are
 * held by number, so many tests check that they follow their entry when the numbers shift.
 */
#include "toolkit/dirlist.h"

#include <gtest/gtest.h>

#include "toolkit/errors.h"
#include "toolkit_fixture.h"

namespace toolkit::test {
namespace {

using namespace toolkit;

// Gives directories color row 1 and files row 0, which lets a test see through Item() how an entry
// was classed.
std::string NameOnly(const DirEntry& entry, uint8_t& colorRow) {
  colorRow = entry.Attr & dos::Directory ? 1 : 0;
  return entry.Name;
}

// Drops only the "." entry; ".." has to stay, since tests expect it at the head of a
// subdirectory's list.
bool LeaveOutDot(const DirEntry& entry, std::string_view) { return entry.Name == "."; }

class DirListTest : public ToolkitTest {
 protected:
  DirListTest() {
    list_.SetWindow(2, 6, 77, 21);
    list_.SetFormat(NameOnly, 12);
    list_.SetExclude(LeaveOutDot);
    list_.SetMultipleChoice(0x04, ' ');
  }
  // Joins the names in list order with single blanks, so that one comparison covers the content,
  // the order and the count.
  std::string Names() const {
    std::string s;
    for (uint16_t n = 1; n <= list_.Count(); ++n) {
      if (n > 1) s += ' ';
      s += list_.EntryName(n);
    }
    return s;
  }

  TempDrive drive_;
  DirectoryList list_;
};

// The mask filters files only: c.txt is left out while ZETA stays. _X.GIF comes last because the
// underscore (5Fh) sorts after the capital letters.
TEST_F(DirListTest, ListsDirectoriesFirstThenMatchingFilesEachByName) {
  for (const char* name : {"b.gif", "A.GIF", "_X.GIF", "c.txt"}) drive_.File(name, 10);
  for (const char* name : {"zeta", "Alpha", "pics.old"}) drive_.Folder(name);
  drive_.Folder("data.gif");  // a directory matching the mask is still a directory
  list_.SetMask("*.GIF", 0x3F);
  EXPECT_EQ(Names(), "ALPHA DATA.GIF PICS.OLD ZETA A.GIF B.GIF _X.GIF");
  EXPECT_EQ(list_.Directory(), "C:\\");
  EXPECT_EQ(list_.MaskPath(), "C:\\*.GIF");
  // The highlight starts on the first file, not on a directory.
  EXPECT_EQ(list_.Current(), 5);
  EXPECT_EQ(list_.EntryPath(5), "C:\\A.GIF");
  EXPECT_EQ(list_.Entry(5).Size, 10);
  // Numbers just outside 1 to 7 give an empty name instead of failing.
  EXPECT_EQ(list_.EntryName(0), "");
  EXPECT_EQ(list_.EntryName(8), "");
  EXPECT_EQ(list_.GetLastError(), NoError);
}

TEST_F(DirListTest, ASubDirectoryAlwaysHasItsParentEntry) {
  drive_.File("pics/one.gif", 5);
  // The list reads the current directory of the drive, so the change has to come before SetMask.
  ASSERT_EQ(dos::ChangeDirectory("C:\\PICS"), 0);
  list_.SetMask("*.GIF", 0x3F);
  EXPECT_EQ(Names(), ".. ONE.GIF");
  EXPECT_EQ(list_.Directory(), "C:\\PICS\\");
  EXPECT_EQ(list_.Current(), 2);
  EXPECT_EQ(list_.Item(1).ColorRow, 1);
  EXPECT_FALSE(list_.Item(1).Taggable);
}

TEST_F(DirListTest, WithoutFilesTheHighlightTakesTheFirstEntry) {
  drive_.Folder("b");
  drive_.Folder("a");
  list_.SetMask("*.GIF", 0x3F);
  EXPECT_EQ(Names(), "A B");
  EXPECT_EQ(list_.Current(), 1);
}

TEST_F(DirListTest, AnEmptyRootSoundsTheToneAndItsRunEndsWithAnError) {
  drive_.File("readme.txt", 3);
  list_.SetMask("*.GIF", 0x3F);
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_EQ(ErrorTones(), 1);
  list_.Process();
  EXPECT_EQ(list_.GetLastCommand(), CmdError);
  EXPECT_EQ(list_.GetLastError(), NoItemsToPick);
}

// Folders count towards the limit: of the three places SUB takes one, which leaves two for the
// four files. The tone sounds once although two files are dropped.
TEST_F(DirListTest, BeyondItsLimitTheListSoundsTooManyFilesOnceAndKeepsTheFirst) {
  for (const char* name : {"a.gif", "b.gif", "c.gif", "d.gif"}) drive_.File(name, 1);
  drive_.Folder("sub");
  list_.SetEntryLimit(3);
  list_.SetMask("*.GIF", 0x3F);
  EXPECT_EQ(Names(), "SUB A.GIF B.GIF");
  EXPECT_EQ(list_.GetLastError(), TooManyFiles);
  EXPECT_EQ(ErrorTones(), 1);
}

TEST_F(DirListTest, RemovingEntriesMovesTheRestUpWithTheirTags) {
  for (const char* name : {"a.gif", "b.gif", "c.gif", "d.gif", "e.gif"}) drive_.File(name, 1);
  list_.SetMask("*.GIF", 0x3F);
  for (uint16_t n : {2, 3, 5}) list_.Tag(n);
  list_.RemoveEntry(1);
  EXPECT_EQ(Names(), "B.GIF C.GIF D.GIF E.GIF");
  EXPECT_TRUE(list_.IsTagged(1) && list_.IsTagged(2) && !list_.IsTagged(3) && list_.IsTagged(4));
  // The numbers are those from before the call: entries 1, 2 and 4 of B, C, D, E go, which leaves
  // D.GIF, the one without a tag.
  const uint16_t tagged[] = {1, 2, 4};
  list_.RemoveEntries(tagged);
  EXPECT_EQ(Names(), "D.GIF");
  EXPECT_EQ(list_.Current(), 1);
  EXPECT_FALSE(list_.IsTagged(1));
}

TEST_F(DirListTest, DirectoriesAreNeverTagged) {
  drive_.Folder("sub");
  drive_.File("a.gif", 1);
  list_.SetMask("*.GIF", 0x3F);
  list_.Tag(1);
  list_.Tag(2);
  EXPECT_FALSE(list_.IsTagged(1));
  EXPECT_TRUE(list_.IsTagged(2));
  // Reading again clears the tags.
  list_.ReadDirectory();
  // With nothing tagged, FirstTagged gives the count plus one, here 3 for two entries. Loops over
  // the tags end on that value.
  EXPECT_EQ(list_.FirstTagged(), 3);
}

TEST_F(DirListTest, ARefusedChangeOfDirectoryReportsPathNotFound) {
  drive_.Folder("sub");
  // A successful change also moves the current directory of DOS; the refused one below must leave
  // it where it was.
  EXPECT_TRUE(list_.ChangeDirectory("C:\\SUB"));
  EXPECT_EQ(dos::CurrentDirectory('C'), "C:\\SUB");
  EXPECT_FALSE(list_.ChangeDirectory("C:\\NONE"));
  EXPECT_EQ(list_.GetLastError(), PathNotFound);
  EXPECT_EQ(ErrorTones(), 1);
  EXPECT_EQ(dos::CurrentDirectory('C'), "C:\\SUB");
}

struct OrderCase {
  SortOrder order;
  const char* names;
};

class DirListOrderTest : public DirListTest, public ::testing::WithParamInterface<OrderCase> {};

// Folders stay first and the parent leads them; ties go by name.
TEST_P(DirListOrderTest, SortsEachGroupInTheOrderKeepingTagsAndTheHighlight) {
  // OLD.GIF and TWIN.GIF share size and age, so both other orders have to fall back on the name. A
  // larger age means an older entry: FRESH with 10 comes before AGED with 5000 when the newest go
  // first.
  drive_.File("pics/small.gif", 10);
  drive_.File("pics/big.gif", 5000);
  drive_.File("pics/old.gif", 300);
  drive_.File("pics/twin.gif", 300);
  drive_.Folder("pics/aged");
  drive_.Folder("pics/fresh");
  drive_.Age("pics/small.gif", 100);
  drive_.Age("pics/big.gif", 200);
  drive_.Age("pics/old.gif", 3000);
  drive_.Age("pics/twin.gif", 3000);
  drive_.Age("pics/aged", 5000);
  drive_.Age("pics/fresh", 10);
  ASSERT_EQ(dos::ChangeDirectory("C:\\PICS"), 0);
  list_.SetMask("*.GIF", 0x3F);
  // The numbers refer to the order by name, in which the list starts: .., AGED, FRESH, BIG.GIF,
  // OLD.GIF. After sorting, the checks go by name, as the numbers may differ.
  list_.SetCurrent(5);  // OLD.GIF
  list_.Tag(4);         // BIG.GIF
  list_.SetOrder(GetParam().order);
  EXPECT_EQ(Names(), GetParam().names);
  EXPECT_EQ(list_.Order(), GetParam().order);
  EXPECT_EQ(list_.EntryName(list_.Current()), "OLD.GIF");
  EXPECT_EQ(list_.EntryName(list_.FirstTagged()), "BIG.GIF");
  EXPECT_EQ(list_.NextTagged(list_.FirstTagged()), list_.Count() + 1);
  // Reading the folder keeps its order; another folder has its own.
  list_.ReadDirectory();
  EXPECT_EQ(Names(), GetParam().names);
  ASSERT_EQ(dos::ChangeDirectory("C:\\"), 0);
  list_.SetMask("*.GIF", 0x3F);
  EXPECT_EQ(list_.Order(), SortOrder::ByName);
  ASSERT_EQ(dos::ChangeDirectory("C:\\PICS"), 0);
  list_.SetMask("*.GIF", 0x3F);
  EXPECT_EQ(Names(), GetParam().names);
}

// By size the folders keep their order by name; only the files move.
INSTANTIATE_TEST_SUITE_P(
    Orders, DirListOrderTest,
    ::testing::Values(OrderCase{SortOrder::ByName, ".. AGED FRESH BIG.GIF OLD.GIF SMALL.GIF TWIN.GIF"},
                      OrderCase{SortOrder::NewestFirst, ".. FRESH AGED SMALL.GIF BIG.GIF OLD.GIF TWIN.GIF"},
                      OrderCase{SortOrder::LargestFirst, ".. AGED FRESH BIG.GIF OLD.GIF TWIN.GIF SMALL.GIF"}));

// Unlike ReadDirectory, which clears the tags, ReadAgain matches the old entries to the new ones
// by name. The tag of A.GIF goes with its file, and D.GIF is number 4 both before and after, since
// one file went and one came.
TEST_F(DirListTest, ReadingAgainShowsChangesFromElsewhereKeepingTagsAndTheHighlight) {
  for (const char* name : {"a.gif", "b.gif", "c.gif", "d.gif"}) drive_.File(name, 1);
  list_.SetMask("*.GIF", 0x3F);
  list_.Tag(1);
  list_.Tag(4);
  list_.SetCurrent(3);
  drive_.File("bb.gif", 1);
  std::filesystem::remove(drive_.Root() / "a.gif");
  list_.ReadAgain();
  EXPECT_EQ(Names(), "B.GIF BB.GIF C.GIF D.GIF");
  EXPECT_EQ(list_.EntryName(list_.Current()), "C.GIF");
  EXPECT_EQ(list_.FirstTagged(), 4);
  EXPECT_EQ(list_.NextTagged(4), 5);
  // The highlighted file gone: the highlight keeps its place, or the last.
  std::filesystem::remove(drive_.Root() / "c.gif");
  list_.ReadAgain();
  EXPECT_EQ(Names(), "B.GIF BB.GIF D.GIF");
  EXPECT_EQ(list_.Current(), 3);
  std::filesystem::remove(drive_.Root() / "d.gif");
  // Two entries are left, so place 3 no longer exists and the highlight falls back to 2. The last
  // tag went with D.GIF, hence 3 for none.
  list_.ReadAgain();
  EXPECT_EQ(list_.Current(), 2);
  EXPECT_EQ(list_.FirstTagged(), 3);
  EXPECT_EQ(list_.GetLastError(), NoError);
}

// A long path keeps its drive and its tail: "C:..." takes 5 characters and the last 23 of the 40
// follow, 28 in all. Exactly 28 still fits unchanged.
TEST(HeaderText, PathsLongerThan28CharactersAreShortened) {
  const std::string path40 = "C:\\PICTURES\\HOLIDAYS\\2024\\SUMMER\\X\\*.GIF";
  ASSERT_EQ(path40.size(), 40u);
  EXPECT_EQ(ShortenedHeader(path40), "C:..." + path40.substr(17));
  EXPECT_EQ(ShortenedHeader(path40).size(), 28u);
  const std::string path28 = "C:\\PICTURES\\HOLIDAYS\\A\\*.GIF";
  ASSERT_EQ(path28.size(), 28u);
  EXPECT_EQ(ShortenedHeader(path28), path28);
  EXPECT_EQ(ShortenedHeader(path28 + "X").size(), 28u);
}

}  // namespace
}  // namespace toolkit::test
