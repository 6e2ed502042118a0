// The SVGA boards' own answers: BIOS identification calls, ROM bytes, memory
// sizes, and the extension registers whose locks, keys and quirks decide
// which chipset probe a board passes.
#include <gtest/gtest.h>

#include <string>

#include "platform/farmem.h"
#include "platform/ports.h"
#include "support/test_pc.h"

namespace {

using platform::In8;
using platform::Out16;
using platform::Out8;

uint8_t Read(uint16_t port, uint8_t index) {
  Out8(port, index);
  return In8(uint16_t(port + 1));
}
void Write(uint16_t port, uint8_t index, uint8_t value) { Out16(port, uint16_t(value << 8 | index)); }

TEST(ChipBios, IdentificationCallsAnswerOnlyOnTheirBoard) {
  struct Case {
    const char* adapter;
    uint16_t ax, bx, cx;
    uint16_t wantAx, wantBx, wantCx;
  };
  const Case cases[] = {
      {"everex", 0x7000, 0, 0, 0x7070, 0x0000, 0x8006},  // AL=70h; CH bits 6-7: 1 MB
      {"compaq", 0xBF03, 0, 0, 0xBF03, 0x0000, 0x70C1},  // AX unchanged, CL bit 6
      {"video7", 0x6F00, 0, 0, 0x6F00, 0x5637, 0x0000},  // "V7"
      {"video7", 0x6F07, 0, 0, 0x846F, 0x7152, 0x0000},  // 4 x 256 KB VRAM, revision 7152h
      {"ct", 0x5F00, 0, 0, 0x5F5F, 0x0210, 0x0010},      // 82C452, 1 MB
  };
  for (const Case& c : cases) {
    testsupport::TestPc machine(c.adapter);
    const platform::Regs r = machine.Bios(c.ax, c.bx, c.cx);
    EXPECT_EQ(r.ax, c.wantAx) << c.adapter;
    EXPECT_EQ(r.bx, c.wantBx) << c.adapter;
    EXPECT_EQ(r.cx, c.wantCx) << c.adapter;
    for (const char* other : {"vga", "tseng4000", "paradise", "oak"}) {
      testsupport::TestPc plain(other);
      const platform::Regs unanswered = plain.Bios(c.ax, c.bx, c.cx);
      EXPECT_EQ(unanswered.ax, c.ax) << other << " answered " << std::hex << c.ax;
      EXPECT_EQ(unanswered.bx, c.bx) << other;
      EXPECT_EQ(unanswered.cx, c.cx) << other;
    }
  }
}

TEST(ChipRom, SignaturesSitWhereTheBoardsKeepThem) {
  struct Case {
    const char* adapter;
    uint16_t offset;
    std::string bytes;
  };
  for (const Case& c : {Case{"vgawonder", 0x0031, "761295520"},
                        Case{"vgawonder", 0x0040,
                             "31\x11"
                             "4"},
                        Case{"vgawonder", 0x0010, std::string("\xCE\x01", 2)}, Case{"aheada", 0x0025, "AHEAD"},
                        Case{"oak", 0x0008, "OAK VGA"}, Case{"paradise", 0x007D, "VGA="},
                        Case{"genoa", 0x00B4, "\x77\x11\x99\x66"}, Case{"vga", 0x0000, "\x55\xAA"}}) {
    testsupport::TestPc machine(c.adapter);
    std::string got;
    for (size_t i = 0; i < c.bytes.size(); ++i) got += char(platform::ReadFar(0xC000, uint16_t(c.offset + i)));
    EXPECT_EQ(got, c.bytes) << c.adapter;
  }
  for (const char* adapter : {"everex", "tseng4000", "trident8900", "s3", "vga"}) {
    testsupport::TestPc machine(adapter);
    EXPECT_FALSE(platform::ReadFar(0xC000, 0x40) == '3' && platform::ReadFar(0xC000, 0x41) == '1') << adapter;
  }
}

// 1 MB on every SVGA board but the two whose bank registers reach 512 KB.
TEST(ChipMemory, BoardsHaveTheirVideoMemory) {
  struct Case {
    const char* adapter;
    uint32_t kb;
  };
  for (Case c :
       {Case{"vga", 256}, Case{"tseng4000", 1024}, Case{"tseng3000", 512}, Case{"genoa", 512}, Case{"paradise", 1024},
        Case{"acumos", 1024}, Case{"s3", 1024}, Case{"vbe", 1024}, Case{"cirrus", 1024}, Case{"video7", 1024}}) {
    testsupport::TestPc machine(c.adapter);
    EXPECT_EQ(machine->VideoMemorySize(), c.kb * 1024) << c.adapter;
  }
}

// Registers that a probe writes and reads back: each board's answer, as
// (adapter, index port, index, value written, value read back).
TEST(ChipRegisters, ProbedRegistersReadBackAsTheChipHasThem) {
  struct Case {
    const char* adapter;
    uint16_t port;
    uint8_t index, write, read;
    const char* why;
  };
  const Case cases[] = {
      {"ncr", 0x3C4, 0x05, 0xFF, 0xFF, "SR05 is a full 8-bit register"},
      {"ncr", 0x3C4, 0x10, 0x5A, 0xFF, "SR10 is closed while SR05 bit 0 is clear"},
      {"genoa", 0x3C4, 0x05, 0xFF, 0x96, "SR05 keeps its strap bits"},
      {"genoa", 0x3C4, 0x06, 0xFF, 0x7F, "SR06 holds seven bits"},
      {"genoa", 0x3D4, 0x2E, 0xFF, 0x03, "CR2E holds two bits"},
      {"tseng3000", 0x3D4, 0x33, 0x0F, 0xFF, "the ET3000 has no CR33"},
      {"tseng3000", 0x3D4, 0x25, 0xFF, 0x9F, "CR25 holds its overflow bits and interlace"},
      {"tseng4000", 0x3D4, 0x33, 0xFF, 0x0F, "CR33 holds bits 0-3 without the key"},
      {"tseng4000", 0x3D4, 0x37, 0x00, 0xFF, "CR37 waits for the key"},
      {"acumos", 0x3C4, 0x09, 0x5A, 0xFF, "SR09 is locked unless SR06 holds 12h"},
      {"acumos", 0x3CE, 0x09, 0x10, 0xFF, "GR09 is locked unless SR06 holds 12h"},
      {"acumos", 0x3C4, 0x06, 0x00, 0x0F, "SR06 reads 0Fh while locked"},
      {"acumos", 0x3C4, 0x06, 0x12, 0x12, "SR06 reads 12h while open"},
      {"paradise", 0x3CE, 0x09, 0x10, 0x00, "PR0A ignores writes while PR5 is not 5"},
      {"paradise", 0x3CE, 0x0F, 0xFF, 0x97, "PR5 keeps its configuration bits"},
      {"aheada", 0x3CE, 0x0F, 0x20, 0x20, "GR0F reads version 0 with bit 5"},
      {"aheadb", 0x3CE, 0x0F, 0x20, 0x21, "GR0F reads version 1 with bit 5"},
      {"aheadb", 0x3CE, 0x0D, 0x11, 0xFF, "GR0D is closed until GR0F bit 5 is set"},
      {"cirrus", 0x3C4, 0x06, 0xCE, 0x00, "the swapped ID disables the extensions"},
      {"cirrus", 0x3C4, 0x06, 0xEC, 0x01, "the ID enables them"},
      {"cirrus", 0x3D4, 0x1F, 0x00, 0xEC, "CR1F is the ID XOR CR0C (00h here)"},
      {"video7", 0x3C4, 0x06, 0xEA, 0x01, "SR06 reads 01h while the extensions are on"},
      {"video7", 0x3C4, 0xF6, 0x0F, 0xFF, "SRF6 is closed while they are off"},
      {"s3", 0x3D4, 0x35, 0x0F, 0xFF, "CR35 is locked unless CR38 holds 48h"},
      {"vga", 0x3C4, 0x05, 0x00, 0xFF, "an index the VGA lacks reads FFh"},
  };
  for (const Case& c : cases) {
    testsupport::TestPc machine(c.adapter);
    Write(c.port, c.index, c.write);
    EXPECT_EQ(Read(c.port, c.index), c.read) << c.adapter << ": " << c.why;
  }
}

// The ET4000's 3CDh answers only after the key (03h to 3BFh, then A0h to 3D8h).
TEST(ChipRegisters, Tseng4000SegmentRegisterNeedsTheKey) {
  testsupport::TestPc machine("tseng4000");
  Out8(0x3CD, 0x55);
  EXPECT_EQ(In8(0x3CD), 0xFF);
  Out8(0x3D8, 0xA0);
  Out8(0x3BF, 0x03);
  EXPECT_EQ(In8(0x3CD), 0xFF) << "the key's order matters";
  Out8(0x3D8, 0xA0);
  Out8(0x3CD, 0x55);
  EXPECT_EQ(In8(0x3CD), 0x55);
  EXPECT_EQ(Read(0x3D4, 0x37), 0x0B) << "1 MB: 256K chips on a 32-bit bus";
  Out8(0x3D8, 0x29);
  Out8(0x3BF, 0x01);
  EXPECT_EQ(In8(0x3CD), 0xFF) << "undoing the key closes it again";
}

// Reading SR0B switches SR0E to its new meaning, in which the chip inverts
// bit 1 of a write; writing SR0B goes back to the old registers.
TEST(ChipRegisters, TridentNewModeInvertsBankBitOne) {
  testsupport::TestPc machine("trident8900");
  EXPECT_EQ(Read(0x3C4, 0x0B), 0x04);
  Write(0x3C4, 0x0E, 0x00);
  EXPECT_EQ(Read(0x3C4, 0x0E), 0x02);
  Write(0x3C4, 0x0B, 0x00);
  Write(0x3C4, 0x0E, 0x00);
  EXPECT_EQ(Read(0x3C4, 0x0E), 0x00) << "old mode stores the byte as written";
  Read(0x3C4, 0x0B);
  EXPECT_EQ(Read(0x3C4, 0x0E), 0x02) << "the new-mode register kept its value";
}

// Port 3D0h is the Ahead A's bank register at any time; on the B it is not decoded.
TEST(ChipRegisters, AheadAReachesItsSegmentThroughPort3D0h) {
  testsupport::TestPc a("aheada");
  Out8(0x3D0, 0x05);
  EXPECT_EQ(In8(0x3D0), 0x05);
  Write(0x3CE, 0x0F, 0x20);
  EXPECT_EQ(Read(0x3CE, 0x0D), 0x05);
  testsupport::TestPc b("aheadb");
  Out8(0x3D0, 0x05);
  EXPECT_EQ(In8(0x3D0), 0xFF);
}

// 3DEh reads the chip version in bits 5-7 above the index.
TEST(ChipRegisters, OakIndexPortCarriesTheVersion) {
  testsupport::TestPc machine("oak");
  Out8(0x3DE, 0x11);
  EXPECT_EQ(In8(0x3DE), 0xB1);
  Out8(0x3DF, 0x5A);
  EXPECT_EQ(Read(0x3DE, 0x11), 0x5A);
  EXPECT_EQ(Read(0x3DE, 0x0D) & 0xC0, 0x40) << "1 MB";
  EXPECT_EQ(Read(0x3DE, 0x12), 0xFF) << "an index the chip lacks";
}

// The C & T extension registers answer once setup mode has enabled them.
TEST(ChipRegisters, ChipsAndTechExtensionsOpenThroughSetupMode) {
  testsupport::TestPc machine("ct");
  EXPECT_EQ(Read(0x3D6, 0x00), 0xFF);
  Out8(0x46E8, 0x1E);
  EXPECT_EQ(In8(0x0104), 0xA5) << "the global ID in setup mode";
  Out8(0x0103, 0x80);
  Out8(0x46E8, 0x0E);
  EXPECT_EQ(Read(0x3D6, 0x00), 0x10) << "version: 82C452";
  Write(0x3D6, 0x10, 0x0C);
  EXPECT_EQ(Read(0x3D6, 0x10), 0x0C);
}

}  // namespace
