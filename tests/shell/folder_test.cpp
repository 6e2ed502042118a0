// The browser's folder commands: reading the folder again, the order.
#include <gtest/gtest.h>

#include <filesystem>

#include "script_fixture.h"

namespace shell::test {
namespace {

using namespace toolkit::test;

TEST_F(ProgramTest, CtrlRShowsWhatChangedElsewhereKeepingTheHighlightAndTags) {
  for (const char* name : {"a.gif", "b.gif", "c.gif"}) drive_.File(name, 10);
  // B tagged, the highlight back on B; then the folder changes under it.
  host_.actions[3] = [this] {
    drive_.File("ab.gif", 10);
    std::filesystem::remove(drive_.Root() / "c.gif");
  };
  Run({Down, Space, Up, CtrlR, Esc});
  const auto& s = host_.screens;
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(EntryCell(s[3], 3), "  C            1k ");
  EXPECT_EQ(EntryCell(s[4], 1), "  A            1k ");
  EXPECT_EQ(EntryCell(s[4], 2), "  AB           1k ");
  EXPECT_EQ(EntryCell(s[4], 3),
            " \x04"
            "B            1k ");
  EXPECT_EQ(EntryCell(s[4], 4), std::string(18, ' '));
  EXPECT_EQ(EntryAttr(s[4], 3), 0x2F);
  EXPECT_EQ(RowText(s[4], 25), std::string(80, ' '));
}

TEST_F(ScriptTest, OGoesThroughTheOrdersEachHeldForItsFolder) {
  drive_.Folder("sub");
  drive_.File("sub/x.gif", 10);
  drive_.File("small.gif", 10);
  drive_.File("big.gif", 5000);
  drive_.File("mid.gif", 3000);
  drive_.Age("small.gif", 60);
  drive_.Age("big.gif", 600);
  drive_.Age("mid.gif", 6000);
  RunScript("O shot:newest Home Enter shot:inside Backspace shot:back O shot:largest O shot:name");
  EXPECT_EQ(ShotRow("newest", 25), "Sorted newest first, folders first" + std::string(46, ' '));
  EXPECT_EQ(ShotEntry("newest", 1), "  <SUB>           ");
  EXPECT_EQ(ShotEntry("newest", 2), "  SMALL        1k ");
  EXPECT_EQ(ShotEntry("newest", 3), "  BIG          5k ");
  EXPECT_EQ(ShotEntry("newest", 4), "  MID          3k ");
  EXPECT_EQ(ShotEntryAttr("newest", 3), 0x2F);  // the highlight stays on BIG
  // Another folder lists by name; back up, the folder keeps its order.
  EXPECT_EQ(ShotEntry("inside", 2), "  X            1k ");
  EXPECT_EQ(ShotRow("inside", 25), std::string(80, ' '));
  EXPECT_EQ(ShotEntry("back", 2), "  SMALL        1k ");
  EXPECT_EQ(ShotEntryAttr("back", 1), 0x2F);
  EXPECT_EQ(ShotEntry("back", 4), "  MID          3k ");
  EXPECT_EQ(ShotRow("largest", 25), "Sorted largest first, folders first" + std::string(45, ' '));
  EXPECT_EQ(ShotEntry("largest", 2), "  BIG          5k ");
  EXPECT_EQ(ShotEntry("largest", 3), "  MID          3k ");
  EXPECT_EQ(ShotEntry("largest", 4), "  SMALL        1k ");
  EXPECT_EQ(ShotRow("name", 25), "Sorted by name, folders first" + std::string(51, ' '));
  EXPECT_EQ(ShotEntry("name", 2), "  BIG          5k ");
  EXPECT_EQ(ShotEntry("name", 3), "  MID          3k ");
  EXPECT_EQ(ShotEntry("name", 4), "  SMALL        1k ");
}

// Entries: <BIN>, APPLE, BANANA, BERRY, HOLIDA~1 (holiday beach.gif).
TEST_F(ScriptTest, SlashSearchesTheLongAndDosNamesByTheirFirstLetters) {
  for (const char* name : {"apple.gif", "banana.gif", "Berry.gif", "holiday beach.gif"}) drive_.File(name, 10);
  drive_.Folder("bin");
  RunScript(
      "/ b shot:b e shot:be Backspace shot:back x shot:nomatch Backspace h o l i d a y Space B shot:long Enter "
      "shot:ended / a Down shot:acted / b Esc shot:esc End shot:end");
  EXPECT_EQ(ShotRow("b", 25), "Search: b" + std::string(71, ' '));
  EXPECT_EQ(ShotEntryAttr("b", 1), 0x2F) << "folders are searched too";
  EXPECT_EQ(ShotEntryAttr("be", 4), 0x2F);
  EXPECT_EQ(ShotRow("be", 25).substr(0, 11), "Search: be ");
  EXPECT_EQ(ShotEntryAttr("back", 1), 0x2F);
  EXPECT_EQ(ShotRow("back", 25).substr(0, 10), "Search: b ");
  // No entry begins with "bx": the highlight stays and the x is not taken.
  EXPECT_EQ(ShotEntryAttr("nomatch", 1), 0x2F);
  EXPECT_EQ(ShotRow("nomatch", 25).substr(0, 10), "Search: b ");
  // The long name of the alias, blank and case as typed.
  EXPECT_EQ(ShotEntryAttr("long", 5), 0x2F);
  EXPECT_EQ(ShotRow("long", 25).substr(0, 18), "Search: holiday B ");
  EXPECT_EQ(ShotRow("long", 4).substr(0, 17), "holiday beach.gif");
  // Enter ends the search and views nothing; the highlight stays.
  EXPECT_EQ(ShotRow("ended", 25), std::string(80, ' '));
  EXPECT_EQ(ShotEntryAttr("ended", 5), 0x2F);
  // A command key ends the search and acts: Down from APPLE.
  EXPECT_EQ(ShotEntryAttr("acted", 3), 0x2F);
  EXPECT_EQ(ShotRow("acted", 25), std::string(80, ' '));
  // Esc ends the search, not the program.
  EXPECT_EQ(ShotEntryAttr("esc", 1), 0x2F);
  EXPECT_EQ(ShotEntryAttr("end", 5), 0x2F);
  EXPECT_EQ(ErrorTones(), 1);
}

}  // namespace
}  // namespace shell::test
