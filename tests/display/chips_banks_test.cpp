// The program's bank sequences on the emulated chips: after SetBank(n) the
// window at A000h reads and writes video memory bytes n x 64 KB onwards, on
// every bank the board's register reaches.
#include <gtest/gtest.h>

#include "chips_fixture.h"
#include "platform/bios.h"
#include "platform/farmem.h"

namespace {

using display::test::ChipMachine;

struct BankCase {
  const char* adapter;
  uint16_t chipset;
  uint16_t banks;  // as many as the bank register reaches on this board
};

const BankCase kBoards[] = {
    {"everex", display::Everex, 4},
    {"acumos", display::AcuMos, 16},
    {"paradise", display::Paradise, 8},
    {"trident8800", display::Trident8800, 16},
    {"trident8900", display::Trident8900, 16},
    {"tseng3000", display::Tseng3000, 8},
    {"tseng4000", display::Tseng4000, 16},
    {"vgawonder", display::VgaWonder, 16},
    {"aheada", display::AheadA, 16},
    {"aheadb", display::AheadB, 16},
    {"oak", display::OakTech, 16},
    {"video7", display::Video7, 16},
    {"ct", display::CAndT, 16},
    {"genoa", display::Genoa, 8},
    {"ncr", display::Ncr, 16},
    {"compaq", display::Compaq, 16},
    {"vbe", display::Vesa, 16},
    {"vbe4k", display::Vesa, 16},
    {"tseng3000+vbe4k", display::Vesa, 8},
    {"aheada+vbe", display::Vesa, 16},
};

// The board's 640x480x256 mode as the program sets it, or its 640x400x256
// one where the table has no F2h (Compaq has no table in the program: its
// BIOS mode 32h).
void EnterBankedMode(uint16_t chipset) {
  display::ForceChipset(chipset);
  display::SelectModeTable();
  if (chipset != display::Compaq) {
    display::EnterGraphicsMode(display::ActiveModeTable[1].ModeId ? 0xF2 : 0xF1);
    return;
  }
  platform::Regs regs;
  regs.ax = 0x0032;
  platform::Int10(regs);
}

uint8_t Tag(uint16_t bank, int end) { return uint8_t(0x40 + bank * 2 + end); }

TEST(ChipBanks, EachBankShowsItsSixtyFourKilobytes) {
  for (const BankCase& c : kBoards) {
    ChipMachine m(c.adapter);
    EnterBankedMode(c.chipset);
    const uint8_t* memory = m.machine->VideoMemory();
    for (uint16_t n = 0; n < c.banks; ++n) {
      display::SetBank(n);
      EXPECT_EQ(display::DisplayState.CurrentBank, n);
      EXPECT_TRUE(m.machine->InterruptsEnabled());
      platform::WriteFar(0xA000, 0x0000, Tag(n, 0));
      platform::WriteFar(0xA000, 0xFFFF, Tag(n, 1));
      EXPECT_EQ(memory[n * 0x10000u], Tag(n, 0)) << c.adapter << " bank " << n;
      EXPECT_EQ(memory[n * 0x10000u + 0xFFFF], Tag(n, 1)) << c.adapter << " bank " << n;
      EXPECT_EQ(platform::ReadFar(0xA000, 0x0000), Tag(n, 0)) << c.adapter << " reading bank " << n;
    }
    for (uint16_t n = 0; n < c.banks; ++n)
      EXPECT_EQ(memory[n * 0x10000u], Tag(n, 0)) << c.adapter << ": a later bank overwrote bank " << n;
  }
}

// The window is selected afresh from the registers at every call, whatever
// bank the board showed before.
TEST(ChipBanks, GoingBackToBankZeroReachesTheFirstBytesAgain) {
  for (const BankCase& c : kBoards) {
    ChipMachine m(c.adapter);
    EnterBankedMode(c.chipset);
    display::SetBank(uint16_t(c.banks - 1));
    display::SetBank(0);
    platform::WriteFar(0xA000, 0x0010, 0x99);
    EXPECT_EQ(m.machine->VideoMemory()[0x10], 0x99) << c.adapter;
  }
}

}  // namespace
