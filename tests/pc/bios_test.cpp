// The standard video BIOS: mode sets, cursor, pixels, teletype, palettes and
// the adapter-class calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "machine/pc/adapters/adapter.h"
#include "machine/pc/fonts.h"
#include "platform/farmem.h"
#include "platform/ports.h"
#include "support/test_pc.h"

namespace {

using platform::ReadFar;
using platform::WriteFar;

// Video memory interleaves the planes, four bytes per plane offset, so plane p at offset o is byte
// o * 4 + p: plane 2 at offset 241 is byte 966. Reading it directly leaves the controller's
// registers out of the result.
uint8_t Plane(pc::Pc& pc, int p, uint32_t o) { return pc.VideoMemory()[o * 4 + p]; }

TEST(ModeSet, LoadsTheDefaultAttributePaletteOfEachMode) {
  struct Case {
    uint8_t mode;
    std::array<uint8_t, 16> palette;
    // AR10 is the attribute mode control: 41h marks 256 colours, 0Ch text, 01h the other graphics
    // modes. AR12 enables planes; it is 01h only in mode 06h, whose pixels have a single bit.
    uint8_t ar10, ar12;
  };
  const Case cases[] = {
      {0x03,
       {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F},
       0x0C,
       0x0F},
      {0x05,
       {0x00, 0x13, 0x15, 0x17, 0x02, 0x04, 0x06, 0x07, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17},
       0x01,
       0x0F},
      {0x06,
       {0x00, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17},
       0x01,
       0x01},
      {0x0D,
       {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17},
       0x01,
       0x0F},
      {0x12,
       {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F},
       0x01,
       0x0F},
      {0x13,
       {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F},
       0x41,
       0x0F},
  };
  for (const Case& c : cases) {
    // A fresh machine per case, so that no register value can be left over from the mode before.
    testsupport::TestPc machine;
    machine.Bios(c.mode);
    const pc::Adapter& a = machine->GetAdapter();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a.Ar(uint8_t(i)), c.palette[i]) << std::hex << int(c.mode) << " AR" << i;
    EXPECT_EQ(a.Ar(0x10), c.ar10) << std::hex << int(c.mode);
    EXPECT_EQ(a.Ar(0x11), 0x00);
    EXPECT_EQ(a.Ar(0x12), c.ar12) << std::hex << int(c.mode);
    EXPECT_EQ(a.Ar(0x14), 0x00);
  }
}

// The chosen indexes tell the tables apart. Entry 14h is 2A 15 00 in mode 03h but 3F 15 15 in 0Dh,
// and entry 06h is 2A 2A 00 against 2A 15 00. The values are six-bit guns, at most 3Fh.
TEST(ModeSet, LoadsTheDacTableOfEachMode) {
  struct Case {
    uint8_t mode;
    uint8_t index;
    std::array<uint8_t, 3> rgb;
  };
  // EGA table in 03h/10h/12h, CGA-compatible table in 04h-06h/0Dh, the 256-colour table in 13h.
  const Case cases[] = {{0x03, 0x06, {0x2A, 0x2A, 0x00}}, {0x03, 0x14, {0x2A, 0x15, 0x00}},
                        {0x12, 0x38, {0x15, 0x15, 0x15}}, {0x10, 0x3F, {0x3F, 0x3F, 0x3F}},
                        {0x0D, 0x14, {0x3F, 0x15, 0x15}}, {0x0D, 0x06, {0x2A, 0x15, 0x00}},
                        {0x05, 0x38, {0x15, 0x15, 0x15}}, {0x13, 0x37, {0x00, 0x10, 0x3F}},
                        {0x13, 0xE3, {0x0F, 0x0B, 0x10}}, {0x13, 0xFF, {0x00, 0x00, 0x00}}};
  for (const Case& c : cases) {
    testsupport::TestPc machine;
    machine.Bios(c.mode);
    const uint8_t* dac = machine->GetAdapter().Dac(c.index);
    // Dac() points at the three guns of one entry. Copying them into an array lets a single
    // expectation compare and print the whole triple.
    EXPECT_EQ((std::array<uint8_t, 3>{dac[0], dac[1], dac[2]}), c.rgb)
        << std::hex << int(c.mode) << " " << int(c.index);
  }
}

// One machine goes from mode 12h back to 03h, so the second half also shows that the text set
// replaces what the graphics set loaded; GR06, for example, goes from 05h to 0Eh.
TEST(ModeSet, ProgramsTheRegistersTheDrawingPathsRelyOn) {
  testsupport::TestPc machine;
  machine.Bios(0x0012);
  pc::Adapter& a = machine->GetAdapter();
  // The map mask must open all four planes and GR08 all eight bits. Otherwise a plain write after
  // the mode set would reach only part of a pixel's colour.
  EXPECT_EQ(a.Sr(0x02), 0x0F);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(a.Gr(uint8_t(i)), (std::array<uint8_t, 9>{0, 0, 0, 0, 0, 0, 0x05, 0x0F, 0xFF})[i]) << "GR" << i;
  machine.Bios(0x0003);
  // The row offset counts words of character addresses, so 80 columns give 40, or 28h.
  EXPECT_EQ(a.Cr(0x13), 0x28);
  EXPECT_EQ(a.Misc(), 0x67);
  EXPECT_EQ(a.Gr(0x06), 0x0E);
  EXPECT_EQ(a.Sr(0x04), 0x02);
  // The data area keeps the cursor shape as it was asked for, end line at 60h and start line at
  // 61h, while CR0A and CR0B below hold the scaled one.
  EXPECT_EQ(ReadFar(0x0040, 0x60), 0x07);
  EXPECT_EQ(ReadFar(0x0040, 0x61), 0x06);
  EXPECT_EQ(a.Cr(0x0A), 0x0D) << "cursor emulation scales 06h/07h to the 16-line cell";
  EXPECT_EQ(a.Cr(0x0B), 0x0E);
}

TEST(ModeSet, FillsTheBiosDataAreaPerMode) {
  struct Case {
    uint8_t mode;
    uint8_t columns;
    uint16_t pageSize;
    // The number of the last row, not a count: mode 12h has 480 / 16 = 30 rows and stores 29, mode
    // 10h has 350 / 14 = 25 and stores 24.
    uint8_t rows;
    uint8_t charHeight;
  };
  for (Case c : {Case{0x03, 80, 0x1000, 24, 16}, Case{0x05, 40, 0x4000, 24, 8}, Case{0x06, 80, 0x4000, 24, 8},
                 Case{0x0D, 40, 0x2000, 24, 8}, Case{0x10, 80, 0x8000, 24, 14}, Case{0x12, 80, 0xA000, 29, 16},
                 Case{0x13, 40, 0x2000, 24, 8}}) {
    testsupport::TestPc machine;
    machine.Bios(c.mode);
    EXPECT_EQ(ReadFar(0x40, 0x49), c.mode);
    EXPECT_EQ(ReadFar(0x40, 0x4A), c.columns) << std::hex << int(c.mode);
    // The page size is a little-endian word, so the byte at 4Dh is the high half. The shift binds
    // tighter than the OR.
    EXPECT_EQ(ReadFar(0x40, 0x4C) | ReadFar(0x40, 0x4D) << 8, c.pageSize) << std::hex << int(c.mode);
    EXPECT_EQ(ReadFar(0x40, 0x84), c.rows) << std::hex << int(c.mode);
    EXPECT_EQ(ReadFar(0x40, 0x85), c.charHeight) << std::hex << int(c.mode);
    // AH=0Fh must agree with the data area: AL gives the mode, AH the columns and BH the active
    // page, which is 0 after a mode set.
    const platform::Regs r = machine.Bios(0x0F00);
    EXPECT_EQ(r.al(), c.mode);
    EXPECT_EQ(r.ah(), c.columns);
    EXPECT_EQ(r.bh(), 0);
  }
}

TEST(ModeSet, BitSevenKeepsVideoMemoryAndIsReported) {
  testsupport::TestPc machine;
  machine.Bios(0x0013);
  WriteFar(0xA000, 7, 0x42);
  // 93h is mode 13h with bit 7 set. BiosMode() gives the number without the flag, while AH=0Fh
  // hands it back in AL.
  machine.Bios(0x0093);
  EXPECT_EQ(ReadFar(0xA000, 7), 0x42);
  EXPECT_EQ(machine->BiosMode(), 0x13);
  EXPECT_EQ(machine.Bios(0x0F00).al(), 0x93);
  // The same mode without the flag clears the memory. This shows that the 42h survived above
  // because of bit 7 and not because the mode was already set.
  machine.Bios(0x0013);
  EXPECT_EQ(ReadFar(0xA000, 7), 0x00);
}

TEST(ModeSet, ModesTheBoardLacksLeaveEverythingAsItWas) {
  struct Case {
    const char* adapter;
    uint8_t mode;
  };
  for (Case c : {Case{"ega", 0x12}, Case{"ega", 0x13}, Case{"cga", 0x0D}, Case{"cga", 0x13}, Case{"mda", 0x03},
                 Case{"mcga", 0x12}, Case{"vga", 0x6A}}) {
    testsupport::TestPc machine(c.adapter);
    const uint8_t before = machine->BiosMode();
    // The mode number alone would not reveal a set that ended in the same mode again; the change
    // counter does.
    const uint64_t modes = machine->ModeChanges();
    machine.Bios(c.mode);
    EXPECT_EQ(machine->BiosMode(), before) << c.adapter << " " << std::hex << int(c.mode);
    EXPECT_EQ(machine->ModeChanges(), modes);
  }
}

TEST(AdapterClass, EachBoardAnswersTheClassCallsAsItsBiosDoes) {
  struct Case {
    const char* adapter;
    // Because 0 stands for the power-on mode, this table cannot ask for mode 00h itself.
    uint8_t mode;  // set first; 0: the power-on mode
    uint16_t ax1A, bx1A;
    uint16_t bx12, cx12;  // BH 1 in a monochrome mode
  };
  const Case cases[] = {
      {"vga", 0, 0x1A1A, 0x0008, 0x0003, 0x0009},    {"vga", 0x07, 0x1A1A, 0x0008, 0x0103, 0x0009},
      {"vga", 0x0F, 0x1A1A, 0x0008, 0x0103, 0x0009}, {"mcga", 0, 0x1A1A, 0x000C, 0x0010, 0x0000},
      {"ega", 0, 0x1A00, 0x0000, 0x0003, 0x0009},    {"cga", 0, 0x1A00, 0x0000, 0x0010, 0x0000},
      {"mda", 0, 0x1A00, 0x0000, 0x0010, 0x0000},
  };
  for (const Case& c : cases) {
    testsupport::TestPc machine(c.adapter);
    if (c.mode) machine.Bios(c.mode);
    const std::string what = std::string(c.adapter) + " mode " + std::to_string(c.mode);
    // A BIOS that knows this call returns 1Ah in AL and the display code in BL. The EGA, CGA and
    // MDA rows expect AX still at 1A00h and BX at 0.
    const platform::Regs dcc = machine.Bios(0x1A00);
    EXPECT_EQ(dcc.ax, c.ax1A) << what;
    EXPECT_EQ(dcc.bx, c.bx1A) << what;
    // BL=10h is the subfunction and is also what comes back when nobody answers, hence BX=0010h
    // and CX=0 for the MCGA, CGA and MDA rows.
    const platform::Regs ega = machine.Bios(0x1200, 0x0010);
    EXPECT_EQ(ega.bx, c.bx12) << what;
    EXPECT_EQ(ega.cx, c.cx12) << what;
  }
}

TEST(Bios, FunctionsItLacksLeaveTheRegistersUnchanged) {
  testsupport::TestPc machine;
  // Each call belongs to some extension this plain board does not have. Programs detect such
  // extensions by a changed register, so even AX must come back as it went in.
  for (uint16_t ax : {0x4F00, 0x7000, 0xBF03, 0x6F00, 0x5F00}) {
    const platform::Regs r = machine.Bios(ax, 0x0000, 0x0000);
    EXPECT_EQ(r.ax, ax);
    EXPECT_EQ(r.bx, 0);
    EXPECT_EQ(r.cx, 0);
  }
}

TEST(Cursor, ShapeAndPositionRoundTripAndMoveTheHardwareCursor) {
  testsupport::TestPc machine;
  machine.Bios(0x0200, 0x0000, 0, 0x0C28);  // row 12, column 40
  const platform::Regs r = machine.Bios(0x0300);
  EXPECT_EQ(r.dx, 0x0C28);
  EXPECT_EQ(r.cx, 0x0607);
  pc::Adapter& a = machine->GetAdapter();
  // CR0E and CR0F hold the high and low byte of the cursor address, counted in characters and not
  // bytes: row 12, column 40 is 1000.
  EXPECT_EQ(a.Cr(0x0E) << 8 | a.Cr(0x0F), 12 * 80 + 40);
  // BH=1 names page 1. Each page has its own stored position, but only that of the displayed page
  // reaches the CRTC.
  machine.Bios(0x0200, 0x0100, 0, 0x0101);  // another page: hardware cursor stays
  EXPECT_EQ(a.Cr(0x0E) << 8 | a.Cr(0x0F), 12 * 80 + 40);
  EXPECT_EQ(machine.Bios(0x0300, 0x0100).dx, 0x0101);
  machine.Bios(0x0100, 0, 0x2000);
  EXPECT_FALSE(machine->Text().cursorVisible);
  machine.Bios(0x0100, 0, 0x0007);
  EXPECT_EQ(a.Cr(0x0A), 0x00);
  EXPECT_EQ(a.Cr(0x0B), 0x0E);
  EXPECT_TRUE(machine->Text().cursorVisible);
}

// AH=01h on EGA and later: a shape of lines 0-7 moves to the taller cell,
// its start line too from line 3 on; other shapes are taken as they are.
TEST(Cursor, EightLineShapesAreMovedToTallerCells) {
  struct Case {
    const char* adapter;
    uint16_t shape;      // CH start, CL end
    uint8_t start, end;  // CR0A, CR0B
  };
  const Case cases[] = {
      {"vga", 0x0007, 0x00, 0x0E}, {"vga", 0x0207, 0x02, 0x0E}, {"vga", 0x0307, 0x0A, 0x0E},
      {"vga", 0x0607, 0x0D, 0x0E}, {"vga", 0x050A, 0x05, 0x0A}, {"ega", 0x0307, 0x08, 0x0C},
      {"ega", 0x0207, 0x02, 0x0C}, {"cga", 0x0307, 0x03, 0x07},
  };
  for (const Case& c : cases) {
    testsupport::TestPc machine(c.adapter);
    machine.Bios(0x0100, 0, c.shape);
    pc::Adapter& a = machine->GetAdapter();
    EXPECT_EQ(a.Cr(0x0A), c.start) << c.adapter << " " << std::hex << c.shape;
    EXPECT_EQ(a.Cr(0x0B), c.end) << c.adapter << " " << std::hex << c.shape;
  }
}

TEST(WritePixel, CgaModesReplaceOrXorTheirBitFields) {
  for (const char* adapter : {"cga", "vga"}) {
    testsupport::TestPc machine(adapter);
    machine.Bios(0x0005);
    machine.Bios(0x0C02, 0, 5, 3);  // row 3: odd bank, byte 80 + 1, bits 5-4
    EXPECT_EQ(ReadFar(0xB800, 0x2000 + 80 + 1), 0x20) << adapter;
    // Bit 7 of AL asks for XOR: 2 ^ 3 = 1, which in bits 5-4 is 10h.
    machine.Bios(0x0C83, 0, 5, 3);  // XOR 3
    EXPECT_EQ(ReadFar(0xB800, 0x2000 + 80 + 1), 0x10) << adapter;
    // Pixel 4 is the left neighbour in the same byte, bits 7-6. Colour 3 adds C0h and must keep
    // the 10h already there, giving D0h.
    machine.Bios(0x0C03, 0, 4, 3);
    EXPECT_EQ(ReadFar(0xB800, 0x2000 + 80 + 1), 0xD0) << adapter;
    machine.Bios(0x0006);
    // Mode 06h has one bit per pixel. Row 2 is the second row of the even bank, so x=9 is bit 6 of
    // byte 81 and x=15 is bit 0; together they make 41h.
    machine.Bios(0x0C01, 0, 9, 2);
    machine.Bios(0x0C81, 0, 15, 2);
    EXPECT_EQ(ReadFar(0xB800, 80 + 1), 0x41) << adapter;
  }
}

TEST(WritePixel, PlanarModesSetOrXorAllFourPlanesAndRestoreTheController) {
  testsupport::TestPc machine;
  machine.Bios(0x0012);
  // GR03=18h selects the XOR function and GR05=02h write mode 2. The pixel service has to give
  // correct results despite both.
  platform::Out16(0x3CE, 0x1803);
  platform::Out16(0x3CE, 0x0205);  // as a planar row writer leaves the controller
  // x = 1933 lies beyond the 640-pixel row on purpose: the address is simply x / 8 = 241 with mask
  // 80h >> 5 = 04h, the bit checked in each plane below.
  machine.Bios(0x0C0B, 0, 8 * 241 + 5, 0);
  machine.Bios(0x0C86, 0, 8 * 241 + 5, 0);  // 1011b XOR 0110b = 1101b
  EXPECT_EQ(Plane(*machine, 0, 241), 0x04);
  EXPECT_EQ(Plane(*machine, 1, 241), 0x00);
  EXPECT_EQ(Plane(*machine, 2, 241), 0x04);
  EXPECT_EQ(Plane(*machine, 3, 241), 0x04);
  // Without bit 7 the colour replaces the pixel, so planes whose colour bit is 0 must be cleared:
  // plane 3 loses the bit that the XOR left there.
  machine.Bios(0x0C01, 0, 8 * 241 + 5, 0);
  EXPECT_EQ(Plane(*machine, 3, 241), 0x00);
  EXPECT_EQ(Plane(*machine, 0, 241), 0x04);
  const pc::Adapter& a = machine->GetAdapter();
  EXPECT_EQ(a.Gr(0x01), 0x00);
  EXPECT_EQ(a.Gr(0x03), 0x00);
  EXPECT_EQ(a.Gr(0x08), 0xFF);
  EXPECT_EQ(a.Gr(0x05), 0x02) << "the write mode survives";
  EXPECT_EQ(a.Gr(0x00), 0x01) << "set/reset holds the last colour";
  // Back to write mode 0, where set/reset applies. Drawing colour 5 then leaves 05h in GR00, and
  // GR01=0Fh enables it for all planes, so the CPU's 00h is ignored and planes 0 and 2 fill with
  // FFh.
  platform::Out16(0x3CE, 0x0005);
  machine.Bios(0x0C05, 0, 0, 1);
  platform::Out16(0x3CE, 0x0F01);
  WriteFar(0xA000, 240, 0x00);  // a program's write takes the colour from set/reset
  for (int p = 0; p < 4; ++p) EXPECT_EQ(Plane(*machine, p, 240), p % 2 ? 0x00 : 0xFF) << "plane " << p;
  machine.Bios(0x000D);
  // The last pixel of a 320x200 planar mode: byte 199 * 40 + 39, lowest bit.
  machine.Bios(0x0C0F, 0, 319, 199);
  EXPECT_EQ(Plane(*machine, 2, 199 * 40 + 39), 0x01);
}

TEST(WritePixel, Mode13hStoresTheWholeByte) {
  testsupport::TestPc machine;
  machine.Bios(0x0013);
  // The last pixel of the mode, 199 * 320 + 319 = 63999. The second call must replace F5h
  // outright; an XOR would leave 70h or F0h.
  machine.Bios(0x0CF5, 0, 319, 199);
  machine.Bios(0x0C85, 0, 319, 199);  // bit 7 is colour, not XOR
  EXPECT_EQ(machine->VideoMemory()[63999], 0x85);
}

TEST(ReadPixel, GivesBackWhatWasDrawnInEveryGraphicsLayout) {
  struct Case {
    const char* adapter;
    // Whole AX and BX, because the VBE and Everex rows set their modes through calls other than
    // AH=00h, with the mode number in BX.
    uint16_t modeAx, modeBx;  // the mode call
    uint8_t page;
    uint16_t x, y;
    uint8_t first, second;  // two write-pixel colours, the second often an XOR
    // In planar and CGA modes a second colour with bit 7 is XORed: 0Fh then 85h gives 0Fh ^ 05h =
    // 0Ah. In 256-colour modes it is a plain colour, so C4h reads back as C4h.
    uint8_t expected;
  };
  const Case cases[] = {
      {"vga", 0x0012, 0, 0, 9, 2, 0x0F, 0x85, 0x0A},
      {"vga", 0x0012, 0, 0, 639, 479, 0x06, 0x03, 0x03},
      {"vga", 0x000D, 0, 1, 100, 150, 0x0C, 0x81, 0x0D},
      {"vga", 0x0010, 0, 1, 638, 349, 0x09, 0x8F, 0x06},
      {"ega", 0x0010, 0, 0, 17, 300, 0x07, 0x8E, 0x09},
      {"vga", 0x0004, 0, 0, 5, 3, 0x02, 0x83, 0x01},
      {"cga", 0x0005, 0, 0, 318, 199, 0x01, 0x02, 0x02},
      {"vga", 0x0006, 0, 0, 9, 2, 0x00, 0x81, 0x01},
      {"cga", 0x0006, 0, 0, 639, 197, 0x00, 0x01, 0x01},
      {"mcga", 0x0013, 0, 0, 319, 199, 0x12, 0xF0, 0xF0},
      {"vga", 0x0013, 0, 0, 7, 1, 0x85, 0x86, 0x86},
      {"tseng4000", 0x0038, 0, 0, 1023, 767, 0x11, 0xC4, 0xC4},
      {"tseng4000", 0x0037, 0, 0, 1023, 767, 0x0E, 0x8B, 0x05},
      {"vbe", 0x4F02, 0x0105, 0, 1000, 700, 0x01, 0x77, 0x77},
      {"vbe", 0x4F02, 0x0104, 0, 1001, 701, 0x08, 0x84, 0x0C},
      {"everex", 0x0070, 0x0031, 0, 799, 599, 0x5A, 0xA5, 0xA5},
  };
  for (const Case& c : cases) {
    testsupport::TestPc machine(c.adapter);
    machine.Bios(c.modeAx, c.modeBx);
    machine.Bios(uint16_t(0x0C00 | c.first), uint16_t(c.page << 8), c.x, c.y);
    machine.Bios(uint16_t(0x0C00 | c.second), uint16_t(c.page << 8), c.x, c.y);
    const platform::Regs r = machine.Bios(0x0D00, uint16_t(c.page << 8), c.x, c.y);
    EXPECT_EQ(r.al(), c.expected) << c.adapter << " " << std::hex << c.modeAx << "/" << c.modeBx;
    // The neighbour catches a wrong bit mask or a write of the whole byte. Every x in the table is
    // above 0, so x - 1 cannot wrap.
    EXPECT_EQ(machine.Bios(0x0D00, uint16_t(c.page << 8), uint16_t(c.x - 1), c.y).al(), 0)
        << "the pixel to the left stays clear: " << c.adapter << " " << std::hex << c.modeAx << "/" << c.modeBx;
  }
}

TEST(ReadPixel, PlanarModesReadEachPlaneAndGiveTheReadRegistersBack) {
  testsupport::TestPc machine;
  machine.Bios(0x0012);
  const uint32_t offset = 2 * 80 + 1;  // (9, 2): bit 6 of byte 1 on row 2
  // The bits are put straight into planes 1 and 3, so the read is tested without relying on
  // write-pixel: 1010b is colour 0Ah.
  machine->VideoMemory()[offset * 4 + 1] = 0x40;
  machine->VideoMemory()[offset * 4 + 3] = 0x40;
  // GR04 selects plane 2 and GR05 turns on colour compare. The service needs its own settings to
  // collect four planes, and both registers must hold the program's values again afterwards.
  platform::Out16(0x3CE, 0x0204);
  platform::Out16(0x3CE, 0x0805);  // read mode 1, as a program may leave it
  EXPECT_EQ(machine.Bios(0x0D00, 0, 9, 2).al(), 0x0A);
  EXPECT_EQ(machine.Bios(0x0D00, 0, 8, 2).al(), 0x00);
  const pc::Adapter& a = machine->GetAdapter();
  EXPECT_EQ(a.Gr(0x04), 0x02);
  EXPECT_EQ(a.Gr(0x05), 0x08);
}

TEST(Teletype, TextModeWritesAdvancesWrapsAndScrolls) {
  testsupport::TestPc machine;
  WriteFar(0xB800, 24 * 160 + 1, 0x1F);  // the attribute the scroll fills with
  machine.Bios(0x0200, 0, 0, 0x174F);    // row 23, last column
  WriteFar(0xB800, 320, 'Q');
  // The cast to uint8_t keeps a negative char from sign-extending into AH and turning the call
  // into another function.
  for (char c : std::string("AB\bC\rD\n\nE")) machine.Bios(uint16_t(0x0E00 | uint8_t(c)));
  // A at 23,79; B wraps to 24,0; BS; C over B; CR; D at 24,0; two LFs scroll twice.
  const pc::TextScreen t = machine->Text();
  // Looks into the snapshot taken after the last character. The two scrolls have moved A from row
  // 23 to 21 and D from row 24 to 22.
  auto at = [&](int row, int col) { return t.cells[row * 80 + col]; };
  EXPECT_EQ(at(21, 79).character, 'A');
  EXPECT_EQ(at(22, 0).character, 'D');
  EXPECT_EQ(at(24, 1).character, 'E');
  EXPECT_EQ(at(0, 0).character, 'Q') << "row 2 moved up to row 0";
  EXPECT_EQ(at(24, 0).character, ' ');
  EXPECT_EQ(t.cursorRow, 24);
  EXPECT_EQ(t.cursorColumn, 2);
  EXPECT_EQ(machine.Bios(0x0300).dx, 0x1802);
}

TEST(Teletype, BellSoundsAToneAndMovesNothing) {
  testsupport::TestPc machine;
  machine.Bios(0x0E07);
  // ASSERT rather than EXPECT: with no tone recorded, the next line would index an empty list.
  ASSERT_EQ(machine->Tones().size(), 1u);
  EXPECT_GT(machine->Tones()[0].lengthMs, 0u);
  EXPECT_EQ(machine.Bios(0x0300).dx, 0x0000);
  EXPECT_EQ(machine->Text().cells[0].character, ' ');
}

TEST(Teletype, GraphicsModesDrawTheRomGlyphInTheForegroundColour) {
  struct Case {
    uint8_t mode;
    // Both the cell height and the bytes per glyph in the font table, so the glyph starts at 'G' *
    // height.
    int height;
    const uint8_t* font;
    uint8_t colour;
    // What the colour looks like on screen. In mode 06h only its lowest bit counts, so 05h draws
    // the same white as 01h would.
    uint32_t rgb;
  };
  const Case cases[] = {{0x12, 16, pc::Font8x16.data(), 0x0E, 0xFFFF55},
                        {0x10, 14, pc::Font8x14.data(), 0x04, 0xAA0000},
                        {0x13, 8, pc::Font8x8.data(), 0x28, 0xFF0000},
                        {0x04, 8, pc::Font8x8.data(), 0x03, 0xFFFFFF},
                        {0x06, 8, pc::Font8x8.data(), 0x05, 0xFFFFFF}};
  for (const Case& c : cases) {
    testsupport::TestPc machine;
    machine.Bios(c.mode);
    machine.Bios(0x0200, 0, 0, 0x0102);  // row 1, column 2
    machine.Bios(0x0E00 | 'G', c.colour);
    const pc::Frame f = machine->ScanOut();
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < 8; ++x) {
        // Bit 7 of a glyph byte is the leftmost pixel. Row 1, column 2 puts the cell at y = height
        // and x = 16, and clear bits must show as black.
        const bool set = c.font['G' * c.height + y] & (0x80 >> x);
        EXPECT_EQ(f.pixels[size_t(c.height + y) * f.width + 16 + x], set ? c.rgb : 0u)
            << std::hex << int(c.mode) << " " << x << "," << y;
      }
    EXPECT_EQ(machine.Bios(0x0300).dx, 0x0103);
  }
}

TEST(Teletype, GraphicsXorDrawAndScrollMovePixelRows) {
  testsupport::TestPc machine;
  machine.Bios(0x0012);
  machine.Bios(0x0200, 0, 0, 0x1D00);  // last row
  machine.Bios(0x0E00 | 0xDB, 0x0F);
  // Backspace only moves the cursor and leaves the block standing; the XOR that follows needs its
  // 1111b to arrive at 1100b.
  machine.Bios(0x0E00 | 0x08);
  machine.Bios(0x0E00 | 0xDB, 0x83);  // XOR: 1111b ^ 0011b = 1100b
  pc::Frame f = machine->ScanOut();
  EXPECT_EQ(f.pixels[size_t(29 * 16 + 5) * 640 + 3], 0xFF5555u);
  // A line feed on the last row scrolls. The block moves from row 29 to 28, and the freed row must
  // be blank.
  machine.Bios(0x0E0A);
  f = machine->ScanOut();
  EXPECT_EQ(f.pixels[size_t(28 * 16 + 5) * 640 + 3], 0xFF5555u) << "scrolled up one character row";
  EXPECT_EQ(f.pixels[size_t(29 * 16 + 5) * 640 + 3], 0x000000u);
}

TEST(Palette, SetAllPaletteRegistersTakesSixteenAndOverscan) {
  testsupport::TestPc machine;
  machine.Bios(0x0012);
  uint8_t block[17];
  // Sixteen palette values and then the overscan, all different, so that a shifted or swapped
  // register would show.
  for (int i = 0; i < 17; ++i) block[i] = uint8_t(0x3F - i);
  platform::Regs r;
  r.ax = 0x1002;
  r.esBuffer = block;
  platform::Int10(r);
  const pc::Adapter& a = machine->GetAdapter();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a.Ar(uint8_t(i)), 0x3F - i);
  EXPECT_EQ(a.Ar(0x11), 0x3F - 16);
  EXPECT_EQ(a.Dac(0x3F)[0], 0x3F) << "the DAC keeps its table";
  // Opens plane 0 alone, so the byte written next gives colour 1 and not 0Fh.
  platform::Out16(0x3C4, 0x0102);
  WriteFar(0xA000, 0, 0x80);  // pixel 0 = colour 1 (plane 0) -> AR01 = 3Eh -> DAC 3Eh
  const uint8_t* d = a.Dac(0x3E);
  // Six-bit guns widen to eight bits by repeating their top two bits at the bottom: 3Fh becomes
  // FFh and 15h becomes 55h.
  EXPECT_EQ(machine->ScanOut().pixels[0], uint32_t(((d[0] << 2) | (d[0] >> 4)) << 16 |
                                                   ((d[1] << 2) | (d[1] >> 4)) << 8 | ((d[2] << 2) | (d[2] >> 4))));
}

TEST(Palette, SetDacBlockChangesOnlyTheGivenEntries) {
  testsupport::TestPc machine;
  machine.Bios(0x0013);
  const uint8_t rgb[6] = {0x3F, 0x00, 0x10, 0x01, 0x02, 0xFF};
  platform::Regs r;
  r.ax = 0x1012;
  // BX is the first entry and CX the number of entries, so 41h and 42h change. Entries 40h and 43h
  // are checked below for the values of the mode's own table.
  r.bx = 0x0041;
  r.cx = 2;
  r.esBuffer = const_cast<uint8_t*>(rgb);
  platform::Int10(r);
  const pc::Adapter& a = machine->GetAdapter();
  EXPECT_EQ(a.Dac(0x41)[2], 0x10);
  EXPECT_EQ(a.Dac(0x42)[2], 0x3F) << "six bits per gun";
  EXPECT_EQ(a.Dac(0x40)[0], 0x3F);
  EXPECT_EQ(a.Dac(0x40)[1], 0x1F);
  EXPECT_EQ(a.Dac(0x43)[1], 0x37);
}

TEST(Palette, ReadServicesGiveBackWhatTheSetServicesStored) {
  testsupport::TestPc machine;
  machine.Bios(0x0012);
  machine.Bios(0x1000, 0x2A05);
  EXPECT_EQ(machine.Bios(0x1007, 0x0005).bh(), 0x2A);
  EXPECT_EQ(machine.Bios(0x1007, 0x0006).bh(), 0x14) << "the mode's own value";
  uint8_t set[17], got[17] = {};
  // The values run from 1 to 31h. They fit the six bits of a palette register and differ from the
  // zeros in got, so a missing answer cannot pass.
  for (int i = 0; i < 17; ++i) set[i] = uint8_t(i * 3 + 1);
  machine.Bios(0x1002, 0, 0, 0, set);
  EXPECT_EQ(machine.Bios(0x1008, 0xFF00).bh(), set[16]) << "overscan";
  machine.Bios(0x1009, 0, 0, 0, got);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 17), std::vector<uint8_t>(set, set + 17));
  // The guns travel as DH red, CH green and CL blue, in the write and in the read alike.
  machine.Bios(0x1010, 0x00C8, 0x0A0B, 0x0C00);
  const platform::Regs dac = machine.Bios(0x1015, 0x00C8);
  EXPECT_EQ(dac.dh(), 0x0C);
  EXPECT_EQ(dac.ch(), 0x0A);
  EXPECT_EQ(dac.cl(), 0x0B);
  const uint8_t rgb[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Two entries from FEh use only the first six bytes, ending exactly at the last DAC entry.
  machine.Bios(0x1012, 0x00FE, 2, 0, const_cast<uint8_t*>(rgb));
  uint8_t block[9];
  // EEh does not fit in six bits, so a byte the service failed to fill cannot be taken for a gun.
  std::fill(std::begin(block), std::end(block), uint8_t(0xEE));
  machine.Bios(0x1017, 0x00FD, 3, 0, block);
  // Entry FDh lies just below the written block, so its present value is still the expected one
  // for the first triple.
  const uint8_t* before = machine->GetAdapter().Dac(0xFD);
  EXPECT_EQ(std::vector<uint8_t>(block, block + 9),
            (std::vector<uint8_t>{before[0], before[1], before[2], 1, 2, 3, 4, 5, 6}));
}

TEST(Palette, ReadServicesAnswerOnlyWhereTheRegistersReadBack) {
  struct Case {
    const char* adapter;
    // Whether AX=1015h answers. The MCGA row has a readable DAC although its palette registers do
    // not read back.
    bool dac;
  };
  for (Case c : {Case{"ega", false}, Case{"mcga", true}, Case{"cga", false}}) {
    testsupport::TestPc machine(c.adapter);
    // EEh goes in as a marker in BH, in the buffer and in CX; finding it unchanged means that the
    // call was not answered.
    EXPECT_EQ(machine.Bios(0x1007, 0xEE01).bh(), 0xEE) << c.adapter;
    uint8_t all[17];
    std::fill(std::begin(all), std::end(all), uint8_t(0xEE));
    machine.Bios(0x1009, 0, 0, 0, all);
    EXPECT_EQ(all[1], 0xEE) << c.adapter;
    const platform::Regs r = machine.Bios(0x1015, 0x0007, 0xEEEE, 0xEE00);
    EXPECT_EQ(r.cx != 0xEEEE, c.dac) << c.adapter;
  }
}

TEST(Palette, EgaShowsPaletteValuesDirectlyOrTheCgaWayIn200Lines) {
  struct Case {
    uint8_t mode;
    uint8_t value;
    uint32_t rgb;
  };
  // 14h: brown as rgbRGB in 350 lines, light red the CGA way; 08h dark blue / black; 07h grey in both.
  for (Case c :
       {Case{0x10, 0x14, 0xAA5500}, Case{0x0D, 0x14, 0xFF5555}, Case{0x10, 0x08, 0x000055}, Case{0x0D, 0x08, 0x000000},
        Case{0x10, 0x3F, 0xFFFFFF}, Case{0x0D, 0x07, 0xAAAAAA}, Case{0x10, 0x2A, 0x55AA55}}) {
    testsupport::TestPc machine("ega");
    machine.Bios(c.mode);
    // BL=01h names the register and BH carries the value, so pixel 0, drawn next in colour 1,
    // shows exactly the value under test.
    machine.Bios(0x1000, uint16_t(c.value << 8 | 0x01));
    machine.Bios(0x0C01, 0, 0, 0);
    EXPECT_EQ(machine->ScanOut().pixels[0], c.rgb) << std::hex << int(c.mode) << " " << int(c.value);
  }
}

TEST(Palette, VgaColourSelectAndPlaneEnableShapeTheDacIndex) {
  testsupport::TestPc machine;
  machine.Bios(0x0012);
  pc::Adapter& a = machine->GetAdapter();
  machine.Bios(0x0C05, 0, 0, 0);
  // The registers are set directly so that each DAC entry has its own colour and the shown pixel
  // tells which index was formed. Colour 5 goes through AR05 to entry 25h, and guns 1, 2, 3 show
  // as 04080Ch.
  a.SetAr(0x05, 0x25);
  a.SetDac(0x25, 1, 2, 3);
  a.SetDac(0xB5, 4, 5, 6);
  a.SetDac(0x01, 7, 8, 9);
  // Scans out anew on each call, since register changes appear only in a frame made after them.
  auto shown = [&] { return machine->ScanOut().pixels[0]; };
  EXPECT_EQ(shown(), 0x04080Cu);
  a.SetAr(0x14, 0x0B);  // bits 2-3 -> DAC bits 6-7; with AR10 bit 7, bits 0-1 -> DAC bits 4-5
  // 0Bh is 1011b: 10b becomes bits 7-6 and 11b replaces bits 5-4 of AR05's 25h. With the low
  // nibble 5 that is entry B5h.
  a.SetAr(0x10, 0x81);
  EXPECT_EQ(shown(), 0x101418u);
  // Colour select is switched off again first, so that the next result depends on the plane enable
  // alone.
  a.SetAr(0x10, 0x01);
  a.SetAr(0x14, 0x00);
  a.SetAr(0x12, 0x01);  // plane 0 only: colour 5 becomes 1
  a.SetAr(0x01, 0x01);
  EXPECT_EQ(shown(), 0x1C2024u);
}

}  // namespace
