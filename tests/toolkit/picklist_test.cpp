/*
 * Drives the pick list with keys, scripted mouse actions and fed commands, then checks the
 * highlight, the tags, the screen and the command that ended the run. Process keeps going through
 * moves and tags and returns on a command it does not handle itself, on select or exit, or with an
 * error for an empty list. Most tests therefore end their input with 'T', bound to program command
 * 200. Highlight, tags and a started block live in the list between runs, so a test can run it
 * several times.
 */
#include "toolkit/picklist.h"

#include <gtest/gtest.h>

#include "host/headless/headless.h"
#include "support/printers.h"
#include "toolkit/command.h"
#include "toolkit/errors.h"
#include "toolkit_fixture.h"

namespace toolkit::test {
namespace {

using namespace toolkit;

// The list keys of a browser: moves, tags, blocks, select and leave, and a
// program command on 'T'.
// clang-format off
constexpr uint8_t ListKeys[] = {
    3, 0, 0x48, CmdUp, 3, 0, 0x50, CmdDown, 3, 0, 0x4B, CmdLeft, 3, 0, 0x4D, CmdRight,
    3, 0, 0x49, CmdPageUp, 3, 0, 0x51, CmdPageDown, 3, 0, 0x47, CmdFirstItem, 3, 0, 0x4F, CmdLastItem,
    2, 27, CmdExit, 2, 13, CmdSelect, 3, 0, 0x52, CmdTagItem, 3, 0, 0x53, CmdUntagItem,
    2, '+', CmdToggleItem, 2, 10, CmdTagOrUntagAll, 3, 11, 2, CmdBlockBegin, 3, 11, 11, CmdBlockEnd,
    3, 0, 0x41, CmdBlockBegin, 3, 0, 0x42, CmdBlockEnd, 3, 11, 8, CmdUntagAll, 2, 'T', 200, 0,
};
// clang-format on

constexpr ColorSet Colors = {
    {0x1B, 0x07},
    {0x1E, 0x0F},
    {0x1B, 0x07},
    {0x1F, 0x0F},
    {{{0x1B, 0x07}, {0x1F, 0x0F}}},
    {{{0x2F, 0x70}, {0x2F, 0x70}}},
};

// Opens MarkItem and RemoveItems to the tests and fills the list with numbered items, so that a
// text on the screen tells which item it is.
class TestList : public PickList {
 public:
  using PickList::MarkItem;
  using PickList::PickList;
  using PickList::RemoveItems;
  // Items "I1".."In"; those listed in untaggable cannot be tagged.
  void Fill(int count, std::initializer_list<int> untaggable = {}) {
    std::vector<PickItem> items(count);
    for (int i = 0; i < count; ++i) items[i].Text = 'I' + std::to_string(i + 1);
    // Callers count items from 1, the vector from 0.
    for (int n : untaggable) items[n - 1].Taggable = false;
    SetItems(std::move(items));
  }
};

// The window of 3 rows and 3 columns makes a page of 9 items, on which the numbers in the tests
// rest. Items run down a column and go on at the top of the next.
class PickListTest : public ToolkitTest {
 protected:
  PickListTest() : commands_(ListKeys), list_(commands_) {
    // 3 rows of 3 columns of 7-column cells: blank, marker, 4 text, blank.
    list_.SetWindow(11, 6, 31, 8);
    list_.SetColors(Colors);
    list_.SetItemWidth(4);
    list_.SetMultipleChoice(0x04, ' ');
    list_.SetScrollBar(true);
  }
  // Runs the list on keys; the program command 'T' ends the run.
  uint8_t Run(std::initializer_list<uint16_t> keys) {
    // The 'T' goes behind the given keys, so they are all handled before the run ends, and a run
    // without keys just draws the list and returns 200.
    Keys(keys);
    Keys({'T'});
    list_.Process();
    return list_.GetLastCommand();
  }
  // Runs the list on a key script (the mouse tokens included).
  uint8_t RunScript(std::string_view script) {
    // The host lives only for this call, so it is detached before the function returns. The script
    // must itself hold something that ends the run.
    host::HeadlessHost headless(script);
    headless.Attach(pc_);
    list_.Process();
    pc_.SetHost(nullptr);
    return list_.GetLastCommand();
  }
  // Shows the tags as one character per item: "x.x" means that items 1 and 3 are tagged.
  std::string Tags() const {
    std::string s;
    for (uint16_t n = 1; n <= list_.Count(); ++n) s += list_.IsTagged(n) ? 'x' : '.';
    return s;
  }

  // Declared before list_, whose constructor takes it: members are built in the order of their
  // declaration.
  CommandProcessor commands_;
  TestList list_;
};

using testsupport::PrintTo;

struct MoveCase {
  const char* what;
  int count;
  uint16_t start;
  std::vector<uint16_t> keys;
  uint16_t end;
};

class PickListMoveTest : public PickListTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PickListMoveTest, MovesTheHighlight) {
  list_.Fill(GetParam().count);
  list_.SetCurrent(GetParam().start);
  // These keys are queued ahead of the 'T' that Run adds, since a vector cannot be passed as Run's
  // initializer list.
  for (uint16_t key : GetParam().keys) pc_.PushKey(key);
  EXPECT_EQ(Run({}), 200);
  EXPECT_EQ(list_.Current(), GetParam().end) << GetParam().what;
}

// A column holds 3 items, so right and left move by 3 and a page by 9: from 20, page up gives 11.
// Moves past the end are cut to the last item, as with right from 6 to 9 in a list of 8, but from
// within the last column right does nothing.
INSTANTIATE_TEST_SUITE_P(SnakingColumns, PickListMoveTest,
                         ::testing::Values(MoveCase{"down goes on into the next column", 20, 3, {Down}, 4},
                                           MoveCase{"up goes back into the previous column", 20, 4, {Up}, 3},
                                           MoveCase{"up stops at the first", 20, 1, {Up, Up}, 1},
                                           MoveCase{"down stops at the last", 5, 4, {Down, Down, Down}, 5},
                                           MoveCase{"right moves one column", 20, 2, {Right}, 5},
                                           MoveCase{"right into a shorter column takes the last", 8, 6, {Right}, 8},
                                           MoveCase{"right in the last column stays", 8, 8, {Right}, 8},
                                           MoveCase{"left moves one column", 20, 8, {Left}, 5},
                                           MoveCase{"left in the first column stays", 20, 2, {Left}, 2},
                                           MoveCase{"page down moves a page", 40, 2, {PgDn}, 11},
                                           MoveCase{"page down stops at the last", 9, 2, {PgDn}, 9},
                                           MoveCase{"page up moves a page", 40, 20, {PgUp}, 11},
                                           MoveCase{"home and end", 40, 20, {End, Home}, 1},
                                           MoveCase{"end", 40, 20, {End}, 40}));

// The default command 200 is the 'T' that closes most scripts. A case that ends by a double click
// has no 'T' and names CmdSelect instead.
struct MouseCase {
  const char* what;
  int count;
  uint16_t start;
  const char* script;
  uint16_t end;
  const char* tags;
  uint8_t command = 200;
};

class PickListMouseTest : public PickListTest, public ::testing::WithParamInterface<MouseCase> {};

// The window: rows 6 to 8, item columns at 11, 18 and 25; the scroll bar in
// column 32 with its arrows on rows 6 and 8 and the slider on row 7.
TEST_P(PickListMouseTest, ActsOnTheItemOrBarUnderThePointer) {
  const MouseCase& c = GetParam();
  // Item 3 takes no tag in any of the cases; the right click on row 8, column 11 relies on it.
  list_.Fill(c.count, {3});
  list_.SetCurrent(c.start);
  EXPECT_EQ(RunScript(c.script), c.command) << c.what;
  EXPECT_EQ(list_.Current(), c.end) << c.what;
  EXPECT_EQ(Tags(), c.tags) << c.what;
}

// Rows 6 to 8 give the places 1 to 3 in a column, and each column further right adds 3: row 7,
// column 19 is item 5. The right clicks tag 5 and 6, untag 5 and tag 4, hence "...x.x". The wheel
// works wherever the pointer is, three items a notch: 1, 4, 7 and back to 4.
INSTANTIATE_TEST_SUITE_P(
    Clicks, PickListMouseTest,
    ::testing::Values(
        MouseCase{"a click highlights the item under it", 12, 1, "click:7,19 T", 5, "............"},
        MouseCase{"on its marker and its last blank too", 12, 1, "click:8,19 click:6,31 T", 7, "............"},
        MouseCase{"a click after the last item changes nothing", 4, 2, "click:8,19 T", 2, "...."},
        MouseCase{"a double click is the Enter key's command", 12, 1, "dclick:7,19", 5, "............", CmdSelect},
        MouseCase{"clicks far apart in time are no double click", 12, 1, "click:7,19 wait:600 click:7,19 T", 5,
                  "............"},
        MouseCase{"clicks on two items are no double click", 12, 1, "click:7,19 click:8,19 T", 6, "............"},
        MouseCase{"a right click switches the tag and leaves the highlight", 6, 1,
                  "rclick:7,19 rclick:8,19 rclick:7,19 rclick:6,19 T", 1, "...x.x"},
        MouseCase{"no tag for an item that takes none", 6, 1, "rclick:8,11 T", 1, "......"},
        MouseCase{"a wheel notch moves three items", 12, 1, "wheeldown:1,1 wheeldown:7,19 wheelup:2,2 T", 4,
                  "............"},
        MouseCase{"the wheel stops at the last", 5, 2, "wheeldown:7,19 wheeldown:7,19 T", 5, "....."},
        MouseCase{"the wheel stops at the first", 5, 2, "wheelup:7,19 T", 1, "....."},
        MouseCase{"the up arrow", 12, 5, "click:6,32 T", 4, "............"},
        MouseCase{"the down arrow", 12, 5, "click:8,32 T", 6, "............"},
        MouseCase{"the slider", 12, 5, "click:7,32 T", 5, "............"},
        MouseCase{"a click outside the list without a procedure", 12, 5, "click:20,5 click:5,10 T", 5,
                  "............"}));

// A host whose first idle call brings a whole double click at once, as a
// terminal's one read may; every later wait gets 'T'.
class DoubleClickAtOnce : public pc::Host {
 public:
  // Polls and delays get nothing, and neither does a wait while a key is still queued, so the
  // clicks arrive only when the list really waits for input.
  void Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t) override {
    if (pc.HasKey() || kind == pc::WaitKind::Poll || kind == pc::WaitKind::Delay) return;
    if (clicked_) return pc.PushKey('T');
    // Set before the clicks, so the next wait brings 'T'. A list that missed the double click
    // would then end with 200 instead of hanging.
    clicked_ = true;
    pc.MouseMoved(18, 80, 6, 25);  // row 7, column 19: item 5
    for (int i = 0; i < 2; ++i) {
      pc.MouseButton(0, true);
      pc.MouseButton(0, false);
    }
  }

 private:
  bool clicked_ = false;
};

// Both presses are queued before the list handles the first one. It still has to act on them in
// turn: the first highlights item 5, the second selects it.
TEST_F(PickListTest, ADoubleClickThatComesInOneGoHighlightsAndSelects) {
  list_.Fill(12);
  DoubleClickAtOnce host;
  pc_.SetHost(&host);
  list_.Process();
  pc_.SetHost(nullptr);
  EXPECT_EQ(list_.GetLastCommand(), CmdSelect);
  EXPECT_EQ(list_.Current(), 5);
}

TEST_F(PickListTest, TheScrollBarsTrackPagesTowardsTheClick) {
  // With 7 rows the page grows to 21 items, and the track gets rows on both sides of the slider to
  // click on.
  list_.SetWindow(11, 6, 31, 12);  // 7 rows: the track on rows 7 to 11
  list_.Fill(60);
  list_.SetCurrent(1);
  EXPECT_EQ(RunScript("click:10,32 T"), 200);
  EXPECT_EQ(list_.Current(), 22) << "a page of 21 down";
  EXPECT_EQ(RowText(8, 32, 1), "\xDB") << "the slider moved";
  // The first click is below the slider and pages from 22 to 43, the second is above it and pages
  // back to 22.
  EXPECT_EQ(RunScript("click:11,32 click:7,32 T"), 200);
  EXPECT_EQ(list_.Current(), 22) << "a page down and one up";
}

TEST_F(PickListTest, ALeftClickOutsideTheListRunsTheProceduresCommand) {
  // Being static, the vector can be used by the lambda without a capture. It outlives the test, so
  // it is cleared first in case the test is repeated.
  static std::vector<std::pair<uint8_t, uint8_t>> clicks;
  clicks.clear();
  list_.SetClickProc([](uint8_t row, uint8_t column) -> uint8_t {
    clicks.emplace_back(row, column);
    return row == 23 ? 201 : CmdNone;
  });
  list_.Fill(12);
  // The click on row 24 gets CmdNone and the run goes on; the one on row 23 gets 201, which ends
  // it. No 'T' is needed.
  EXPECT_EQ(RunScript("click:24,3 rclick:23,9 click:7,19 click:7,32 click:23,9"), 201);
  EXPECT_EQ(clicks, (std::vector<std::pair<uint8_t, uint8_t>>{{24, 3}, {23, 9}}))
      << "items, the bar and right clicks are the list's";
  EXPECT_EQ(list_.Current(), 5);
}

// A cell is 7 columns wide, so item 5, second in the second column, starts at row 7, column 18.
// The highlight colors the whole cell, the blanks included. The frame lies one cell outside the
// window, from row 5, column 10 to row 9, column 32.
TEST_F(PickListTest, ShowsItemsInSnakingColumnsAndScrollsByColumns) {
  list_.Fill(14);
  list_.SetCurrent(5);
  EXPECT_EQ(Run({}), 200);
  EXPECT_EQ(RowText(6, 11, 21), "  I1     I4     I7   ");
  EXPECT_EQ(RowText(8, 11, 21), "  I3     I6     I9   ");
  EXPECT_EQ(RowAttrs(7, 18, 7), std::string(7, '\x2F'));  // I5 highlighted
  EXPECT_EQ(RowAttrs(7, 11, 7), std::string(7, '\x1B'));
  // The frame around the window, the scroll bar on its right side.
  EXPECT_EQ(RowText(5, 10, 1), "\xC9");
  EXPECT_EQ(RowText(9, 32, 1), "\xBC");
  EXPECT_EQ(RowText(6, 32, 1) + RowText(8, 32, 1), "\x1E\x1F");
  // Moving to item 13 brings columns 3 to 5 into the window.
  list_.SetCurrent(13);
  // Item 13 heads the fifth column. The list ends at 14, so the cell at the lower right stays
  // blank.
  EXPECT_EQ(Run({}), 200);
  EXPECT_EQ(RowText(6, 11, 21), "  I7     I10    I13  ");
  EXPECT_EQ(RowText(8, 11, 21), "  I9     I12         ");
}

TEST_F(PickListTest, TagKeysWorkOnTheCurrentItemAndLeaveTheHighlight) {
  list_.Fill(6, {2});
  list_.SetCurrent(1);
  // Tags 1, is refused on 2, switches 3 on, off and on again, tags and untags 4, and tags 5. The
  // tag keys do not move the highlight, so each step needs its own Down.
  EXPECT_EQ(Run({Ins, Down, Ins, Down, Plus, Plus, Plus, Down, Ins, Del, Down, Ins}), 200);
  EXPECT_EQ(Tags(), "x.x.x.");
  EXPECT_EQ(list_.Current(), 5);
  EXPECT_EQ(RowText(6, 11, 3), " \x04I");
  EXPECT_EQ(RowText(7, 11, 3), "  I");
  // Ctrl-J clears the tags as long as there are some; with none left it tags each item that can
  // take one, so 2 stays out.
  EXPECT_EQ(Run({CtrlJ}), 200);
  EXPECT_EQ(Tags(), "......");
  EXPECT_EQ(Run({CtrlJ}), 200);
  EXPECT_EQ(Tags(), "x.xxxx");
  EXPECT_EQ(Run({CtrlK, CtrlH}), 200);
  EXPECT_EQ(Tags(), "......");
}

// The block starts at 6 and ends at 3, so the ends have to be put in order before tagging. Item 4
// lies inside but takes no tag.
TEST_F(PickListTest, BlockTagsFromItsStartToTheCurrentItemInEitherDirection) {
  list_.Fill(9, {4});
  list_.SetCurrent(6);
  EXPECT_EQ(Run({CtrlK, LetterSmallB, Up, Up, Up, CtrlK, LetterK}), 200);
  EXPECT_EQ(Tags(), "..x.xx...");
}

TEST_F(PickListTest, BlockEndWithoutStartTagsNothingAndTheStartIsForgotten) {
  list_.Fill(9);
  list_.SetCurrent(2);
  // The first F8 tags 2 to 4 and uses up the start. The second, on item 5, finds none and must
  // leave 5 untagged.
  EXPECT_EQ(Run({F7, Down, Down, F8, Down, F8}), 200);
  EXPECT_EQ(Tags(), ".xxx.....");
}

// Items removed while a block is started: the start stays on its item, moved
// up by those removed before it, and is forgotten with its own item.
TEST_F(PickListTest, RemovingItemsKeepsTheBlockStartOnItsItem) {
  struct Case {
    std::vector<uint16_t> removed;
    uint16_t current;  // when the block ends
    const char* tags;
  };
  const Case cases[] = {
      {{2, 4}, 5, "...xx.."},    // start I6 is item 4 now, I7 item 5
      {{1, 2, 3}, 2, ".xx..."},  // start I6 is item 3 now
      {{8, 9}, 6, ".....x."},    // removed after the start: it stays item 6
      {{6}, 3, "........"},      // the start itself: forgotten
      {{2, 6, 7}, 3, "......"},  // the start among others: forgotten
  };
  for (const Case& c : cases) {
    list_.Fill(9);
    list_.SetCurrent(6);
    // The run ends right after the block is started, so the start has to outlast the run and the
    // removal that follows.
    EXPECT_EQ(Run({F7}), 200);
    list_.RemoveItems(c.removed);
    // Set anew because the removal may have moved the highlight; the block must end on a known
    // item.
    list_.SetCurrent(c.current);
    EXPECT_EQ(Run({F8}), 200);
    EXPECT_EQ(Tags(), c.tags) << c.removed.size() << " removed from " << c.removed.front();
  }
}

// The first run leaves an error behind on purpose: the second, ended by Esc, shows that Process
// resets it and does not just leave it untouched.
TEST_F(PickListTest, AnEmptyListEndsWithAnErrorAndEachRunClearsTheOldOne) {
  list_.Process();
  EXPECT_EQ(list_.GetLastCommand(), CmdError);
  EXPECT_EQ(list_.GetLastError(), NoItemsToPick);
  EXPECT_EQ(ErrorTones(), 1);
  list_.Fill(2);
  pc_.PushKey(Esc);
  list_.Process();
  EXPECT_EQ(list_.GetLastCommand(), CmdExit);
  EXPECT_EQ(list_.GetLastError(), NoError);
}

TEST_F(PickListTest, AFedCommandIsTakenBeforeTheKeys) {
  list_.Fill(5);
  list_.SetCurrent(1);
  // Fed commands queue up: both moves are carried out, from 1 to 3, before the 'T' is read.
  list_.FeedCommand(CmdDown);
  list_.FeedCommand(CmdDown);
  EXPECT_EQ(Run({}), 200);
  EXPECT_EQ(list_.Current(), 3);
  list_.FeedCommand(CmdSelect);
  // No key is queued here, so the run can end only through the fed command.
  list_.Process();
  EXPECT_EQ(list_.GetLastCommand(), CmdSelect);
}

TEST_F(PickListTest, TagWalkAndMarkedItems) {
  list_.Fill(6);
  for (uint16_t n : {2, 5}) list_.Tag(n);
  EXPECT_EQ(list_.FirstTagged(), 2);
  EXPECT_EQ(list_.NextTagged(2), 5);
  // Past the last tag the walk gives the count plus one, 7 for six items, just as FirstTagged does
  // when there is no tag.
  EXPECT_EQ(list_.NextTagged(5), 7);
  list_.UntagAll();
  EXPECT_EQ(list_.FirstTagged(), 7);
  list_.MarkItem(2);
  // The highlight has its own colors, so it is kept off item 2, where it would hide those of the
  // mark. Item 3 shows the plain color for comparison.
  list_.SetCurrent(1);
  EXPECT_EQ(Run({}), 200);
  EXPECT_EQ(RowAttrs(7, 11, 1), "\x1F");
  EXPECT_EQ(RowAttrs(8, 11, 1), "\x1B");
}

TEST_F(PickListTest, APopupPutsTheScreenBack) {
  list_.SetPopup(true);
  // The row is filled over its full width before the run, so the check covers the cells under the
  // list and its frame as well as those beside it. Column 20 lies inside the window and must get
  // its old color back too.
  WriteString(7, 1, 0x4E, std::string(80, '='));
  list_.Fill(3);
  EXPECT_EQ(Run({}), 200);
  EXPECT_EQ(RowText(7), std::string(80, '='));
  EXPECT_EQ(RowAttrs(7, 20, 1), "\x4E");
}

}  // namespace
}  // namespace toolkit::test
