// The VESA BIOS extension: controller and mode information, mode set and
// window position, over a plain VGA and over a chip, in 64 KB and 4 KB steps.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "machine/pc/adapters/adapter.h"
#include "platform/bios.h"
#include "platform/farmem.h"
#include "support/test_pc.h"

namespace {

// Low byte first, as the BIOS stores its words: the bytes 02 01 read as 0x0102. Two bytes must be
// readable at the pointer.
uint16_t Word(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }

// Collects bytes up to a zero byte, which is not part of the result. Nothing else ends the loop,
// so the address must point at zero-terminated text.
std::string FarString(uint16_t segment, uint16_t offset) {
  std::string s;
  for (uint8_t c; (c = platform::ReadFar(segment, offset)) != 0; ++offset) s += char(c);
  return s;
}

// The list is 16-bit mode numbers ended by 0xFFFF. The end mark is tested before the push, so it
// never appears in the result, and an empty list gives an empty vector.
std::vector<uint16_t> FarModeList(uint16_t segment, uint16_t offset) {
  std::vector<uint16_t> modes;
  for (uint16_t m;
       (m = uint16_t(platform::ReadFar(segment, offset) | platform::ReadFar(segment, offset + 1) << 8)) != 0xFFFF;
       offset = uint16_t(offset + 2))
    modes.push_back(m);
  return modes;
}

// The block count is memory in 64 KB units: 16 is 1 MB, 8 is 512 KB. On the 512 KB boards 104h
// stays in the list although it is as large as 105h, because at 4 bits a pixel it takes 393216
// bytes, against 786432 for 105h.
TEST(Vesa, ControllerInformationNamesTheBoardAndItsModes) {
  struct Case {
    const char* adapter;
    const char* maker;
    std::vector<uint16_t> modes;
    uint16_t blocks;
  };
  const std::vector<uint16_t> all = {0x100, 0x101, 0x102, 0x103, 0x104, 0x105};
  for (const Case& c : {Case{"vbe", "IBM VGA", all, 16}, Case{"vbe4k", "IBM VGA", all, 16},
                        Case{"oak+vbe", "Oak Technology OTI-077", all, 16},
                        // 1024x768x256 needs more than the 512 KB of these boards.
                        Case{"tseng3000+vbe", "Tseng Labs ET3000", {0x100, 0x101, 0x102, 0x103, 0x104}, 8},
                        Case{"genoa+vbe4k", "Genoa 6400", {0x100, 0x101, 0x102, 0x103, 0x104}, 8}}) {
    testsupport::TestPc machine(c.adapter);
    std::array<uint8_t, 256> info{};
    // A non-zero filling shows that the BIOS itself wrote the zero checked at offset 0x20; a
    // buffer of zeros would pass untouched.
    info.fill(0xEE);
    // AL = 4Fh says the function exists and AH = 0 that it succeeded. A refused call gives 0x014F
    // instead.
    EXPECT_EQ(machine.Bios(0x4F00, 0, 0, 0, info.data()).ax, 0x004F) << c.adapter;
    EXPECT_EQ(std::string(info.begin(), info.begin() + 4), "VESA") << c.adapter;
    EXPECT_EQ(Word(&info[4]), 0x0102) << c.adapter;
    // Far pointers lie in the block with the offset first and the segment after it, hence the
    // higher index for the first argument.
    EXPECT_EQ(FarString(Word(&info[8]), Word(&info[6])), c.maker) << c.adapter;
    EXPECT_EQ(FarModeList(Word(&info[0x10]), Word(&info[0x0E])), c.modes) << c.adapter;
    EXPECT_EQ(Word(&info[0x12]), c.blocks) << c.adapter;
    EXPECT_EQ(info[0x20], 0x00) << "the rest of the block is cleared";
  }
}

// The pitch counts bytes in one plane. Packed modes use a byte a pixel, so it equals the width;
// the four-plane modes hold eight pixels in a byte, so 102h has 800 / 8 = 100 and 104h has 1024 /
// 8 = 128.
TEST(Vesa, ModeInformationGivesTheWindowAndTheLayout) {
  struct Case {
    uint16_t mode;
    uint16_t pitch, width, height;
    uint8_t planes, bits, model;
  };
  for (const char* adapter : {"vbe", "vbe4k"}) {
    // In KB. Only the step differs between the two adapters; the window itself is 64 KB on both.
    const uint16_t granularity = std::string(adapter) == "vbe" ? 64 : 4;
    testsupport::TestPc machine(adapter);
    for (Case c : {Case{0x100, 640, 640, 400, 1, 8, 4}, Case{0x101, 640, 640, 480, 1, 8, 4},
                   Case{0x102, 100, 800, 600, 4, 4, 3}, Case{0x103, 800, 800, 600, 1, 8, 4},
                   Case{0x104, 128, 1024, 768, 4, 4, 3}, Case{0x105, 1024, 1024, 768, 1, 8, 4}}) {
      std::array<uint8_t, 256> info{};
      ASSERT_EQ(machine.Bios(0x4F01, 0, c.mode, 0, info.data()).ax, 0x004F) << std::hex << c.mode;
      EXPECT_EQ(Word(&info[0x00]) & 0x19, 0x19) << "supported colour graphics mode";
      EXPECT_EQ(info[0x02], 0x07) << "window A readable and writable";
      EXPECT_EQ(info[0x03], 0x00) << "no window B";
      EXPECT_EQ(Word(&info[0x04]), granularity) << adapter;
      EXPECT_EQ(Word(&info[0x06]), 64);
      EXPECT_EQ(Word(&info[0x08]), 0xA000);
      EXPECT_EQ(Word(&info[0x10]), c.pitch) << std::hex << c.mode;
      EXPECT_EQ(Word(&info[0x12]), c.width);
      EXPECT_EQ(Word(&info[0x14]), c.height);
      EXPECT_EQ(info[0x18], c.planes);
      EXPECT_EQ(info[0x19], c.bits);
      EXPECT_EQ(info[0x1B], c.model);
    }
    std::array<uint8_t, 256> info{};
    EXPECT_EQ(machine.Bios(0x4F01, 0, 0x107, 0, info.data()).ax, 0x014F) << "1280x1024 is not offered";
  }
}

TEST(Vesa, SetModeClearsOrKeepsMemoryAndRefusesOtherModes) {
  testsupport::TestPc machine("vbe");
  // Stored directly in video memory, not through the window, so the later checks depend only on
  // whether the mode set cleared it.
  machine->VideoMemory()[0x12345] = 0x66;
  EXPECT_EQ(machine.Bios(0x4F02, 0x8103).ax, 0x004F);
  EXPECT_EQ(machine->VideoMemory()[0x12345], 0x66) << "bit 15 keeps video memory";
  EXPECT_EQ(machine->GetAdapter().Mode().width, 800);
  EXPECT_EQ(machine.Bios(0x4F02, 0x0105).ax, 0x004F);
  EXPECT_EQ(machine->VideoMemory()[0x12345], 0x00);
  EXPECT_EQ(machine->GetAdapter().Mode().width, 1024);
  EXPECT_EQ(machine.Bios(0x4F02, 0x0107).ax, 0x014F);
  EXPECT_EQ(machine->GetAdapter().Mode().width, 1024) << "a refused mode leaves the board as it was";

  testsupport::TestPc small("tseng3000+vbe");
  EXPECT_EQ(small.Bios(0x4F02, 0x0105).ax, 0x014F);
  EXPECT_TRUE(small->InTextMode());
}

// Window A moves in steps of its granularity; its position reads back.
TEST(Vesa, WindowPositionCountsInGranularityUnits) {
  struct Case {
    const char* adapter;
    uint16_t position;
    uint32_t offset;
  };
  for (Case c : {Case{"vbe", 3, 0x30000}, Case{"vbe4k", 3, 0x3000}, Case{"vbe4k", 0x30, 0x30000},
                 Case{"tseng4000+vbe", 9, 0x90000}, Case{"paradise+vbe4k", 0x41, 0x41000}}) {
    testsupport::TestPc machine(c.adapter);
    machine.Bios(0x4F02, 0x0101);
    EXPECT_EQ(machine.Bios(0x4F05, 0x0000, 0, c.position).ax, 0x004F) << c.adapter;
    // The write goes through the window and is then looked up in video memory itself, which proves
    // where the window lies. Reading it back through the window proves that reads use the same
    // position.
    platform::WriteFar(0xA000, 0x0102, 0xAB);
    EXPECT_EQ(machine->VideoMemory()[c.offset + 0x102], 0xAB) << c.adapter;
    EXPECT_EQ(platform::ReadFar(0xA000, 0x0102), 0xAB) << c.adapter;
    // BH = 1 asks for the position instead of setting it; BL = 0 is window A.
    const platform::Regs got = machine.Bios(0x4F05, 0x0100);
    EXPECT_EQ(got.ax, 0x004F);
    EXPECT_EQ(got.dx, c.position) << c.adapter;
  }
  testsupport::TestPc machine("vbe");
  EXPECT_EQ(machine.Bios(0x4F05, 0x0001, 0, 1).ax, 0x014F) << "there is no window B";
}

TEST(Vesa, BoardsWithoutTheExtensionLeaveTheCallUnanswered) {
  for (const char* adapter : {"vga", "tseng4000", "s3", "ega"}) {
    testsupport::TestPc machine(adapter);
    std::array<uint8_t, 256> info{};
    // An unanswered call is recognised by AX coming back as it was passed, and by a buffer nobody
    // wrote to.
    EXPECT_EQ(machine.Bios(0x4F00, 0, 0, 0, info.data()).ax, 0x4F00) << adapter;
    EXPECT_EQ(info[0], 0) << adapter;
  }
}

TEST(Vesa, NamesThatAreNotABoardWithTheExtensionAreRefused) {
  // The suffix is refused on the plain boards, on a name that already has the extension, with an
  // unknown step, and when either side of the plus sign is empty.
  for (const char* name : {"vga+vbe", "ega+vbe", "vbe+vbe", "tseng4000+vbe8k", "tseng4000+", "+vbe"})
    EXPECT_THROW(pc::Pc{name}, std::invalid_argument) << name;
}

}  // namespace
