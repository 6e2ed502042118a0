/*
 * Checks the toolkit's text output by writing through its calls and reading the cells back from
 * the emulated PC. The fixture tests start on a fresh machine in text mode; the adapter tests and
 * the last two graphics tests build their own and call ReReadScreenState, so that the global
 * Screen record matches the new machine. Coordinates are 1-based with the row first, except in
 * SetWindow and SaveRectangle, which take the column first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/bios.h"
#include "platform/farmem.h"
#include "support/printers.h"
#include "toolkit_fixture.h"

namespace toolkit::test {
namespace {

using namespace toolkit;

using ScreenTest = ToolkitTest;

TEST_F(ScreenTest, WriteStringPutsTextAndAttributeAndRunsOnIntoTheNextRow) {
  WriteString(2, 78, 0x1E, "ABCDE");
  EXPECT_EQ(RowText(2, 78, 3), "ABC");
  EXPECT_EQ(RowAttrs(2, 78, 3), "\x1E\x1E\x1E");
  EXPECT_EQ(RowText(3, 1, 3), "DE ");
  EXPECT_EQ(RowAttrs(3, 1, 2), "\x1E\x1E");
}

TEST_F(ScreenTest, WritesStopAtTheLastCellAndIgnoreCellsOffTheScreen) {
  // A cell is a character and an attribute byte, so 25 rows of 80 fill 80 * 25 * 2 = 4000 bytes,
  // and offset 4000 is the first byte past the screen. The marker there shows an overrun.
  platform::WriteFar(0xB800, 4000, 0xAA);
  WriteString(25, 79, 0x1F, "XYZ");
  EXPECT_EQ(RowText(25, 79, 2), "XY");
  // Nothing lands behind the screen in text memory.
  EXPECT_EQ(platform::ReadFar(0xB800, 4000), 0xAA);
  WriteString(0, 5, 0x1F, "Q");
  // Without a range check, row 26 column 1 would be offset 25 * 160 = 4000, right on the marker.
  WriteString(26, 1, 0x1F, "Q");
  WriteString(3, 81, 0x1F, "Q");
  EXPECT_EQ(RowText(3, 1, 1), " ");
  EXPECT_EQ(platform::ReadFar(0xB800, 4000), 0xAA);
}

TEST_F(ScreenTest, SwitchCharactersTakeNoColumnAndReturnToTheAttributeBeforeThem) {
  // The switch number indexes this table, and entry 0 is the attribute outside the switches: b is
  // drawn in 0x1F, c in 0x2E, d in 0x1F again.
  const std::array<uint8_t, 4> attrs = {0x07, 0x1F, 0x2E, 0x4F};
  // 1 on, 2 on inside it, 2 off back to 1, 1 off back to 0; 3 twice.
  WriteSwitched(5, 1, attrs, "a\1b\2c\2d\1e\3f\3g");
  EXPECT_EQ(RowText(5, 1, 8), "abcdefg ");
  EXPECT_EQ(RowAttrs(5, 1, 7), "\x07\x1F\x2E\x1F\x07\x4F\x07");
}

TEST_F(ScreenTest, ConsoleOutputWrapsAndScrollsInsideTheWindow) {
  // Ten columns by three rows: the 13 characters take rows 3 and 4, "second" takes row 5, and its
  // line end forces the one scroll that frees row 5 for "third".
  SetWindow(11, 3, 20, 5);
  Screen.TextAttr = 0x1E;
  ClearWindow();
  WriteString(2, 11, 0x07, "above");
  WriteLine("0123456789ABC");
  WriteLine("second");
  WriteText("third");
  // Row 3 scrolled away; "ABC" wrapped onto row 4, then moved up.
  EXPECT_EQ(RowText(3, 11, 10), "ABC       ");
  EXPECT_EQ(RowText(4, 11, 10), "second    ");
  EXPECT_EQ(RowText(5, 11, 10), "third     ");
  EXPECT_EQ(RowText(2, 11, 5), "above");
  EXPECT_EQ(RowText(5, 10, 1) + RowText(5, 21, 1), "  ");
  EXPECT_EQ(RowAttrs(5, 11, 1), "\x1E");
  CursorState cursor = GetCursor();
  // The cursor word holds 0-based screen coordinates, not window ones: five letters from column 11
  // leave it at row 5, column 16, stored as 4 and 15.
  EXPECT_EQ(cursor.Position, (4 << 8) | 15);
}

TEST_F(ScreenTest, BackspaceAndCarriageReturnMoveTheCursorAndBellSounds) {
  // Backspace moves left without erasing, so X replaces c; the carriage return goes back to column
  // 1, where Z replaces a.
  WriteText("abc\bX\rZ");
  EXPECT_EQ(RowText(1, 1, 4), "ZbX ");
  size_t tones = pc_.Tones().size();
  WriteText("\a");
  EXPECT_EQ(pc_.Tones().size(), tones + 1);
  EXPECT_EQ(RowText(1, 1, 4), "ZbX ");
}

TEST_F(ScreenTest, SavedRectangleComesBackWithTheCursor) {
  WriteString(10, 10, 0x1B, "keep me");
  GotoRowColumn(12, 7);
  // Columns 8 to 30 of rows 9 to 11. The cursor, on row 12, lies outside the rectangle and is
  // still saved with it.
  auto copy = SaveRectangle(8, 9, 30, 11);
  ASSERT_NE(copy, nullptr);
  WriteString(10, 1, 0x4F, std::string(80, '#'));
  GotoRowColumn(1, 1);
  RestoreRectangle(*copy);
  EXPECT_EQ(RowText(10, 8, 10), "  keep me ");
  EXPECT_EQ(RowAttrs(10, 10, 1), "\x1B");
  EXPECT_EQ(RowText(10, 7, 1), "#");  // outside the rectangle
  EXPECT_EQ(GetCursor().Position, (11 << 8) | 6);
}

TEST_F(ScreenTest, SetTextModeClearsAndReReadsTheState) {
  WriteString(1, 1, 0x07, "x");
  Screen.WindowLeft = 5;
  SetTextMode(3);
  EXPECT_EQ(RowText(1, 1, 1), " ");
  EXPECT_EQ(Screen.CurrentMode, 3);
  EXPECT_EQ(Screen.Columns, 80);
  EXPECT_EQ(Screen.Rows, 25);
  EXPECT_EQ(Screen.WindowLeft, 1);
  EXPECT_EQ(Screen.WindowRight, 80);
  EXPECT_EQ(Screen.WindowBottom, 25);
}

using testsupport::PrintTo;

struct AdapterCase {
  const char* adapter;
  uint8_t adapterClass;
  uint8_t mode;
  uint16_t segment;
};

class AdapterClassTest : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(AdapterClassTest, IsToldApartAsARealProgramDoes) {
  pc::Pc pc(GetParam().adapter);
  pc::SetCurrent(&pc);
  ReReadScreenState();
  EXPECT_EQ(Screen.AdapterClass, GetParam().adapterClass);
  EXPECT_EQ(Screen.CurrentMode & 0xFF, GetParam().mode);
  EXPECT_EQ(Screen.Rows, 25);
  EXPECT_EQ(TextSegment(), GetParam().segment);
  WriteString(1, 1, 0x07, "M");
  EXPECT_EQ(pc.Text().cells[0].character, 'M');
}

INSTANTIATE_TEST_SUITE_P(Adapters, AdapterClassTest,
                         ::testing::Values(AdapterCase{"vga", VgaClass, 3, 0xB800},
                                           AdapterCase{"ega", EgaClass, 3, 0xB800},
                                           AdapterCase{"mcga", McgaClass, 3, 0xB800},
                                           AdapterCase{"cga", CgaClass, 3, 0xB800},
                                           AdapterCase{"mda", Mono, 7, 0xB000}));

TEST_F(ScreenTest, InAGraphicsModeTextGoesThroughTheTeletypeOverACleanedScreen) {
  platform::Regs regs;
  // AH 0 sets a mode and AL 13h picks 320x200 with one byte per pixel, hence the 64000 bytes at
  // A000.
  regs.ax = 0x0013;
  platform::Int10(regs);
  std::vector<uint8_t> picture(64000, 9);
  platform::CopyToFar(0xA000, 0, picture.data(), uint32_t(picture.size()));
  ClearWindow();
  platform::CopyFromFar(picture.data(), 0xA000, 0, uint32_t(picture.size()));
  EXPECT_TRUE(std::all_of(picture.begin(), picture.end(), [](uint8_t b) { return b == 0; }));
  WriteLine("Hi");
  // The first eight scan lines, one row of 8-line characters. They were all 0 after the clear, so
  // a nonzero byte comes from the text.
  platform::CopyFromFar(picture.data(), 0xA000, 0, 320 * 8);
  EXPECT_TRUE(std::any_of(picture.begin(), picture.begin() + 320 * 8, [](uint8_t b) { return b != 0; }));
  EXPECT_EQ(pc_.BiosMode(), 0x13);
}

// 600 lines hold 37 rows of 16-line characters and 8 lines more: those
// must go too, or the picture's last lines come back at the top.
TEST(GraphicsScreenTest, ClearingReachesLinesBelowTheLastFullCharacterRow) {
  testsupport::TestPc machine("tseng4000");
  ReReadScreenState();
  machine.Bios(0x0030);  // 800x600, 256 colours
  uint8_t* memory = machine->VideoMemory();
  std::fill(memory, memory + 800 * 600, uint8_t(9));
  ClearWindow();
  const pc::Frame frame = machine->ScanOut();
  ASSERT_EQ(frame.height, 600);
  const size_t lit = size_t(std::count_if(frame.pixels.begin(), frame.pixels.end(), [](uint32_t p) { return p != 0; }));
  EXPECT_EQ(lit, 0u);
}

// A VESA mode set leaves the BIOS mode byte at the text mode before it: text
// must still go through the teletype onto the picture screen, not into the
// hidden text memory.
TEST(GraphicsScreenTest, TextInAVesaModeIsDrawnOnThePictureScreen) {
  testsupport::TestPc machine("vbe");
  ReReadScreenState();
  machine.Bios(0x4F02, 0x0101);  // 640x480, 256 colours
  EXPECT_EQ(machine->BiosMode(), 0x03);
  EXPECT_FALSE(InTextMode());
  ClearWindow();
  WriteLine("Hi");
  const pc::Frame frame = machine->ScanOut();
  ASSERT_EQ(frame.width, 640);
  EXPECT_TRUE(std::any_of(frame.pixels.begin(), frame.pixels.begin() + 640 * 16, [](uint32_t p) { return p != 0; }));
  // The BIOS mode byte reads 3 on both sides of this call, so InTextMode can't go by that byte
  // alone.
  machine.Bios(0x0003);
  EXPECT_TRUE(InTextMode());
}

}  // namespace
}  // namespace toolkit::test
