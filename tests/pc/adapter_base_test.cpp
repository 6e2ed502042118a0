// The adapter base as an SVGA chip uses it: extension registers with masks,
// reset values and locks, extension ports, bank offsets on the windows, a chip
// BIOS in front of the standard one, and extended modes as data.
#include <gtest/gtest.h>

#include "machine/pc/adapters/vga.h"
#include "platform/bios.h"
#include "platform/farmem.h"
#include "platform/ports.h"
#include "support/test_pc.h"

namespace {

using platform::In8;
using platform::Out16;
using platform::Out8;
using platform::ReadFar;
using platform::WriteFar;

// A made-up chip: SR06 unlocks SR07 with 12h; SR07 (bits 0-5 writable, bit 7
// read-only set) is the 4 KB bank of both windows; port 3CDh holds separate
// read and write banks (64 KB, nibbles); INT 10h AX=7000h identifies it and
// AX=0070h sets its modes 38h (1024x768x256) and 37h (1024x768x16).
class TestChip : public pc::VgaAdapter {
 public:
  TestChip() : VgaAdapter(1024 * 1024) {
    Define(pc::RegisterFile::Sequencer, 0x06, {pc::kPresent | pc::kReadable, 0xFF, 0x00});
    Define(pc::RegisterFile::Sequencer, 0x07,
           {pc::kPresent | pc::kReadable | pc::kWriteHook | pc::kLockable, 0x3F, 0x80});
    AddExtendedMode({0x38, pc::Layout::Packed256, 1024, 768, 256, 1024});
    AddExtendedMode({0x37, pc::Layout::Planar16, 1024, 768, 16, 128});
  }
  int modeSets = 0;

  bool Int10(pc::StandardBios& bios, platform::Regs& r) override {
    if (r.ax == 0x7000) {
      r.set_al(0x70);
      return true;
    }
    if (r.ax == 0x0070) return bios.SetMode(r.bl(), false, r.bl());
    return false;
  }
  void AfterModeSet(const pc::ModeInfo&) override {
    ++modeSets;
    port3CD_ = 0;
  }
  uint8_t ExtensionIn(uint16_t port) override { return port == 0x3CD ? port3CD_ : 0xFF; }
  void ExtensionOut(uint16_t port, uint8_t v) override {
    if (port != 0x3CD) return;
    port3CD_ = v;
    SetBankOffsets(uint32_t(v >> 4) << 16, uint32_t(v & 0x0F) << 16);
  }
  void RegisterWritten(pc::RegisterFile file, uint8_t index, uint8_t v) override {
    if (file == pc::RegisterFile::Sequencer && index == 0x07) {
      SetBankOffsets(uint32_t(v & 0x3F) << 12, uint32_t(v & 0x3F) << 12);
      SetTextWindowOffset(uint32_t(v & 0x3F) << 12);
    }
  }
  bool Locked(pc::RegisterFile, uint8_t, bool) override { return Sr(0x06) != 0x12; }

 private:
  uint8_t port3CD_ = 0;
};

class AdapterBase : public ::testing::Test {
 protected:
  TestChip* chip = new TestChip;
  testsupport::TestPc machine{std::unique_ptr<pc::Adapter>(chip)};
};

TEST_F(AdapterBase, ExtensionRegisterKeepsReadOnlyBitsAndObeysItsLock) {
  Out16(0x3C4, 0xFF07);
  EXPECT_EQ(In8(0x3C5), 0xFF) << "locked: reads FFh";
  Out16(0x3C4, 0x1206);
  Out8(0x3C4, 0x07);
  EXPECT_EQ(In8(0x3C5), 0x80) << "the locked write was ignored";
  Out8(0x3C5, 0xFF);
  EXPECT_EQ(In8(0x3C5), 0xBF);
  Out8(0x3C5, 0x00);
  EXPECT_EQ(In8(0x3C5), 0x80);
  Out16(0x3C4, 0x0008);
  EXPECT_EQ(In8(0x3C5), 0xFF) << "indexes the chip does not define stay unimplemented";
}

TEST_F(AdapterBase, ChipBiosAnswersFirstAndSetsItsModesThroughTheStandardPath) {
  EXPECT_EQ(machine.Bios(0x7000).al(), 0x70);
  EXPECT_EQ(machine.Bios(0x0070, 0x0038).ax, 0x0070);
  EXPECT_EQ(machine->BiosMode(), 0x38);
  EXPECT_FALSE(machine->InTextMode());
  const pc::Frame f = machine->ScanOut();
  EXPECT_EQ(f.width, 1024);
  EXPECT_EQ(f.height, 768);
  EXPECT_EQ(chip->Dac(0x28)[0], 0x3F) << "the 256-colour table";
  EXPECT_EQ(chip->Ar(0x10), 0x41);
  machine.Bios(0x0037);  // AH=00h also reaches the extended rows
  EXPECT_EQ(machine->BiosMode(), 0x37);
  EXPECT_EQ(chip->Ar(0x06), 0x14) << "the EGA palette for a 16-colour mode";
  EXPECT_EQ(chip->modeSets, 3) << "power-on mode 03h and the two extended sets";
}

TEST_F(AdapterBase, BankOffsetsMoveTheWindowOverPackedMemory) {
  machine.Bios(0x0038);
  // Row 64 of a 1024-wide mode starts at byte 65536: bank 1.
  Out8(0x3CD, 0x11);
  WriteFar(0xA000, 0x0000, 0xAB);
  const uint8_t row[3] = {1, 2, 3};
  platform::CopyToFar(0xA000, 0xFFFF, row, 3);  // wraps to offset 0 of the same bank
  EXPECT_EQ(machine->VideoMemory()[0x10000], 2);
  EXPECT_EQ(machine->VideoMemory()[0x1FFFF], 1);
  EXPECT_EQ(machine->VideoMemory()[0x10001], 3);
  Out8(0x3CD, 0x1B);  // read bank 1, write bank 11
  WriteFar(0xA000, 5, 0xCD);
  EXPECT_EQ(machine->VideoMemory()[0xB0005], 0xCD);
  EXPECT_EQ(ReadFar(0xA000, 0), 2) << "reads come from bank 1";
  const pc::Frame f = machine->ScanOut();
  EXPECT_EQ(f.pixels[64 * 1024], 0x00AA00u) << "byte 2 shows DAC entry 2, green";
  machine.Bios(0x0038);
  EXPECT_EQ(In8(0x3CD), 0x00) << "a mode set leaves bank 0 selected";
  WriteFar(0xA000, 1, 0x77);
  EXPECT_EQ(machine->VideoMemory()[1], 0x77);
}

TEST_F(AdapterBase, TextWindowOffsetReachesMemoryBeyondTheFirstBank) {
  Out16(0x3C4, 0x1206);
  Out16(0x3C4, 0x1007);  // 16 x 4 KB = 64 KB
  WriteFar(0xB800, 0, 0x34);
  Out16(0x3C4, 0x0007);
  WriteFar(0xB800, 0, 0x12);
  Out16(0x3C4, 0x1007);
  EXPECT_EQ(ReadFar(0xB800, 0), 0x34);
  Out16(0x3C4, 0x0007);
  EXPECT_EQ(ReadFar(0xB800, 0), 0x12);
}

TEST_F(AdapterBase, PixelServiceReachesPlanarMemoryBeyondSixtyFourKilobytes) {
  machine.Bios(0x0037);
  machine.Bios(0x0C0C, 0, 1023, 767);  // plane offset 767 * 128 + 127 = 98303
  const uint32_t o = 767 * 128 + 127;
  EXPECT_EQ(machine->VideoMemory()[o * 4 + 2], 0x01);
  EXPECT_EQ(machine->VideoMemory()[o * 4 + 3], 0x01);
  EXPECT_EQ(machine->VideoMemory()[o * 4 + 0], 0x00);
  EXPECT_EQ(machine->ScanOut().pixels[767 * 1024 + 1023], 0xFF5555u);
}

}  // namespace
