/*
 * Checks which screen mode SelectDisplayMode picks for a picture's size, its colour count, the
 * adapter and the chipset, and what it leaves in DisplayState. The main test runs a table of
 * cases: each starts a new machine, forces a chipset, seeds the map size and a stale bank,
 * selects, and compares the result field by field. Two smaller tests cover adapters that get no
 * mode and a repeated selection.
 */
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "toolkit/screen.h"

namespace display {
namespace {

using test::DisplayTest;

// One row of the selection table: the first five fields are the input, those from mode on the
// expected result. maxIndex is the highest colour index, so 255 stands for 256 colours and 1 for
// two.
struct SelectionCase {
  const char* adapter;
  uint16_t chipset;  // forced for the run
  uint16_t width, height;
  uint16_t maxIndex;
  uint8_t mode;
  // bytesPerRow is 80 in all rows but the 0Dh one, which has 40; colors is 16 for the CGA modes
  // 05h and 06h too.
  uint16_t screenWidth, screenHeight, colors, bytesPerRow;
  // Follows from the mode: 256-colour SVGA modes use the banked writer, 16-colour SVGA modes the
  // BIOS pixel writer, 13h the linear one, and 0Dh, 10h and 12h the planar one.
  RowWriter writer;
};

class ModeSelectionTest : public DisplayTest {};

TEST_F(ModeSelectionTest, RulesAndSvgaSteps) {
  // On an SVGA chipset with a mode table the height picks the first try: up to 400 lines F1h, 480
  // F2h, 600 F4h, above that F6h, with 13h for pictures up to 320x200. 378x240 is the exception
  // and gives 12h, where the height alone would give F1h. Heights from 32768 up count as small, as
  // they would in a signed 16-bit number. If the chipset lacks the mode, lower ones are tried:
  // 1024x768 on Tseng3000 goes from F6h to F5h, and 800x600 on Vesa from F4h past F3h to F2h.
  const SelectionCase cases[] = {
      // rule 1 before everything, also on an SVGA chipset; an EGA has no 12h
      {"vga", StandardVga, 378, 240, 255, 0x12, 640, 480, 16, 80, WriteRowPlanar},
      {"vga", Tseng4000, 378, 240, 255, 0x12, 640, 480, 16, 80, WriteRowPlanar},
      {"ega", StandardVga, 378, 240, 255, 0x10, 640, 350, 16, 80, WriteRowPlanar},
      // rules 3 and 7 at the 350-line boundary
      {"vga", StandardVga, 640, 350, 15, 0x10, 640, 350, 16, 80, WriteRowPlanar},
      {"vga", StandardVga, 640, 351, 15, 0x12, 640, 480, 16, 80, WriteRowPlanar},
      {"ega", StandardVga, 640, 350, 15, 0x10, 640, 350, 16, 80, WriteRowPlanar},
      {"ega", StandardVga, 640, 351, 15, 0x10, 640, 350, 16, 80, WriteRowPlanar},
      {"ega", StandardVga, 1024, 768, 255, 0x10, 640, 350, 16, 80, WriteRowPlanar},
      // rule 4: two colours
      {"vga", StandardVga, 640, 200, 1, 0x06, 640, 200, 16, 80, WriteRowCga2},
      {"ega", StandardVga, 640, 200, 1, 0x06, 640, 200, 16, 80, WriteRowCga2},
      {"vga", StandardVga, 640, 200, 3, 0x10, 640, 350, 16, 80, WriteRowPlanar},
      {"vga", StandardVga, 641, 200, 1, 0x10, 640, 350, 16, 80, WriteRowPlanar},
      // rules 5 and 6
      {"vga", StandardVga, 320, 200, 255, 0x13, 320, 200, 256, 80, WriteRowLinear},
      {"ega", StandardVga, 320, 200, 255, 0x0D, 320, 200, 16, 40, WriteRowPlanar},
      {"vga", StandardVga, 321, 200, 15, 0x10, 640, 350, 16, 80, WriteRowPlanar},
      {"ega", StandardVga, 321, 200, 15, 0x10, 640, 350, 16, 80, WriteRowPlanar},
      // rules 8 and 9: a CGA goes by width alone
      {"cga", StandardVga, 320, 1000, 255, 0x05, 320, 200, 16, 80, WriteRowCga4},
      {"cga", StandardVga, 1, 1, 1, 0x05, 320, 200, 16, 80, WriteRowCga4},
      {"cga", StandardVga, 321, 10, 255, 0x06, 640, 200, 16, 80, WriteRowCga2},
      {"cga", StandardVga, 2000, 2000, 1, 0x06, 640, 200, 16, 80, WriteRowCga2},
      // SVGA: the height table
      {"vga", Tseng4000, 320, 200, 255, 0x13, 320, 200, 256, 80, WriteRowLinear},
      {"vga", Tseng4000, 320, 200, 1, 0x13, 320, 200, 256, 80, WriteRowLinear},
      {"vga", Tseng4000, 321, 200, 255, 0xF1, 640, 400, 256, 80, WriteRowBanked},
      {"vga", Tseng4000, 100, 201, 255, 0xF1, 640, 400, 256, 80, WriteRowBanked},
      {"vga", Tseng4000, 100, 400, 255, 0xF1, 640, 400, 256, 80, WriteRowBanked},
      {"vga", Tseng4000, 100, 401, 255, 0xF2, 640, 480, 256, 80, WriteRowBanked},
      {"vga", Tseng4000, 640, 480, 255, 0xF2, 640, 480, 256, 80, WriteRowBanked},
      {"vga", Tseng4000, 100, 481, 255, 0xF4, 800, 600, 256, 80, WriteRowBanked},
      {"vga", Tseng4000, 800, 600, 255, 0xF4, 800, 600, 256, 80, WriteRowBanked},
      {"vga", Tseng4000, 100, 601, 255, 0xF6, 1024, 768, 256, 80, WriteRowBanked},
      {"vga", Tseng4000, 1024, 768, 255, 0xF6, 1024, 768, 256, 80, WriteRowBanked},
      {"vga", Tseng4000, 100, 32767, 255, 0xF6, 1024, 768, 256, 80, WriteRowBanked},
      {"vga", Tseng4000, 320, 32768, 255, 0x13, 320, 200, 256, 80, WriteRowLinear},
      {"vga", Tseng4000, 321, 40000, 255, 0xF1, 640, 400, 256, 80, WriteRowBanked},
      // SVGA: the step-down
      {"vga", Tseng3000, 1024, 768, 255, 0xF5, 1024, 768, 16, 80, WriteRowBiosPixel},
      {"vga", Trident8800, 1024, 768, 255, 0xF5, 1024, 768, 16, 80, WriteRowBiosPixel},
      {"vga", Vesa, 800, 600, 255, 0xF2, 640, 480, 256, 80, WriteRowBanked},
      {"vga", Vesa, 1024, 768, 255, 0xF6, 1024, 768, 256, 80, WriteRowBanked},
      {"vga", AheadB, 1024, 768, 255, 0xF6, 1024, 768, 256, 80, WriteRowBanked},
      {"vga", AheadA, 1024, 768, 255, 0xF5, 1024, 768, 16, 80, WriteRowBiosPixel},
      {"vga", Everex, 640, 480, 255, 0xF1, 640, 400, 256, 80, WriteRowBanked},
      {"vga", Everex, 800, 600, 255, 0xF3, 800, 600, 16, 80, WriteRowBiosPixel},
      // chipsets without a table: small pictures in 13h, larger ones by the VGA rules
      {"vga", Cirrus, 320, 200, 255, 0x13, 320, 200, 256, 80, WriteRowLinear},
      {"vga", Cirrus, 640, 480, 255, 0x12, 640, 480, 16, 80, WriteRowPlanar},
      {"vga", Compaq, 640, 200, 1, 0x06, 640, 200, 16, 80, WriteRowCga2},
      {"vga", S3, 1024, 768, 255, 0x12, 640, 480, 16, 80, WriteRowPlanar},
      {"vga", S3, 640, 350, 255, 0x10, 640, 350, 16, 80, WriteRowPlanar},
  };
  for (const SelectionCase& c : cases) {
    UseAdapter(c.adapter);
    // Set after UseAdapter, whose reset of the display and picture records could otherwise undo
    // the forced chipset and the map size.
    ForceChipset(c.chipset);
    ColorMaps[0].MaxIndex = c.maxIndex;
    // Stands for a bank left by an earlier picture; the rows with a banked or BIOS pixel writer
    // must bring it back to 0.
    DisplayState.CurrentBank = 7;
    const std::string what = std::string(c.adapter) + " " + std::string(Chipsets[c.chipset].Name) + " " +
                             std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_EQ(SelectDisplayMode(c.width, c.height), c.mode) << what;
    EXPECT_EQ(DisplayState.ScreenWidth, c.screenWidth) << what;
    EXPECT_EQ(DisplayState.ScreenHeight, c.screenHeight) << what;
    EXPECT_EQ(DisplayState.ColorCount, c.colors) << what;
    EXPECT_EQ(DisplayState.BytesPerRow, c.bytesPerRow) << what;
    EXPECT_EQ(DisplayState.ActiveRowWriter, c.writer) << what;
    if (c.writer == WriteRowBanked || c.writer == WriteRowBiosPixel) {
      EXPECT_EQ(DisplayState.CurrentBank, 0) << what;
    }
    EXPECT_EQ(DisplayState.VideoSegment, 0xA000) << what;
  }
}

TEST_F(ModeSelectionTest, UnsupportedAdaptersGetTheMessageAndNoMode) {
  for (const char* adapter : {"mda", "mcga"}) {
    UseAdapter(adapter);
    // Seeded values tell apart what is touched: the height must stay 123, while the colour count
    // must change from 256 to 16.
    DisplayState.ScreenHeight = 123;
    DisplayState.ColorCount = 256;
    const uint8_t modeBefore = Machine().BiosMode();
    EXPECT_EQ(SelectDisplayMode(640, 480), 0) << adapter;
    EXPECT_EQ(DisplayState.ScreenHeight, 123) << adapter;
    EXPECT_EQ(DisplayState.ScreenWidth, 640);
    EXPECT_EQ(DisplayState.ColorCount, 16);
    EXPECT_EQ(DisplayState.ActiveRowWriter, WriteRowPlanar);
    EXPECT_EQ(Machine().BiosMode(), modeBefore);
    const pc::TextScreen text = Machine().Text();
    std::string screen;
    for (const pc::TextCell& cell : text.cells) screen += char(cell.character);
    EXPECT_NE(screen.find("** Unsupported video system detected **"), std::string::npos) << adapter;
  }
}

TEST_F(ModeSelectionTest, SelectingTwiceGivesTheSameMode) {
  ForceChipset(Tseng3000);
  ColorMaps[0].MaxIndex = 255;
  const uint8_t first = SelectDisplayMode(1024, 768);
  // A copy of the first result. That selection stepped down from F6h to F5h, so the second must
  // start from the picture's size again and not from the 16 colours left behind.
  const DisplayStateRecord state = DisplayState;
  EXPECT_EQ(SelectDisplayMode(1024, 768), first);
  EXPECT_EQ(DisplayState.ActiveRowWriter, state.ActiveRowWriter);
  EXPECT_EQ(DisplayState.ColorCount, state.ColorCount);
}

}  // namespace
}  // namespace display
