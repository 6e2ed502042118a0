/*
 * Checks entering and leaving graphics modes and loading the palette, through the BIOS mode, the
 * port trace and the adapter's own registers. EnterGraphicsMode remembers the text mode in
 * SavedTextMode, and LeaveGraphicsMode goes back to it, so several pictures in a row must not
 * overwrite it. LoadPalette comes after the mode set, which fills the DAC with its own table.
 */
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "platform/farmem.h"
#include "toolkit/screen.h"

namespace display {
namespace {

using test::DisplayTest;
using test::Out16Of;
using test::TraceMatches;

class GraphicsModeTest : public DisplayTest {};

// The program's own Graphics Controller writes in a trace (the BIOS's mode
// set may program the registers too, but not through the program's words).
std::vector<pc::PortAccess> ProgramGcWords(const std::vector<pc::PortAccess>& trace) {
  std::vector<pc::PortAccess> words;
  for (const pc::PortAccess& a : trace) {
    // 1803h puts 18h (XOR) in register 3 and 0205h puts 02h (write mode 2) in register 5. Matches
    // keep their order and repeats.
    if (a.write && a.port == 0x3CE && a.width == 16 && (a.value == 0x1803 || a.value == 0x0205)) words.push_back(a);
  }
  return words;
}

TEST_F(GraphicsModeTest, PlanarModesSetXorAndWriteMode2) {
  for (uint8_t mode : {uint8_t(0x0D), uint8_t(0x10), uint8_t(0x12)}) {
    // A new PC for every mode, so that each one is entered from text and not from the mode before.
    UseAdapter("vga");
    const auto trace = Trace([&] { EnterGraphicsMode(mode); });
    EXPECT_EQ(Machine().BiosMode(), mode);
    // Without two accesses the iterator end() - 2 below would be out of range, so the test stops
    // here.
    ASSERT_GE(trace.size(), 2u);
    const std::vector<pc::PortAccess> last(trace.end() - 2, trace.end());
    EXPECT_TRUE(TraceMatches(last, {Out16Of(0x3CE, 0x1803), Out16Of(0x3CE, 0x0205)})) << int(mode);
    EXPECT_TRUE(GraphicsActive);
  }
}

TEST_F(GraphicsModeTest, OtherModesWriteNoGraphicsControllerWord) {
  for (uint8_t mode : {uint8_t(0x05), uint8_t(0x06), uint8_t(0x13)}) {
    UseAdapter("vga");
    const auto trace = Trace([&] { EnterGraphicsMode(mode); });
    EXPECT_EQ(Machine().BiosMode(), mode);
    EXPECT_TRUE(ProgramGcWords(trace).empty()) << int(mode);
  }
}

TEST_F(GraphicsModeTest, TextModeIsSavedBeforeTheFirstPictureOnly) {
  // The font bit 100h must not reach SavedTextMode: 0103h is saved as 3.
  toolkit::Screen.CurrentMode = 0x0103;  // mode 3 with the 43/50-line font
  EnterGraphicsMode(0x10);
  EXPECT_EQ(SavedTextMode, 3);
  // If later pictures saved the mode again, SavedTextMode would now become 10h and leaving would
  // not return to text.
  toolkit::Screen.CurrentMode = 0x10;  // as the toolkit sees the picture
  EnterGraphicsMode(0x0D);
  EnterGraphicsMode(0x12);
  EXPECT_EQ(SavedTextMode, 3);
  LeaveGraphicsMode();
  EXPECT_EQ(Machine().BiosMode(), 3);
  EXPECT_FALSE(GraphicsActive);
  EXPECT_EQ(toolkit::Screen.CurrentMode, 3);
  LeaveGraphicsMode();  // again after an abort: the same text mode
  EXPECT_EQ(Machine().BiosMode(), 3);
}

TEST_F(GraphicsModeTest, ThreePicturesOnAnEgaReturnToTheBrowsersMode) {
  UseAdapter("ega");
  // The modes follow each other on one PC, with no return to text in between.
  for (uint8_t mode : {uint8_t(0x10), uint8_t(0x0D), uint8_t(0x06)}) EnterGraphicsMode(mode);
  LeaveGraphicsMode();
  EXPECT_EQ(Machine().BiosMode(), 3);
  EXPECT_TRUE(Machine().InTextMode());
}

TEST_F(GraphicsModeTest, LeavingBeforeAnyPictureSetsMode3AndClears) {
  toolkit::WriteString(3, 4, 0x1E, "X");
  // Nothing has been saved yet, so this covers the starting value of SavedTextMode.
  LeaveGraphicsMode();
  EXPECT_EQ(Machine().BiosMode(), 3);
  const pc::TextScreen text = Machine().Text();
  for (const pc::TextCell& cell : text.cells) ASSERT_EQ(cell.character, ' ');
  EXPECT_EQ(text.cursorRow, 0);
  EXPECT_EQ(text.cursorColumn, 0);
}

TEST_F(GraphicsModeTest, DacLoadCoversThePaletteBuiltLastOnly) {
  EnterGraphicsMode(0x13);
  // The remainder keeps red within the DAC's 6 bits and makes entries tell themselves apart: entry
  // 15 has red 15, entry 255 has red 63.
  for (int i = 0; i < 256; ++i) DacPalette[i] = {uint8_t(i % 64), 1, 2};
  // Entries 0 to 15 are to be loaded; 16 and 17 must still hold the mode set's defaults.
  PaletteEntries = 16;
  RowBuffer.fill(7);
  LoadPalette(0x13);
  EXPECT_EQ(DacEntry(15), (std::array<uint8_t, 3>{15, 1, 2}));
  EXPECT_EQ(DacEntry(16), DefaultDacPalette[16]);
  EXPECT_EQ(DacEntry(17), DefaultDacPalette[17]);
  for (uint8_t b : RowBuffer) ASSERT_EQ(b, 0);

  PaletteEntries = 256;  // a local map of 256 colours
  LoadPalette(0xF2);
  EXPECT_EQ(DacEntry(255), (std::array<uint8_t, 3>{63, 1, 2}));
}

TEST_F(GraphicsModeTest, PaletteRegistersLoadWhateverTheMapSize) {
  for (uint8_t mode : {uint8_t(0x10), uint8_t(0xF3)}) {
    UseAdapter("vga");
    EnterGraphicsMode(0x10);
    // A map of two colours, to show that all 16 registers are loaded and not just the first two.
    ColorMaps[0].MaxIndex = 1;
    for (int i = 0; i < 16; ++i) EgaPalette[i] = uint8_t(63 - i);
    // Entry 16 is the overscan colour and goes to attribute register 11h, not 10h.
    EgaPalette[16] = 0x05;
    // Read after the mode set and before the load, so that it holds the mode set's table.
    const std::array<uint8_t, 3> dac5 = DacEntry(5);
    LoadPalette(mode);
    for (uint8_t i = 0; i < 16; ++i) EXPECT_EQ(AttributeRegister(i), 63 - i) << int(mode) << " register " << int(i);
    EXPECT_EQ(AttributeRegister(0x11), 0x05);
    EXPECT_EQ(DacEntry(5), dac5) << "the DAC keeps the mode set's table";
  }
}

TEST_F(GraphicsModeTest, CgaModesOnlyClearTheRowBuffer) {
  for (uint8_t mode : {uint8_t(0x05), uint8_t(0x06)}) {
    UseAdapter("vga");
    EnterGraphicsMode(mode);
    // A full map and altered tables, so that a palette load in these modes would show in register
    // 1 or DAC entry 1.
    ColorMaps[0].MaxIndex = 255;
    DacPalette.fill({1, 1, 1});
    EgaPalette.fill(9);
    const uint8_t register1 = AttributeRegister(1);
    const std::array<uint8_t, 3> dac1 = DacEntry(1);
    RowBuffer.fill(3);
    LoadPalette(mode);
    for (uint8_t b : RowBuffer) ASSERT_EQ(b, 0);
    EXPECT_EQ(AttributeRegister(1), register1);
    EXPECT_EQ(DacEntry(1), dac1);
  }
}

}  // namespace
}  // namespace display
