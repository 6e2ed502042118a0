// Where CPU accesses land in video memory: the layouts of the standard modes
// and the graphics controller's write modes, latches and bit mask.
#include <gtest/gtest.h>

#include "machine/pc/adapters/adapter.h"
#include "platform/farmem.h"
#include "platform/ports.h"
#include "support/test_pc.h"

namespace {

using platform::Out16;
using platform::ReadFar;
using platform::WriteFar;

// Byte o of plane p in the adapter's memory array.
uint8_t Plane(pc::Pc& pc, int p, uint32_t o) { return pc.VideoMemory()[o * 4 + p]; }

TEST(TextMemory, CharactersAndAttributesAreOddEvenInPlanesZeroAndOne) {
  testsupport::TestPc machine;
  // Cell 81 is row 1, column 1, and two bytes per cell put it at offset 162.
  WriteFar(0xB800, 2 * 81, 'A');
  WriteFar(0xB800, 2 * 81 + 1, 0x1E);
  // Both bytes sit at plane offset 162: odd/even addressing uses the low address bit to choose the
  // plane and not as part of the offset, so CPU offset 163 becomes plane 1, offset 162.
  EXPECT_EQ(Plane(*machine, 0, 2 * 81), 'A');
  EXPECT_EQ(Plane(*machine, 1, 2 * 81), 0x1E);
  EXPECT_EQ(ReadFar(0xB800, 2 * 81), 'A');
  EXPECT_EQ(ReadFar(0xB800, 2 * 81 + 1), 0x1E);
  const pc::TextScreen t = machine->Text();
  ASSERT_EQ(t.columns, 80);
  ASSERT_EQ(t.rows, 25);
  EXPECT_EQ(t.cells[81].character, 'A');
  EXPECT_EQ(t.cells[81].attribute, 0x1E);
  EXPECT_EQ(t.cells[0].character, ' ') << "the mode set fills the screen with blanks";
  EXPECT_EQ(t.cells[0].attribute, 0x07);
  // An address that no memory answers reads as FFh; the tests below use this to tell unmapped from
  // mapped.
  EXPECT_EQ(ReadFar(0xA000, 0), 0xFF) << "mode 03h maps only B8000h";
}

TEST(TextMemory, MonochromeAndCgaBoardsMirrorTheirSmallMemories) {
  struct Case {
    const char* adapter;
    uint16_t segment;
    uint16_t mirror;
  };
  // The mirror distance is the size of the board's memory: 4 KB on the MDA, 16 KB on the CGA.
  for (Case c : {Case{"mda", 0xB000, 0x1000}, Case{"cga", 0xB800, 0x4000}}) {
    testsupport::TestPc machine(c.adapter);
    WriteFar(c.segment, 0x0010, 'Z');
    // The address bits above the memory size are ignored, so offset 1010h on the MDA reads the
    // byte written at 0010h.
    EXPECT_EQ(ReadFar(c.segment, uint16_t(c.mirror + 0x10)), 'Z') << c.adapter;
    // Byte 10h is the character of cell 10h / 2 = 8.
    EXPECT_EQ(machine->Text().cells[8].character, 'Z') << c.adapter;
  }
  testsupport::TestPc mda("mda");
  // The MDA's repeats end before B8000h, where a colour board would sit.
  EXPECT_EQ(ReadFar(0xB800, 0), 0xFF);
}

TEST(PackedMemory, Mode13hIsOneBytePerPixelLinear) {
  testsupport::TestPc machine;
  machine.Bios(0x0013);
  // The last pixel of the screen: 199 * 320 + 319 = 63999, which still fits a 16-bit offset.
  WriteFar(0xA000, 199 * 320 + 319, 0xC8);
  WriteFar(0xA000, 5, 0x21);
  // In this mode the index into the memory array equals the CPU offset, with no plane arithmetic
  // needed.
  EXPECT_EQ(machine->VideoMemory()[63999], 0xC8);
  EXPECT_EQ(machine->VideoMemory()[5], 0x21);
  EXPECT_EQ(ReadFar(0xA000, 5), 0x21);
  const uint8_t row[4] = {1, 2, 3, 4};
  platform::CopyToFar(0xA000, 320, row, 4);
  // The last of the four copied bytes lands at 320 + 3, so a block copy follows the same mapping
  // as single writes.
  EXPECT_EQ(machine->VideoMemory()[323], 4);
}

TEST(CgaMemory, RowsInterleaveAtEightKilobytes) {
  // EGA and VGA have to reproduce the CGA's two banks, even rows from 0 and odd rows from 2000h,
  // for programs that write to the screen directly.
  for (const char* adapter : {"cga", "ega", "vga"}) {
    testsupport::TestPc machine(adapter);
    machine.Bios(0x0006);
    // Row 1 column 16..23 is byte 2000h + 2; row 2 is byte 80.
    WriteFar(0xB800, 0x2002, 0x81);
    WriteFar(0xB800, 80, 0x80);
    const pc::Frame f = machine->ScanOut();
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 200);
    // Any colour other than black counts as lit. 81h sets the leftmost and rightmost of its eight
    // pixels, hence x = 16 and x = 23 in row 1.
    auto lit = [&](int x, int y) { return f.pixels[y * 640 + x] != 0; };
    EXPECT_TRUE(lit(16, 1)) << adapter;
    EXPECT_FALSE(lit(17, 1)) << adapter;
    EXPECT_TRUE(lit(23, 1)) << adapter;
    EXPECT_TRUE(lit(0, 2)) << adapter;
    EXPECT_FALSE(lit(0, 0)) << adapter;
  }
}

TEST(PlanarMemory, MapMaskSelectsPlanesAndReadMapSelectReadsOne) {
  testsupport::TestPc machine;
  machine.Bios(0x0012);
  // A word written to an index port puts the low byte in the index and the high byte in the data
  // port: register 2 gets 05h, binary 0101.
  Out16(0x3C4, 0x0502);  // planes 0 and 2
  WriteFar(0xA000, 100, 0xF0);
  EXPECT_EQ(Plane(*machine, 0, 100), 0xF0);
  EXPECT_EQ(Plane(*machine, 1, 100), 0x00);
  EXPECT_EQ(Plane(*machine, 2, 100), 0xF0);
  EXPECT_EQ(Plane(*machine, 3, 100), 0x00);
  // The map mask affects writes alone, so reading needs its own choice of plane in GR04: first
  // plane 2, then plane 1.
  Out16(0x3CE, 0x0204);
  EXPECT_EQ(ReadFar(0xA000, 100), 0xF0);
  Out16(0x3CE, 0x0104);
  EXPECT_EQ(ReadFar(0xA000, 100), 0x00);
}

TEST(PlanarMemory, WriteModeTwoWithXorAndBitMaskChangesOnePixel) {
  testsupport::TestPc machine;
  machine.Bios(0x0012);
  Out16(0x3CE, 0x1803);  // XOR with the latches
  Out16(0x3CE, 0x0205);  // write mode 2
  // Plots one pixel by read, modify and write. The read is made for its side effect: it loads the
  // latches, which supply both the XOR operand and the bits outside the mask. Without it the write
  // would use latches from an earlier address.
  auto plot = [](uint16_t offset, uint8_t mask, uint8_t colour) {
    Out16(0x3CE, uint16_t(mask << 8 | 0x08));
    ReadFar(0xA000, offset);
    WriteFar(0xA000, offset, colour);
  };
  // The mask is 80h >> 5 = 04h.
  plot(241, 0x04, 0x0B);  // colour 1011b at x = 8*241+5
  plot(241, 0x10, 0x06);  // a neighbour, colour 0110b
  plot(241, 0x04, 0x0F);  // XOR again: 1011b ^ 1111b = 0100b
  // Pixel 5 ends as 0100b and pixel 3 as 0110b. Plane 2 has both bits, 04h | 10h = 14h, plane 1
  // has just 10h, and planes 0 and 3 are back to zero.
  EXPECT_EQ(Plane(*machine, 0, 241), 0x00);
  EXPECT_EQ(Plane(*machine, 1, 241), 0x10);
  EXPECT_EQ(Plane(*machine, 2, 241), 0x14);
  EXPECT_EQ(Plane(*machine, 3, 241), 0x00);
}

TEST(PlanarMemory, LatchesLoadOnEveryReadAndWriteModeOneCopiesThem) {
  testsupport::TestPc machine;
  machine.Bios(0x0012);
  // Gives each plane a different byte at offset 10, so a mixed-up plane would show.
  for (int p = 0; p < 4; ++p) machine->VideoMemory()[10 * 4 + p] = uint8_t(0x11 * (p + 1));
  Out16(0x3CE, 0x0804);  // read mode 0 of plane 0; read mode 1 selected below
  Out16(0x3CE, 0x0805);  // read mode 1
  // The returned value is a colour comparison in read mode 1, yet the latches still take the four
  // raw plane bytes.
  ReadFar(0xA000, 10);
  EXPECT_EQ(machine->GetAdapter().Latches(), (std::array<uint8_t, 4>{0x11, 0x22, 0x33, 0x44}));
  Out16(0x3CE, 0x0105);  // write mode 1
  // Write mode 1 stores the latches and ignores the CPU byte, so the zero must not appear in
  // memory.
  WriteFar(0xA000, 20, 0x00);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(Plane(*machine, p, 20), 0x11 * (p + 1));
}

TEST(PlanarMemory, SetResetRotateAndFunctionsInWriteModeZero) {
  struct Case {
    uint16_t function;
    uint8_t old;
    uint8_t cpu;
    uint8_t expected;
  };
  // Plane 0 through a byte with enable set/reset off; GR03 holds rotate and function.
  for (Case c : {Case{0x0003, 0xF0, 0x3C, 0x3C}, Case{0x0803, 0xF0, 0x3C, 0x30}, Case{0x1003, 0xF0, 0x3C, 0xFC},
                 Case{0x1803, 0xF0, 0x3C, 0xCC}, Case{0x0403, 0x00, 0x3C, 0xC3}}) {
    testsupport::TestPc machine;
    machine.Bios(0x0012);
    machine->VideoMemory()[0] = c.old;
    // Limits the write to plane 0, the one that is checked.
    Out16(0x3C4, 0x0102);
    Out16(0x3CE, c.function);
    // Brings the old byte into the latches, which the logical functions combine with the CPU byte.
    ReadFar(0xA000, 0);
    WriteFar(0xA000, 0, c.cpu);
    EXPECT_EQ(Plane(*machine, 0, 0), c.expected) << std::hex << c.function;
  }
  testsupport::TestPc machine;
  machine.Bios(0x0012);
  Out16(0x3CE, 0x0500);  // set/reset 0101b
  Out16(0x3CE, 0x0301);  // enabled for planes 0 and 1
  Out16(0x3CE, 0x0F08);  // low nibble only
  ReadFar(0xA000, 0);
  WriteFar(0xA000, 0, 0xAA);
  // Planes 0 and 1 take their set/reset bits, FFh and 00h, and planes 2 and 3 the CPU byte AAh.
  // The mask then keeps the low nibble, and the high one comes from the latches, which are zero on
  // a cleared screen.
  EXPECT_EQ(Plane(*machine, 0, 0), 0x0F);
  EXPECT_EQ(Plane(*machine, 1, 0), 0x00);
  EXPECT_EQ(Plane(*machine, 2, 0), 0x0A);
  EXPECT_EQ(Plane(*machine, 3, 0), 0x0A);
}

TEST(PlanarMemory, WriteModeThreeMasksWithTheRotatedByte) {
  testsupport::TestPc machine;
  machine.Bios(0x0012);
  Out16(0x3CE, 0x0900);  // colour 1001b
  Out16(0x3CE, 0x0305);
  Out16(0x3CE, 0xF008);
  ReadFar(0xA000, 3);
  WriteFar(0xA000, 3, 0x3C);  // effective mask 3Ch AND F0h = 30h
  // In write mode 3 the CPU byte is a mask and the colour comes from set/reset: 1001b fills planes
  // 0 and 3 within the mask and leaves plane 1 clear.
  EXPECT_EQ(Plane(*machine, 0, 3), 0x30);
  EXPECT_EQ(Plane(*machine, 1, 3), 0x00);
  EXPECT_EQ(Plane(*machine, 3, 3), 0x30);
}

TEST(PlanarMemory, ReadModeOneComparesColours) {
  testsupport::TestPc machine;
  machine.Bios(0x0012);
  // The first four array bytes are planes 0 to 3 of offset 0.
  uint8_t* m = machine->VideoMemory();
  m[0] = 0xFF;
  m[1] = 0x0F;
  m[2] = 0x00;
  m[3] = 0xF0;  // pixels 0-3: 1001b, 4-7: 0011b
  Out16(0x3CE, 0x0805);
  // Compares with colour 1001b; a result bit is 1 where the pixel matches, so pixels 0 to 3 give
  // F0h.
  Out16(0x3CE, 0x0902);
  EXPECT_EQ(ReadFar(0xA000, 0), 0xF0);
  // A set bit in GR07 makes its plane take part. Plane 0 is FFh and the wanted bit is 1, so all
  // eight pixels match.
  Out16(0x3CE, 0x0107);  // only plane 0 counts
  EXPECT_EQ(ReadFar(0xA000, 0), 0xFF);
}

TEST(PlanarMemory, MemoryMapRegisterMovesTheWindow) {
  testsupport::TestPc machine;
  machine.Bios(0x0012);
  EXPECT_EQ(ReadFar(0xB800, 0), 0xFF);
  Out16(0x3CE, 0x0906);  // map 2: 32 KB from B0000h
  WriteFar(0xB000, 0x0001, 0x77);
  EXPECT_EQ(Plane(*machine, 0, 1), 0x77);
  // The window has moved, so the old address no longer answers.
  EXPECT_EQ(ReadFar(0xA000, 1), 0xFF);
  Out16(0x3CE, 0x0106);  // map 0: 128 KB from A0000h, the 64 KB planes seen twice
  // B0000h is 10000h into the window and wraps to plane offset 0, so the byte written earlier
  // shows again at offset 1.
  EXPECT_EQ(ReadFar(0xB000, 1), 0x77);
}

// Requires the change counter to rise but not by how much, since one access may count more than
// once. The mode counter must go up by exactly one.
TEST(VideoChanges, CountMemoryAndRegisterWritesAndModeSets) {
  testsupport::TestPc machine;
  const uint64_t modes = machine->ModeChanges();
  uint64_t before = machine->VideoChanges();
  WriteFar(0xB800, 0, 'x');
  EXPECT_GT(machine->VideoChanges(), before);
  before = machine->VideoChanges();
  platform::Out8(0x3C8, 1);
  platform::Out8(0x3C9, 1);
  EXPECT_GT(machine->VideoChanges(), before);
  before = machine->VideoChanges();
  // Reading video memory and writing ordinary RAM must leave the counter alone, so that it signals
  // possible changes to the picture and not mere bus traffic.
  ReadFar(0xB800, 0);
  WriteFar(0x1000, 0, 1);
  EXPECT_EQ(machine->VideoChanges(), before);
  machine.Bios(0x0013);
  EXPECT_EQ(machine->ModeChanges(), modes + 1);
}

}  // namespace
