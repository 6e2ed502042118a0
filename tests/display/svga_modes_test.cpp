// The program side of the SVGA boards: the pseudo-modes set through each
// chipset's table, the VESA window in the BIOS's own granularity, and
// detection over a VESA BIOS.
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "platform/farmem.h"
#include "toolkit/screen.h"

namespace display {
namespace {

using test::DisplayTest;

class SvgaModesTest : public DisplayTest {};

struct Geometry {
  uint16_t width, height;
};
// Indexed like ActiveModeTable: entry k is the size of mode FirstSvgaMode + k. The two larger
// sizes appear twice because they have two pseudo-modes each.
constexpr std::array<Geometry, 6> PseudoModeGeometry = {
    {{640, 400}, {640, 480}, {800, 600}, {800, 600}, {1024, 768}, {1024, 768}}};

TEST_F(SvgaModesTest, EveryTableEntrySetsItsMode) {
  struct Board {
    const char* adapter;
    uint16_t chipset;
  };
  const Board boards[] = {
      {"everex", Everex},
      {"acumos", AcuMos},
      {"paradise", Paradise},
      {"trident8800", Trident8800},
      {"trident8900", Trident8900},
      {"tseng3000", Tseng3000},
      {"tseng4000", Tseng4000},
      {"vgawonder", VgaWonder},
      {"aheada", AheadA},
      {"aheadb", AheadB},
      {"oak", OakTech},
      {"video7", Video7},
      {"ct", CAndT},
      {"genoa", Genoa},
      {"ncr", Ncr},
      {"vbe", Vesa},
  };
  for (const Board& board : boards) {
    UseAdapter(board.adapter);
    // The chipset must be set before SelectModeTable, which picks the table that the loop below
    // walks.
    ForceChipset(board.chipset);
    SelectModeTable();
    for (uint16_t k = 0; k < SvgaModeCount; ++k) {
      // A mode number of 0 marks a pseudo-mode that the board does not offer.
      if (ActiveModeTable[k].ModeId == 0) continue;
      const uint8_t mode = uint8_t(FirstSvgaMode + k);
      // Cleared so that a count left by the previous mode cannot pass for the one this mode should
      // set.
      DisplayState.ColorCount = 0;
      EnterGraphicsMode(mode);
      const pc::Frame frame = Machine().ScanOut();
      EXPECT_EQ(frame.width, PseudoModeGeometry[k].width) << board.adapter << " " << std::hex << int(mode);
      EXPECT_EQ(frame.height, PseudoModeGeometry[k].height) << board.adapter << " " << std::hex << int(mode);
      EXPECT_EQ(DisplayState.ColorCount, ActiveModeTable[k].Colors) << board.adapter;
    }
  }
}

// The 16-colour pseudo-modes show the reduced picture through the palette
// registers, so they get EgaPalette, not the DAC block.
TEST_F(SvgaModesTest, SixteenColourModesLoadThePaletteRegisters) {
  for (const char* adapter : {"tseng4000", "vbe"}) {
    UseAdapter(adapter);
    ForceChipset(std::string(adapter) == "vbe" ? Vesa : Tseng4000);
    ColorMaps[0].MaxIndex = 255;
    // A picture with 256 colours selects F6h at this size. The test then enters F5h itself, the
    // 16-colour mode of the same size.
    ASSERT_EQ(SelectDisplayMode(1024, 768), 0xF6) << adapter;
    SelectModeTable();
    EnterGraphicsMode(0xF5);
    EXPECT_EQ(DisplayState.ColorCount, 16);
    // The values run from 1 to 61, so they fit the six bits of a palette register and all differ.
    for (int i = 0; i < 16; ++i) EgaPalette[i] = uint8_t(i * 4 + 1);
    const std::array<uint8_t, 3> dac0 = DacEntry(0);
    // Flipping all six bits of red makes sure that loading the DAC block would change entry 0,
    // which must stay as it was.
    DacPalette[0] = {uint8_t(dac0[0] ^ 0x3F), 0, 0};
    LoadPalette(0xF5);
    for (uint8_t i = 0; i < 16; ++i) EXPECT_EQ(AttributeRegister(i), i * 4 + 1) << adapter << " register " << int(i);
    EXPECT_EQ(DacEntry(0), dac0) << adapter;
  }
}

// Every row of a 640x480 picture lands at row x 640 of video memory, through
// a window that the BIOS moves in 64 KB or in 4 KB steps.
TEST_F(SvgaModesTest, VesaWindowMovesInTheBiosGranularity) {
  struct Case {
    const char* adapter;
    // How many of the BIOS's steps make up 64 KB: 1 for steps of 64 KB, 16 for steps of 4 KB.
    uint16_t step;
  };
  for (const Case& c : {Case{"vbe", 1}, Case{"vbe4k", 16}, Case{"tseng4000+vbe4k", 16}}) {
    UseAdapter(c.adapter);
    ForceChipset(Vesa);
    ColorMaps[0].MaxIndex = 255;
    ASSERT_EQ(SelectDisplayMode(640, 480), 0xF2) << c.adapter;
    EnterGraphicsMode(0xF2);
    EXPECT_EQ(VesaWindowStep, c.step) << c.adapter;
    // Covers the whole screen, so that no pixel is clipped.
    ImageWindow = {0, 640, 0, 480};
    for (uint16_t row = 0; row < 480; ++row) {
      // The value depends on both row and column, so a row that lands one window off does not
      // match what belongs there.
      for (uint16_t x = 0; x < 640; ++x) RowBuffer[x] = uint8_t(row * 3 + x);
      WriteRowBanked(row);
    }
    // Read straight from video memory, not through the window, so a wrongly placed window cannot
    // hide itself. The picture takes 307200 bytes and so reaches into a fifth window.
    const uint8_t* memory = Machine().VideoMemory();
    int wrong = 0;
    for (uint32_t row = 0; row < 480; ++row) {
      for (uint32_t x = 0; x < 640; ++x) wrong += memory[row * 640 + x] != uint8_t(row * 3 + x);
    }
    EXPECT_EQ(wrong, 0) << c.adapter;
  }
}

TEST_F(SvgaModesTest, VesaBiosOverAChipGivesTheVesaDriver) {
  struct Case {
    const char* adapter;
    uint16_t memoryKB;
  };
  // The second board has a Tseng 4000 under its VESA BIOS, and the BIOS must win.
  for (const Case& c : {Case{"vbe", 2048}, Case{"tseng4000+vbe", 1024}}) {
    UseAdapter(c.adapter);
    DetectChipset();
    EXPECT_EQ(ChipsetId, Vesa) << c.adapter;
    EXPECT_TRUE(VesaPresent) << c.adapter;
    EXPECT_EQ(std::string(VesaInfo.begin(), VesaInfo.begin() + 4), "VESA") << c.adapter;
    EXPECT_EQ(VideoMemoryKB, c.memoryKB) << c.adapter;
    // Detection must leave the machine in text mode 3.
    EXPECT_EQ(Machine().BiosMode(), 3);
  }
}

}  // namespace
}  // namespace display
