/*
 * Checks how a picture's colour map becomes DAC values, EGA registers and the PaletteMap from
 * colour index to register. BuildPalette works from the map and DisplayState.ColorCount: 256
 * colours pass straight through, while 16 colours may need a selection and a search for a matching
 * register. These tables are globals that the fixture does not reset, so a new test must set the
 * entries it depends on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "display/display.h"
#include "viewer/viewer.h"

namespace display {
namespace {

using Rgb = std::array<uint8_t, 3>;

class PaletteTest : public ::testing::Test {
 protected:
  // Makes the global map hold these colours (MaxIndex = count - 1).
  void UseMap(const std::vector<Rgb>& colors, uint16_t colorCount) {
    // The list must not be empty, as its size minus 1 would wrap round to 65535. Map entries
    // beyond the list keep their old colours.
    ColorMap& map = ColorMaps[0];
    for (size_t i = 0; i < colors.size(); ++i) map.Rgb[i] = colors[i];
    map.MaxIndex = uint16_t(colors.size() - 1);
    DisplayState.ColorCount = colorCount;
  }
  static std::vector<Rgb> Repeat(const Rgb& color, int count) { return std::vector<Rgb>(count, color); }
};

TEST_F(PaletteTest, EgaColorOfLevels) {
  struct Case {
    Rgb rgb;
    uint8_t ega;
  };
  // Each component divided by 64 gives a level of 0 to 3. Level bit 1 sets 04h, 02h or 01h for
  // red, green or blue, and level bit 0 sets 20h, 10h or 08h. So 170,85,0 has levels 2,1,0 and
  // gives 04h + 10h = 20.
  const Case cases[] = {
      {{255, 255, 255}, 63},
      {{170, 170, 170}, 7},
      {{85, 85, 85}, 56},
      {{170, 85, 0}, 20},
      // level boundaries on each component: 63, 64, 127, 128, 191, 192
      {{63, 0, 0}, 0x00},
      {{64, 0, 0}, 0x20},
      {{127, 0, 0}, 0x20},
      {{128, 0, 0}, 0x04},
      {{191, 0, 0}, 0x04},
      {{192, 0, 0}, 0x24},
      {{0, 64, 0}, 0x10},
      {{0, 128, 0}, 0x02},
      {{0, 192, 0}, 0x12},
      {{0, 0, 64}, 0x08},
      {{0, 0, 128}, 0x01},
      {{0, 0, 192}, 0x09},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EgaColorOf(c.rgb), c.ega) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
  }
}

TEST_F(PaletteTest, TwoHundredFiftySixColoursGoToTheDacUnreduced) {
  std::vector<Rgb> colors(256, Rgb{0, 0, 0});
  colors[255] = {255, 128, 3};
  colors[7] = {4, 8, 252};
  // Stale values, so that the identity map below must have been written by BuildPalette.
  PaletteMap.fill(9);
  UseMap(colors, 256);
  BuildPalette(ColorMaps[0]);
  // Components lose their two low bits: 255, 128 and 3 become 63, 32 and 0.
  EXPECT_EQ(DacPalette[255], (Rgb{63, 32, 0}));
  EXPECT_EQ(DacPalette[7], (Rgb{1, 2, 63}));
  EXPECT_EQ(PaletteEntries, 256);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(PaletteMap[i], i);
  EXPECT_EQ(EgaPalette, DefaultEgaPalette);
}

TEST_F(PaletteTest, SmallMapOnSixteenColoursSetsOnlyItsRegisters) {
  // The fourth and last colours both reduce to 56. They still get a register each, because a map
  // this small is not merged.
  const std::vector<Rgb> colors = {{0, 0, 0},   {255, 255, 255}, {170, 85, 0}, {85, 85, 85},
                                   {0, 0, 192}, {128, 0, 128},   {0, 128, 0},  {64, 64, 64}};
  UseMap(colors, 16);
  DacPalette[8] = {1, 2, 3};
  BuildPalette(ColorMaps[0]);
  // Registers 8 to 15 hold the defaults 56 to 63, and the last entry is the overscan.
  const std::array<uint8_t, 17> expected = {0, 63, 20, 56, 9, 5, 2, 56, 56, 57, 58, 59, 60, 61, 62, 63, 0};
  EXPECT_EQ(EgaPalette, expected);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(PaletteMap[i], i);
  EXPECT_EQ(DacPalette[1], (Rgb{63, 63, 63}));
  EXPECT_EQ(DacPalette[8], (Rgb{1, 2, 3})) << "entries above the map keep their values";
}

TEST_F(PaletteTest, SixteenMostUsedInTheExactSelectionOrder) {
  std::vector<Rgb> colors = Repeat({128, 0, 128}, 15);               // EGA 5
  for (const Rgb& c : Repeat({0, 0, 192}, 15)) colors.push_back(c);  // EGA 9
  for (const Rgb& c : Repeat({0, 128, 0}, 2)) colors.push_back(c);   // EGA 2
  UseMap(colors, 16);
  BuildPalette(ColorMaps[0]);
  // The order fits a sort that swaps as soon as a later value has a strictly higher count. In the
  // first place 0 gives way to 2 and 2 to 5, while 9 only ties with 5. In the second, 1 gives way
  // to 2 and 2 to 9; in the third, 0 gives way to 2. That leaves 1 in register 5 and 0 in register
  // 9, so another sorting method would move the unused values.
  const std::array<uint8_t, 17> expected = {5, 9, 2, 3, 4, 1, 6, 7, 8, 0, 10, 11, 12, 13, 14, 15, 0};
  EXPECT_EQ(EgaPalette, expected);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(PaletteMap[i], 0);
  for (int i = 15; i < 30; ++i) EXPECT_EQ(PaletteMap[i], 1);
  EXPECT_EQ(PaletteMap[30], 2);
  EXPECT_EQ(PaletteMap[31], 2);
}

TEST_F(PaletteTest, MapOfOneColourUsesRegisterZero) {
  // The three reds give different EGA colours, 12h, 32h and 36h, so register 0 must follow the map
  // and not a fixed default.
  for (uint8_t channel : {uint8_t(0), uint8_t(100), uint8_t(200)}) {
    UseMap(Repeat({channel, 255, 0}, 256), 16);
    BuildPalette(ColorMaps[0]);
    EXPECT_EQ(EgaPalette[0], EgaColorOf(ColorMaps[0].Rgb[0]));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(PaletteMap[i], 0) << "entry " << i;
  }
}

// MatchEgaRegister on hand-set registers: the entry's colour, then its
// variants +16, +32, +48 (mod 64), then the previous entry's register; entry 0
// with no variant takes the register nearest to its colour.
TEST_F(PaletteTest, MatchEgaRegisterTriesVariantsInOrder) {
  struct Case {
    const char* what;
    Rgb color;  // the entry's colour
    uint8_t entry;
    uint8_t fill;  // every register not named in set
    std::vector<std::pair<int, uint8_t>> set;
    uint8_t expected;
  };
  const Rgb green = {0, 192, 0};  // EGA 0x12: variants 0x22, 0x32, 0x02
  // In the second case register 2 holds the +48 variant and register 6 the +16 one. Register 6
  // wins, so each variant is sought in all registers before the next is tried. In the last case
  // 07h is 170,170,170 and 3Eh is 255,255,85. Squared distances to white are 21675 and 28900, so
  // register 4 wins, though a sum of plain differences (255 against 170) would choose register 9.
  const Case cases[] = {
      {"own colour first", green, 3, 0x3F, {{2, 0x22}, {5, 0x12}}, 5},
      {"+16 before +32", green, 3, 0x3F, {{2, 0x02}, {6, 0x22}}, 6},
      {"+32 before +48", green, 3, 0x3F, {{1, 0x02}, {8, 0x32}}, 8},
      {"+48 wraps round", green, 3, 0x3F, {{11, 0x02}}, 11},
      {"first register of equals", green, 3, 0x3F, {{4, 0x12}, {9, 0x12}}, 4},
      {"none: the previous entry's register", green, 3, 0x3F, {}, 13},
      {"entry 0, none: the nearest register", {255, 255, 255}, 0, 0x00, {{4, 0x07}, {9, 0x3E}}, 4},
  };
  for (const Case& c : cases) {
    // Entry 16, the overscan, is left out of the fill.
    std::fill(EgaPalette.begin(), EgaPalette.begin() + 16, c.fill);
    for (auto [reg, value] : c.set) EgaPalette[reg] = value;
    // Entry 3 falls back on this value when no register matches.
    PaletteMap[2] = 13;
    ColorMaps[0].Rgb[c.entry] = c.color;
    MatchEgaRegister(ColorMaps[0], c.entry);
    EXPECT_EQ(PaletteMap[c.entry], c.expected) << c.what;
  }
}

TEST_F(PaletteTest, IdentityPaletteMapCoversTheGlobalMapOnly) {
  PaletteMap.fill(200);
  EgaPalette[3] = 44;
  DacPalette[2] = {9, 9, 9};
  ColorMaps[0].MaxIndex = 3;
  // A larger local map, to show that its size is ignored: PaletteEntries must come out as 3 + 1 =
  // 4.
  ColorMaps[1].MaxIndex = 255;
  IdentityPaletteMap();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(PaletteMap[i], i);
  EXPECT_EQ(PaletteEntries, 4);
  EXPECT_EQ(PaletteMap[4], 200);
  EXPECT_EQ(EgaPalette[3], 44);
  EXPECT_EQ(DacPalette[2], (Rgb{9, 9, 9}));
}

TEST_F(PaletteTest, InitialTablesAreTheIdentityAndTheBiosDefaults) {
  // Overwrites all three tables first, so that the checks cannot pass on values left from program
  // start.
  PaletteMap.fill(1);
  EgaPalette.fill(1);
  DacPalette.fill({1, 1, 1});
  ResetDisplayState();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(PaletteMap[i], i);
  // Register 6 is 20, the brown of 170,85,0, and registers 8 to 15 are the bright colours 56 to
  // 63.
  EXPECT_EQ(EgaPalette, (std::array<uint8_t, 17>{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63, 0}));
  struct Entry {
    int index;
    Rgb rgb;
  };
  // Spot checks across every part of the BIOS table.
  const Entry entries[] = {
      {0x00, {0x00, 0x00, 0x00}}, {0x06, {0x2A, 0x15, 0x00}}, {0x0E, {0x3F, 0x3F, 0x15}}, {0x11, {0x05, 0x05, 0x05}},
      {0x1C, {0x2D, 0x2D, 0x2D}}, {0x20, {0x00, 0x00, 0x3F}}, {0x2D, {0x2F, 0x3F, 0x00}}, {0x3B, {0x37, 0x1F, 0x3F}},
      {0x57, {0x3F, 0x2D, 0x31}}, {0x6F, {0x1C, 0x00, 0x07}}, {0x85, {0x1C, 0x0E, 0x18}}, {0xA6, {0x18, 0x1C, 0x14}},
      {0xBB, {0x10, 0x0C, 0x00}}, {0xD3, {0x10, 0x0E, 0x08}}, {0xF7, {0x0B, 0x0C, 0x10}}, {0xF8, {0x00, 0x00, 0x00}},
      {0xFF, {0x00, 0x00, 0x00}},
  };
  for (const Entry& e : entries) EXPECT_EQ(DacPalette[e.index], e.rgb) << std::hex << e.index;
}

}  // namespace
}  // namespace display
