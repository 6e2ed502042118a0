/*
 * Checks the table of extended modes F1h to F6h that SelectModeTable puts in ActiveModeTable for
 * the current ChipsetId. No emulated PC is needed, as the tests only compare table contents. Entry
 * k stands for mode F1h + k, and a ModeId of 0 marks it absent.
 */
#include <gtest/gtest.h>

#include "display/display.h"

namespace display {
namespace {

class ModeTablesTest : public ::testing::Test {
 protected:
  // Returns a copy, so tables of two chipsets can be compared although the next call overwrites
  // ActiveModeTable.
  SvgaModeTable TableFor(uint16_t chipset) {
    ChipsetId = chipset;
    ActiveModeTable.fill({0xF1, 0x1234, 0x56, 256});  // leftovers must go
    SelectModeTable();
    return ActiveModeTable;
  }
};

TEST_F(ModeTablesTest, ChipsetsWithoutATableGetAllAbsent) {
  for (uint16_t chipset : {StandardVga, Cirrus, Compaq, S3}) {
    EXPECT_EQ(TableFor(chipset), SvgaModeTable{}) << Chipsets[chipset].Name;
  }
}

TEST_F(ModeTablesTest, PresentEntriesCarryTheirModeAndColours) {
  // Colours of F1h to F6h in order; a present entry must have these whatever the chipset.
  const std::array<uint16_t, 6> colors = {256, 256, 16, 256, 16, 256};
  // The loop relies on the ids from Everex to Ncr being consecutive.
  for (uint16_t chipset = Everex; chipset <= Ncr; ++chipset) {
    const SvgaModeTable table = TableFor(chipset);
    for (int k = 0; k < 6; ++k) {
      if (table[k].ModeId == 0) {
        EXPECT_EQ(table[k], SvgaModeEntry{}) << Chipsets[chipset].Name << " F" << k + 1 << "h";
      } else {
        EXPECT_EQ(table[k].ModeId, 0xF1 + k);
        EXPECT_EQ(table[k].Colors, colors[k]);
      }
    }
  }
}

// The Ahead A's BIOS has no 1024x768x256 mode: its table is the Ahead B's
// without F6h.
TEST_F(ModeTablesTest, AheadALacksTheAheadBsF6h) {
  const SvgaModeTable a = TableFor(AheadA);
  const SvgaModeTable b = TableFor(AheadB);
  EXPECT_EQ(b[2].SetModeValue, 0x006A);
  EXPECT_EQ(b[5], (SvgaModeEntry{0xF6, 0x0063, 0, 256}));
  EXPECT_EQ(a[5], SvgaModeEntry{});
  // Stops at F5h, since F6h is where the two tables differ.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(a[k], b[k]) << "F" << k + 1 << "h";
}

TEST_F(ModeTablesTest, AbsentVesaEntriesKeepTheirModeNumbers) {
  const SvgaModeTable vesa = TableFor(Vesa);
  // Presence must be judged by ModeId: this absent entry still has a non-zero SetModeValue.
  EXPECT_EQ(vesa[2], (SvgaModeEntry{0, 0x0102, 0, 16}));
  EXPECT_EQ(vesa[3], (SvgaModeEntry{0, 0x0103, 0, 256}));
  EXPECT_EQ(vesa[1], (SvgaModeEntry{0xF2, 0x0101, 0, 256}));
  EXPECT_EQ(vesa[5], (SvgaModeEntry{0xF6, 0x0105, 0, 256}));
}

TEST_F(ModeTablesTest, SampleEntries) {
  struct Case {
    uint16_t chipset;
    int k;  // F1h + k
    SvgaModeEntry entry;
  };
  // Empty braces expect an absent entry. Some modes share a SetModeValue and differ in the third
  // field: the Everex F3h and F5h both use 0070h, with 02h and 20h.
  const Case cases[] = {
      {Everex, 5, {}},
      {Everex, 2, {0xF3, 0x0070, 0x02, 16}},
      {Everex, 1, {}},
      {Everex, 4, {0xF5, 0x0070, 0x20, 16}},
      {Video7, 5, {0xF6, 0x6F05, 0x6A, 256}},
      {Video7, 0, {0xF1, 0x6F05, 0x66, 256}},
      {Tseng4000, 2, {0xF3, 0x0029, 0, 16}},
      {Tseng4000, 0, {0xF1, 0x002F, 0, 256}},
      {Tseng3000, 0, {0xF1, 0x002D, 0, 256}},
      {Tseng3000, 5, {}},
      {Trident8800, 5, {}},
      {Trident8900, 5, {0xF6, 0x0062, 0, 256}},
      {AcuMos, 1, {0xF2, 0x005F, 0, 256}},
      {Genoa, 0, {0xF1, 0x007E, 0, 256}},
      {OakTech, 5, {0xF6, 0x0058, 0, 256}},
      {CAndT, 4, {0xF5, 0x0072, 0, 16}},
      {VgaWonder, 4, {0xF5, 0x0065, 0, 16}},
      {Paradise, 0, {0xF1, 0x005E, 0, 256}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TableFor(c.chipset)[c.k], c.entry) << Chipsets[c.chipset].Name << " F" << c.k + 1 << "h";
  }
}

}  // namespace
}  // namespace display
