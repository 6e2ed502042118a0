// The browser with the mouse, through key scripts: clicks on entries, the
// double click, the right click, the wheel, the scroll bar and the menu words.
#include <gtest/gtest.h>

#include "program_fixture.h"
#include "shell/commands.h"
#include "shell/startup.h"
#include "support/printers.h"
#include "support/readback.h"
#include "support/recording_host.h"

namespace shell::test {
namespace {

// Row and column count from 1 as on the screen: View covers columns 16 to 19 of row 23, so column
// 20 is already the gap. The key hints at columns 58 to 60 and 68 to 70 are highlighted like the
// words but give no command.
struct MenuCase {
  uint8_t row, column;
  uint8_t command;
};

// A label is its key and the words after it: on row 2 "New folder", "/ search",
// "Ctrl-R read again" and "F1 help" answer on every word and the spaces
// between them; the notes on rows 23 and 24 run nothing.
TEST(MenuWords, AClickOnALabelGivesItsCommand) {
  const MenuCase cases[] = {
      {23, 16, CmdView},          {23, 19, CmdView},          {23, 20, toolkit::CmdNone}, {23, 22, CmdCopy},
      {23, 28, CmdMove},          {23, 34, CmdDelete},        {23, 39, CmdDelete},        {23, 42, CmdTag},
      {23, 44, CmdTag},           {23, 2, toolkit::CmdNone},  {23, 59, toolkit::CmdNone}, {23, 68, toolkit::CmdNone},
      {24, 16, CmdViewTagged},    {24, 22, CmdCopyTagged},    {24, 28, CmdMoveTagged},    {24, 34, CmdDeleteTagged},
      {24, 42, CmdSlideShow},     {24, 50, CmdSlideShow},     {24, 52, toolkit::CmdNone}, {24, 5, toolkit::CmdNone},
      {22, 16, toolkit::CmdNone}, {25, 16, toolkit::CmdNone}, {23, 0, toolkit::CmdNone},  {23, 79, toolkit::CmdNone},
      {24, 58, toolkit::CmdNone}, {23, 73, toolkit::CmdNone}, {23, 62, toolkit::CmdNone}, {2, 8, CmdRename},
      {2, 13, CmdRename},         {2, 14, toolkit::CmdNone},  {2, 19, CmdNewFolder},      {2, 25, CmdNewFolder},
      {2, 36, CmdSearch},         {2, 42, CmdSearch},         {2, 56, CmdReadAgain},      {2, 58, CmdReadAgain},
      {2, 62, CmdReadAgain},      {2, 67, CmdReadAgain},      {2, 68, toolkit::CmdNone},  {2, 73, toolkit::CmdHelp},
      {2, 76, toolkit::CmdHelp},  {2, 77, toolkit::CmdNone},  {2, 3, toolkit::CmdNone},
  };
  for (const MenuCase& c : cases) {
    EXPECT_EQ(MenuCommandAt(c.row, c.column), c.command) << "row " << int(c.row) << " column " << int(c.column);
  }
}

// C:\ with the folder SUB and the files F01.GIF to F20.GIF: entry 1 is <SUB>
// (row 6), entries 2 to 16 the first files of the first column, 17 to 21 the
// next column from column 20; the highlight starts on entry 2.
class BrowserMouse : public ProgramTest {
 protected:
  BrowserMouse() {
    drive_.Folder("SUB");
    // The leading zero makes name order the number order, so file number i is entry i + 1.
    for (int i = 1; i <= 20; ++i) drive_.File("F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".GIF", 10);
  }
  // The text screens at the list's waits: [0] before the first step.
  std::vector<pc::TextScreen> Run(std::string_view script) {
    testsupport::RecordingHost mouse(script);
    mouse.Attach(pc_);
    EXPECT_EQ(shell::RunProgram(), 0);
    // The local host is destroyed on return while pc_ lives on, so it is detached first.
    pc_.SetHost(nullptr);
    return mouse.screens;
  }
  // Looks at the first cell of each entry, column 2 or 20, and gives 0 if none has the highlight's
  // 2Fh. A pointer resting on that cell would change its attribute and hide the highlight, so
  // scripts click further right, as in column 21.
  static uint16_t Highlighted(const pc::TextScreen& screen) {
    for (int n = 1; n <= 21; ++n)
      if (EntryAttr(screen, n) == 0x2F) return uint16_t(n);
    return 0;
  }
};

using testsupport::PrintTo;

struct BrowserCase {
  const char* what;
  const char* script;
  uint16_t highlight;       // after the script
  std::vector<int> tagged;  // entries
};

class BrowserMouseMoves : public BrowserMouse, public ::testing::WithParamInterface<BrowserCase> {};

TEST_P(BrowserMouseMoves, MoveTheHighlightAndTheTags) {
  const BrowserCase& c = GetParam();
  const std::vector<pc::TextScreen> screens = Run(c.script);
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(Highlighted(screens.front()), 2);
  EXPECT_EQ(Highlighted(screens.back()), c.highlight) << c.what;
  std::vector<int> tagged;
  for (int n = 1; n <= 21; ++n)
    if (Tagged(screens.back(), n)) tagged.push_back(n);
  EXPECT_EQ(tagged, c.tagged) << c.what;
  EXPECT_EQ(testsupport::RowText(screens.back(), 25), std::string(80, ' ')) << c.what << ": no message left";
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, BrowserMouseMoves,
    ::testing::Values(
        BrowserCase{"a click on an entry highlights it", "click:9,5 click:6,21", 17, {}},
        BrowserCase{"a right click tags without moving", "rclick:10,5 rclick:11,19 rclick:6,5", 2, {5, 6}},
        BrowserCase{"a second right click untags", "rclick:10,5 rclick:10,5", 2, {}},
        BrowserCase{"the wheel moves three entries", "wheeldown:12,40 wheeldown:12,40 wheelup:1,1", 5, {}},
        BrowserCase{"the scroll bar's arrows", "click:21,78 click:21,78 click:6,78", 3, {}},
        BrowserCase{"the menu's Tag tags and moves down", "click:23,42 click:23,43", 4, {2, 3}},
        BrowserCase{"other menu words and the screen's rest do nothing",
                    "click:23,3 click:23,59 click:1,10 click:2,22 rclick:23,16 click:5,40",
                    2,
                    {}},
        // I on F01.GIF (not a GIF) leaves a message on row 25 until the
        // next key; a mouse action is taken as that key and then acts.
        BrowserCase{"a click after a message", "i click:9,5", 4, {}},
        BrowserCase{"a right click after a message", "i rclick:10,5", 2, {5}},
        BrowserCase{"the wheel after a message", "i wheeldown:12,40", 5, {}},
        BrowserCase{"a menu word after a message", "i click:23,42", 3, {2}}));

// The double click yields two more waits: after the first click <SUB> is merely highlighted, and
// the second opens it.
TEST_F(BrowserMouse, ADoubleClickOnAFolderEntersIt) {
  const std::vector<pc::TextScreen> screens = Run("dclick:6,5");
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_NE(testsupport::RowText(screens[1], 5).find(" C:\\*.GIF "), std::string::npos) << "the first click moves";
  EXPECT_EQ(Highlighted(screens[1]), 1);
  EXPECT_NE(testsupport::RowText(screens[2], 5).find(" C:\\SUB\\*.GIF "), std::string::npos);
}

TEST_F(BrowserMouse, TheRowOfTaggedCommandsRunsThem) {
  // Rows 8 and 9 are entries 3 and 4, F02 and F03, and column 35 lies in row 24's Delete. The
  // highlight stays on F01, which must survive.
  Run("rclick:8,5 rclick:9,5 click:24,35 Y");
  const std::vector<std::string> names = testsupport::HostNames(drive_.Root());
  EXPECT_EQ(std::count(names.begin(), names.end(), "F02.GIF"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "F03.GIF"), 0);
  EXPECT_EQ(names.size(), 19u) << "SUB and the other 18 files stay";
}

TEST_F(BrowserMouse, ThePointerShowsAsAnInvertedCellWhileTheListWaits) {
  const std::vector<pc::TextScreen> screens = Run("click:9,5 click:9,30");
  ASSERT_EQ(screens.size(), 3u);
  // Inverting flips the low seven bits: 2Fh becomes 50h. Columns 4 and 6 show that one cell alone
  // changes.
  EXPECT_EQ(testsupport::RowAttrs(screens[1], 9, 4, 3), "\x2F\x50\x2F") << "the highlight 2Fh inverted under it";
  EXPECT_EQ(testsupport::RowAttrs(screens[2], 9, 4, 3), "\x1B\x1B\x1B") << "gone from the old cell";
  // Column 30 of row 9 is entry 20. An entry without the highlight, 1Bh, would show 64h here, so
  // 50h proves the click moved it.
  EXPECT_EQ(testsupport::RowAttrs(screens[2], 9, 30, 1), "\x50") << "on the entry it highlighted";
  EXPECT_EQ(testsupport::RowAttrs(pc_.Text(), 9, 30, 1), "\x07") << "and gone at the end";
}

}  // namespace
}  // namespace shell::test
