// The mouse driver (INT 33h): reset, the pointer's position from the host's
// reports, buttons with their counts, ranges, the wheel, and the text cursor
// it draws into text memory.
#include "platform/mouse.h"

#include <gtest/gtest.h>

#include "platform/farmem.h"
#include "support/test_pc.h"

namespace {

using testsupport::MouseCall;

// The comparison and the output operator let a failed check print both coordinates at once.
struct Position {
  uint16_t x, y;
  bool operator==(const Position&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Position& p) { return out << "(" << p.x << "," << p.y << ")"; }

// Function 3 returns the position in CX and DX. It also returns the buttons and clears the wheel
// count, so a wheel test must not call this in between.
Position Pointer() {
  const platform::Regs r = MouseCall(0x0003);
  return {r.cx, r.dx};
}

// Character and attribute of a 0-based cell of the 80-column text page.
uint16_t Cell(int row, int column, uint16_t segment = 0xB800) {
  // Two bytes a cell, the character first: row 12, column 40 is at (12 * 80 + 40) * 2 = 2000. This
  // holds for 80 columns only.
  const uint16_t at = uint16_t((row * 80 + column) * 2);
  return uint16_t(platform::ReadFar(segment, at) | platform::ReadFar(segment, uint16_t(at + 1)) << 8);
}

void SetCell(int row, int column, uint16_t cell, uint16_t segment = 0xB800) {
  const uint16_t at = uint16_t((row * 80 + column) * 2);
  platform::WriteFar(segment, at, uint8_t(cell));
  platform::WriteFar(segment, uint16_t(at + 1), uint8_t(cell >> 8));
}

// The default text cursor: the attribute's colours inverted, blink and
// intensity cleared.
uint16_t Inverted(uint16_t cell) { return uint16_t((cell & 0x77FF) ^ 0x7700); }

// The centre is half the mode's size, in text modes moved down to a cell's corner: half of 200 is
// 100, which becomes 96 in text but stays 100 in mode 13h. The mode is set before the reset
// because the centre depends on it.
TEST(MouseDriver, ResetReportsTwoButtonsAndCentresThePointerOnACell) {
  struct Case {
    const char* adapter;
    uint16_t mode;
    Position centre;
  };
  const Case cases[] = {
      {"vga", 0x03, {320, 96}},   // 80x25 text: 640x200, row 12 at 96
      {"vga", 0x01, {320, 96}},   // 40x25 text: 640x200 too, cells 16 wide
      {"vga", 0x13, {320, 100}},  // 320x200 counted 640 across
      {"vga", 0x12, {320, 240}}, {"mda", 0x07, {320, 96}},
  };
  for (const Case& c : cases) {
    testsupport::TestPc machine(c.adapter);
    machine.Bios(c.mode);
    const platform::Regs r = MouseCall(0x0000);
    EXPECT_EQ(r.ax, 0xFFFF) << c.adapter << " " << c.mode;
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(Pointer(), c.centre) << c.adapter << " mode " << c.mode;
  }
}

// A report is a position within a size of the host's choosing, scaled to the mode. In text it
// first becomes a cell: 367 of 720 is column 367 * 80 / 720 = 40, at 40 * 8 = 320. With 40 columns
// a cell is 16 wide, so column 21 gives 336. Graphics modes keep the finer position.
TEST(MouseDriver, HostPositionsBecomeVirtualPixelsOfTheMode) {
  struct Case {
    uint16_t mode;
    int x, width, y, height;
    Position expected;
  };
  const Case cases[] = {
      {0x03, 0, 80, 0, 25, {0, 0}},  // a terminal's cells
      {0x03, 79, 80, 24, 25, {632, 192}},     {0x03, 10, 80, 5, 25, {80, 40}},
      {0x03, 100, 80, 30, 25, {632, 192}},  // beyond the screen: its last cell
      {0x03, -4, 80, -1, 25, {0, 0}},         {0x03, 719, 720, 399, 400, {632, 192}},  // a window's pixels
      {0x03, 367, 720, 207, 400, {320, 96}},                                           // inside cell (40, 12)
      {0x01, 39, 40, 24, 25, {624, 192}},     {0x01, 21, 40, 3, 25, {336, 24}},
      {0x13, 160, 320, 100, 200, {320, 100}}, {0x12, 639, 640, 479, 480, {639, 479}},
  };
  for (const Case& c : cases) {
    testsupport::TestPc machine;
    machine.Bios(c.mode);
    MouseCall(0x0000);
    machine->MouseMoved(c.x, c.width, c.y, c.height);
    EXPECT_EQ(Pointer(), c.expected) << "mode " << c.mode << " at " << c.x << "/" << c.width << ", " << c.y << "/"
                                     << c.height;
  }
}

// The first press and the release happen at cell (5, 7), virtual (40, 56), and the second press at
// cell (9, 3), virtual (72, 24). Each button keeps separate counts and places for presses and
// releases.
TEST(MouseDriver, ButtonsCountPressesAndReleasesWithWhereTheLastHappened) {
  testsupport::TestPc machine;
  MouseCall(0x0000);
  machine->MouseMoved(5, 80, 7, 25);
  machine->MouseButton(0, true);
  machine->MouseButton(0, true);  // no change: not a second press
  machine->MouseButton(0, false);
  machine->MouseMoved(9, 80, 3, 25);
  machine->MouseButton(0, true);
  machine->MouseButton(1, true);
  EXPECT_EQ(MouseCall(0x0003).bx, 0x0003) << "left and right down";

  // BX goes in as the button's number and comes back as its count of presses, while AX holds the
  // buttons down now. Reading the count clears it.
  platform::Regs left = MouseCall(0x0005, 0);
  EXPECT_EQ(left.ax, 0x0003);
  EXPECT_EQ(left.bx, 2);
  EXPECT_EQ((Position{left.cx, left.dx}), (Position{72, 24}));
  EXPECT_EQ(MouseCall(0x0005, 0).bx, 0) << "the count starts again";
  EXPECT_EQ(MouseCall(0x0005, 1).bx, 1);
  EXPECT_EQ(MouseCall(0x0005, 2).bx, 0);

  machine->MouseButton(1, false);
  const platform::Regs released = MouseCall(0x0006, 1);
  EXPECT_EQ(released.ax, 0x0001) << "left still down";
  EXPECT_EQ(released.bx, 1);
  EXPECT_EQ((Position{released.cx, released.dx}), (Position{72, 24}));
  const platform::Regs leftReleases = MouseCall(0x0006, 0);
  EXPECT_EQ(leftReleases.bx, 1);
  // The place is where the release happened, not where the pointer has gone since.
  EXPECT_EQ((Position{leftReleases.cx, leftReleases.dx}), (Position{40, 56}));
  EXPECT_EQ(MouseCall(0x0005, 7).bx, 0) << "no such button";
}

// The counts are the driver's own and start again, but the button is still physically down, so its
// state must outlive the reset.
TEST(MouseDriver, ResetClearsTheCountsButKeepsButtonsHeldDown) {
  testsupport::TestPc machine;
  machine->MouseButton(0, true);
  MouseCall(0x0000);
  EXPECT_EQ(MouseCall(0x0005, 0).bx, 0);
  EXPECT_EQ(MouseCall(0x0003).bx, 0x0001);
}

TEST(MouseDriver, SetPositionAndRangesKeepThePointerInside) {
  testsupport::TestPc machine;
  MouseCall(0x0000);
  // Both coordinates go down to a multiple of 8: 100 becomes 96 and 45 becomes 40.
  MouseCall(0x0004, 0, 100, 45);
  EXPECT_EQ(Pointer(), (Position{96, 40})) << "text positions lie on a cell's corner";
  // A new range moves the pointer at once, without a report from the host: 96 lies left of 200 and
  // 40 above 64, so it lands on (200, 64). Later reports are held to the same limits.
  MouseCall(0x0007, 0, 400, 200);  // the ends in either order
  MouseCall(0x0008, 0, 64, 120);
  EXPECT_EQ(Pointer(), (Position{200, 64}));
  machine->MouseMoved(79, 80, 24, 25);
  EXPECT_EQ(Pointer(), (Position{400, 120}));
  machine->MouseMoved(0, 80, 0, 25);
  EXPECT_EQ(Pointer(), (Position{200, 64}));
  MouseCall(0x0000);
  machine->MouseMoved(79, 80, 24, 25);
  EXPECT_EQ(Pointer(), (Position{632, 192})) << "reset gives the whole screen back";
}

TEST(MouseDriver, WheelNotchesComeWithTheButtonsOnceTheWheelIsAskedFor) {
  testsupport::TestPc machine;
  MouseCall(0x0000);
  machine->MouseButton(1, true);
  machine->MouseWheel(2);
  // The two notches reported so far are dropped, not saved up. If they were kept, the sum read
  // further down would be -1 instead of -3.
  EXPECT_EQ(MouseCall(0x0003).bx, 0x0002) << "BH stays clear for a program that never asked, and nothing is counted";
  const platform::Regs wheel = MouseCall(0x0011);
  EXPECT_EQ(wheel.ax, 0x574D);
  EXPECT_EQ(wheel.cx & 1, 1);
  machine->MouseWheel(2);
  machine->MouseWheel(-5);
  // Notches add up between reads as a signed byte in BH: 2 - 5 = -3, which is 0xFD. BL still holds
  // the buttons.
  EXPECT_EQ(MouseCall(0x0003).bx, 0xFD02) << "-3 notches, right button down";
  EXPECT_EQ(MouseCall(0x0003).bx, 0x0002) << "read once";
  machine->MouseWheel(300);
  // The count stops at 127 instead of wrapping; 300 cut to a byte would read as 0x2C.
  EXPECT_EQ(MouseCall(0x0003).bh(), 0x7F);
}

// Hides are counted, and each show takes one back. After two hides the first show leaves the
// cursor hidden and the second draws it at the pointer's current cell. A show while it is visible
// counts for nothing, so a single hide is then enough.
TEST(MouseDriver, TextCursorInvertsTheCellUnderItAndPutsItBack) {
  testsupport::TestPc machine;
  SetCell(12, 40, 0x1B41);  // 'A' light cyan on blue
  SetCell(3, 7, 0x9F42);    // 'B' blinking white on blue
  MouseCall(0x0000);
  MouseCall(0x0001);
  EXPECT_EQ(Cell(12, 40), 0x1B41) << "no cursor before the pointer was placed";
  machine->MouseMoved(40, 80, 12, 25);
  EXPECT_EQ(Cell(12, 40), Inverted(0x1B41));
  machine->MouseMoved(7, 80, 3, 25);
  EXPECT_EQ(Cell(12, 40), 0x1B41);
  EXPECT_EQ(Cell(3, 7), Inverted(0x9F42));
  MouseCall(0x0002);
  MouseCall(0x0002);
  EXPECT_EQ(Cell(3, 7), 0x9F42);
  MouseCall(0x0001);
  EXPECT_EQ(Cell(3, 7), 0x9F42) << "two hides want two shows";
  machine->MouseMoved(40, 80, 12, 25);
  EXPECT_EQ(Cell(12, 40), 0x1B41) << "a hidden cursor moves unseen";
  MouseCall(0x0001);
  EXPECT_EQ(Cell(12, 40), Inverted(0x1B41));
  MouseCall(0x0001);
  MouseCall(0x0002);
  EXPECT_EQ(Cell(12, 40), 0x1B41) << "shows beyond the hides do not add up";
}

// The shown cell is the original ANDed with the first mask and XORed with the second: 0x1B41 &
// 0xFF00 is 0x1B00, and ^ 0x0018 gives 0x1B18. New masks apply to the saved cell, not to what the
// cursor shows, or the second call would give 0x4E18 again.
TEST(MouseDriver, TextCursorMasksChooseWhatTheCursorCellShows) {
  testsupport::TestPc machine;
  SetCell(0, 0, 0x1B41);
  MouseCall(0x0000);
  // Setting the position counts as placing the pointer, so the cursor appears without a report
  // from the host.
  MouseCall(0x0004, 0, 0, 0);
  MouseCall(0x0001);
  MouseCall(0x000A, 0, 0x0000, 0x4E18);  // an arrow, yellow on red, whatever is under it
  EXPECT_EQ(Cell(0, 0), 0x4E18);
  MouseCall(0x000A, 0, 0xFF00, 0x0018);  // the attribute kept, the character replaced
  EXPECT_EQ(Cell(0, 0), 0x1B18);
  MouseCall(0x000A, 1, 6, 7);  // a hardware cursor: not offered, nothing changes
  EXPECT_EQ(Cell(0, 0), 0x1B18);
  MouseCall(0x0002);
  EXPECT_EQ(Cell(0, 0), 0x1B41);
}

TEST(MouseDriver, TextCursorOnTheMonochromeScreenAndNotInGraphicsModes) {
  testsupport::TestPc mda("mda");
  SetCell(2, 2, 0x0741, 0xB000);
  MouseCall(0x0000);
  MouseCall(0x0001);
  mda->MouseMoved(2, 80, 2, 25);
  EXPECT_EQ(Cell(2, 2, 0xB000), Inverted(0x0741));

  testsupport::TestPc vga;
  vga.Bios(0x0012);
  MouseCall(0x0000);
  MouseCall(0x0001);
  // Taken after the show call, so the comparison covers just the move.
  const uint64_t before = vga->VideoChanges();
  vga->MouseMoved(100, 640, 100, 480);
  EXPECT_EQ(vga->VideoChanges(), before) << "graphics modes get no text cursor";
}

TEST(MouseDriver, TextCursorOnFortyColumnTextTakesItsCell) {
  testsupport::TestPc machine;
  machine.Bios(0x0001);
  // Worked out here because Cell and SetCell count 80 cells a row; with 40 the cell lies at (3 *
  // 40 + 21) * 2 = 282.
  const uint16_t at = uint16_t((3 * 40 + 21) * 2);
  platform::WriteFar(0xB800, at, 'A');
  platform::WriteFar(0xB800, uint16_t(at + 1), 0x1B);
  MouseCall(0x0000);
  MouseCall(0x0001);
  machine->MouseMoved(21, 40, 3, 25);
  EXPECT_EQ(platform::ReadFar(0xB800, uint16_t(at + 1)), uint8_t(Inverted(0x1B41) >> 8));
}

// The driver holds 0x1B41 to put back when the cursor leaves. The mode set has to drop it, since
// the next move would otherwise write the old letter into the cleared screen, where each cell is
// 0x0720, a grey space on black.
TEST(MouseDriver, ModeSetForgetsTheCellUnderTheCursor) {
  testsupport::TestPc machine;
  SetCell(12, 40, 0x1B41);
  MouseCall(0x0000);
  MouseCall(0x0001);
  machine->MouseMoved(40, 80, 12, 25);
  machine.Bios(0x0003);  // clears the screen
  machine->MouseMoved(0, 80, 0, 25);
  EXPECT_EQ(Cell(12, 40), 0x0720) << "the old cell is not written into the new screen";
  EXPECT_EQ(Cell(0, 0), Inverted(0x0720));
}

}  // namespace
