// Chipset detection on every emulated board: each chip passes its own probe
// and fails every probe before it; a VESA BIOS overrides the chip found.
#include <gtest/gtest.h>

#include "chips_fixture.h"
#include "platform/farmem.h"

namespace {

using display::test::ChipMachine;

struct DetectionCase {
  const char* adapter;
  uint16_t chipset;
  uint16_t memoryKB;
  bool vesa;
};

const DetectionCase kBoards[] = {
    {"vga", display::StandardVga, 256, false},
    {"vgawonder", display::VgaWonder, 1024, false},
    {"everex", display::Everex, 512, false},
    {"compaq", display::Compaq, 512, false},
    {"ncr", display::Ncr, 512, false},
    {"trident8800", display::Trident8800, 512, false},
    {"trident8900", display::Trident8900, 1024, false},
    {"video7", display::Video7, 1024, false},
    {"genoa", display::Genoa, 512, false},
    {"cirrus", display::Cirrus, 256, false},
    {"paradise", display::Paradise, 512, false},
    {"ct", display::CAndT, 512, false},
    {"tseng4000", display::Tseng4000, 1024, false},
    {"tseng3000", display::Tseng3000, 512, false},
    {"aheada", display::AheadA, 512, false},
    {"aheadb", display::AheadB, 512, false},
    {"acumos", display::AcuMos, 1024, false},
    {"oak", display::OakTech, 1024, false},
    {"s3", display::StandardVga, 256, false},  // no probe finds it
    {"vbe", display::Vesa, 2048, true},
    {"vbe4k", display::Vesa, 2048, true},
    {"tseng4000+vbe", display::Vesa, 1024, true},  // the chip's memory stays
    {"paradise+vbe4k", display::Vesa, 512, true},
    {"s3+vbe", display::Vesa, 2048, true},
    {"everex+vbe", display::Vesa, 512, true},
};

TEST(ChipDetection, EveryBoardIsFoundAsItsChip) {
  for (const DetectionCase& c : kBoards) {
    ChipMachine m(c.adapter);
    display::DetectChipset();
    EXPECT_EQ(display::ChipsetId, c.chipset) << c.adapter;
    EXPECT_EQ(display::VideoMemoryKB, c.memoryKB) << c.adapter;
    EXPECT_EQ(display::VesaPresent, c.vesa) << c.adapter;
    EXPECT_TRUE(m.machine->InTextMode()) << c.adapter;
    EXPECT_EQ(m.machine->BiosMode(), 0x03) << c.adapter;
  }
}

// The VESA information block as the program reads it for its start-up line.
TEST(ChipDetection, VesaBiosFillsTheInformationBlock) {
  ChipMachine m("tseng4000+vbe");
  display::DetectChipset();
  const auto& info = display::VesaInfo;
  EXPECT_EQ(std::string(info.begin(), info.begin() + 4), "VESA");
  EXPECT_EQ(info[4], 2);
  EXPECT_EQ(info[5], 1);
  const uint16_t offset = uint16_t(info[6] | info[7] << 8), segment = uint16_t(info[8] | info[9] << 8);
  std::string maker;
  for (uint16_t o = offset; platform::ReadFar(segment, o) != 0; ++o) maker += char(platform::ReadFar(segment, o));
  EXPECT_EQ(maker, "Tseng Labs ET4000");
}

// The bank test through the first text cell: the boards whose bank register
// offsets the text window pass it, a board without one fails it, and the
// cell keeps its byte either way.
TEST(ChipDetection, BankTestOnTheTextWindowLeavesTheCellAsFound) {
  struct Case {
    const char* adapter;
    uint16_t candidate;
    bool distinct;
  };
  for (Case c : {Case{"paradise", display::Paradise, true}, Case{"acumos", display::AcuMos, true},
                 Case{"vga", display::Paradise, false}, Case{"vga", display::AcuMos, false},
                 Case{"tseng4000", display::AcuMos, false}}) {
    ChipMachine m(c.adapter);
    platform::WriteFar(0xB800, 0, 'Q');
    display::ChipsetId = c.candidate;
    EXPECT_EQ(display::BanksDistinct(1, 0), c.distinct) << c.adapter << " as " << c.candidate;
    EXPECT_EQ(platform::ReadFar(0xB800, 0), 'Q') << c.adapter;
    EXPECT_EQ(display::DisplayState.CurrentBank, 0) << c.adapter;
    if (m.machine->VideoMemorySize() > 0x10000 * 4) {
      EXPECT_EQ(m.machine->VideoMemory()[0x10000 * 4], 0x00) << "bank 1's cell is restored on " << c.adapter;
    }
  }
}

// A plain VGA answers no probe, and the probes leave its text screen usable.
TEST(ChipDetection, ProbesOnAPlainVgaChangeNothingVisible) {
  ChipMachine m("vga");
  platform::WriteFar(0xB800, 2, 'x');
  display::ProbeChipset();
  EXPECT_EQ(display::ChipsetId, display::StandardVga);
  EXPECT_EQ(platform::ReadFar(0xB800, 2), 'x');
  EXPECT_TRUE(m.machine->InTextMode());
}

}  // namespace
