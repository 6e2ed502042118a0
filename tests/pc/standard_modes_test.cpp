// The standard modes of every adapter class as that class's own BIOS leaves
// them: registers and BIOS data area, one row per mode and value.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "machine/pc/adapters/adapter.h"
#include "platform/farmem.h"
#include "support/test_pc.h"

namespace {

using platform::ReadFar;

// Names the register file a row checks. Misc, ModeControl and ColourSelect are single registers,
// so a row for one of them carries index 0 and Read ignores it.
enum class Reg { Misc, Sr, Gr, Cr, Ar, ModeControl, ColourSelect };

// One expected register value after a mode set. Horizontal counts follow the chip: CR01 is columns
// less one on EGA and VGA (27h for 40 columns), while the 6845 of a CGA holds the count itself
// (28h).
struct RegisterRow {
  const char* adapter;
  uint8_t mode;
  Reg file;
  uint8_t index;
  uint8_t value;
};

// Turns a row's file and index into the matching adapter getter, so one loop can check all kinds
// of register. A new Reg value needs a case here as well.
uint8_t Read(const pc::Adapter& a, Reg file, uint8_t index) {
  switch (file) {
    case Reg::Misc: return a.Misc();
    case Reg::Sr: return a.Sr(index);
    case Reg::Gr: return a.Gr(index);
    case Reg::Cr: return a.Cr(index);
    case Reg::Ar: return a.Ar(index);
    case Reg::ModeControl: return a.CgaMode();
    case Reg::ColourSelect: return a.CgaColor();
  }
  // Reached only when file holds none of the listed enumerators; the cases above all return.
  return 0;
}

// IBM BIOS parameter tables: the VGA's 400-line set, the EGA's with an
// enhanced colour display, the PC BIOS's 6845 sets for CGA and MDA.
const RegisterRow kRegisters[] = {
    {"vga", 0x00, Reg::Sr, 0x01, 0x08},       {"vga", 0x00, Reg::Cr, 0x01, 0x27},
    {"vga", 0x00, Reg::Cr, 0x13, 0x14},       {"vga", 0x01, Reg::Misc, 0, 0x67},
    {"vga", 0x01, Reg::Cr, 0x09, 0x4F},       {"vga", 0x02, Reg::Sr, 0x01, 0x00},
    {"vga", 0x02, Reg::Cr, 0x01, 0x4F},       {"vga", 0x03, Reg::Cr, 0x12, 0x8F},
    {"vga", 0x04, Reg::Cr, 0x09, 0xC1},       {"vga", 0x04, Reg::Cr, 0x17, 0xA2},
    {"vga", 0x06, Reg::Cr, 0x17, 0xC2},       {"vga", 0x06, Reg::Sr, 0x04, 0x06},
    {"vga", 0x07, Reg::Misc, 0, 0x66},        {"vga", 0x07, Reg::Gr, 0x06, 0x0A},
    {"vga", 0x07, Reg::Cr, 0x14, 0x0F},       {"vga", 0x07, Reg::Ar, 0x10, 0x0E},
    {"vga", 0x07, Reg::Cr, 0x0A, 0x0D},       {"vga", 0x07, Reg::Cr, 0x0B, 0x0E},
    {"vga", 0x07, Reg::Ar, 0x01, 0x08},       {"vga", 0x0D, Reg::Cr, 0x09, 0xC0},
    {"vga", 0x0D, Reg::Sr, 0x01, 0x09},       {"vga", 0x0E, Reg::Cr, 0x13, 0x28},
    {"vga", 0x0E, Reg::Sr, 0x01, 0x01},       {"vga", 0x0E, Reg::Cr, 0x09, 0xC0},
    {"vga", 0x0F, Reg::Misc, 0, 0xA2},        {"vga", 0x0F, Reg::Gr, 0x07, 0x05},
    {"vga", 0x0F, Reg::Ar, 0x12, 0x05},       {"vga", 0x0F, Reg::Cr, 0x12, 0x5D},
    {"vga", 0x10, Reg::Misc, 0, 0xA3},        {"vga", 0x11, Reg::Cr, 0x17, 0xC3},
    {"vga", 0x11, Reg::Gr, 0x07, 0x01},       {"vga", 0x11, Reg::Ar, 0x01, 0x3F},
    {"vga", 0x12, Reg::Cr, 0x07, 0x3E},       {"vga", 0x12, Reg::Cr, 0x12, 0xDF},
    {"vga", 0x13, Reg::Cr, 0x09, 0x41},       {"vga", 0x13, Reg::Cr, 0x14, 0x40},
    {"vga", 0x13, Reg::Sr, 0x04, 0x0E},       {"ega", 0x00, Reg::Sr, 0x01, 0x0B},
    {"ega", 0x00, Reg::Cr, 0x01, 0x27},       {"ega", 0x01, Reg::Misc, 0, 0xA7},
    {"ega", 0x02, Reg::Cr, 0x00, 0x5B},       {"ega", 0x03, Reg::Cr, 0x09, 0x0D},
    {"ega", 0x03, Reg::Cr, 0x12, 0x5D},       {"ega", 0x03, Reg::Sr, 0x01, 0x01},
    {"ega", 0x03, Reg::Ar, 0x10, 0x08},       {"ega", 0x03, Reg::Cr, 0x0A, 0x0B},
    {"ega", 0x04, Reg::Cr, 0x09, 0x01},       {"ega", 0x04, Reg::Cr, 0x12, 0xC7},
    {"ega", 0x05, Reg::Misc, 0, 0x23},        {"ega", 0x06, Reg::Cr, 0x00, 0x70},
    {"ega", 0x06, Reg::Cr, 0x17, 0xC2},       {"ega", 0x0D, Reg::Cr, 0x09, 0x00},
    {"ega", 0x0D, Reg::Sr, 0x01, 0x0B},       {"ega", 0x0E, Reg::Cr, 0x13, 0x28},
    {"ega", 0x0E, Reg::Cr, 0x12, 0xC7},       {"ega", 0x10, Reg::Cr, 0x12, 0x5D},
    {"ega", 0x10, Reg::Cr, 0x09, 0x00},       {"ega", 0x10, Reg::Misc, 0, 0xA7},
    {"cga", 0x00, Reg::Cr, 0x01, 0x28},       {"cga", 0x00, Reg::ModeControl, 0, 0x2C},
    {"cga", 0x01, Reg::ModeControl, 0, 0x28}, {"cga", 0x02, Reg::Cr, 0x00, 0x71},
    {"cga", 0x02, Reg::ModeControl, 0, 0x2D}, {"cga", 0x03, Reg::Cr, 0x09, 0x07},
    {"cga", 0x04, Reg::Cr, 0x04, 0x7F},       {"cga", 0x04, Reg::ModeControl, 0, 0x2A},
    {"cga", 0x05, Reg::ModeControl, 0, 0x2E}, {"cga", 0x06, Reg::Cr, 0x00, 0x38},
    {"cga", 0x06, Reg::Cr, 0x01, 0x28},       {"cga", 0x06, Reg::Cr, 0x02, 0x2D},
    {"cga", 0x06, Reg::Cr, 0x06, 0x64},       {"cga", 0x06, Reg::Cr, 0x09, 0x01},
    {"cga", 0x06, Reg::ModeControl, 0, 0x1E}, {"cga", 0x06, Reg::ColourSelect, 0, 0x3F},
    {"mda", 0x07, Reg::Cr, 0x00, 0x61},       {"mda", 0x07, Reg::Cr, 0x09, 0x0D},
    {"mda", 0x07, Reg::ModeControl, 0, 0x29}, {"mcga", 0x00, Reg::ModeControl, 0, 0x2C},
    {"mcga", 0x06, Reg::Cr, 0x04, 0x7F},      {"mcga", 0x11, Reg::ColourSelect, 0, 0x3F},
};

// Builds a new machine for each row, so a register left over from one mode can't satisfy a row for
// another. Example: VGA mode 03h shows 400 lines, its last line is 399 = 18Fh, and CR12 keeps the
// low byte, 8Fh.
TEST(StandardModes, EachClassLoadsItsOwnBiosRegisterSet) {
  for (const RegisterRow& r : kRegisters) {
    testsupport::TestPc machine(r.adapter);
    // The mode number is a byte, so AH is 0, which is the BIOS set-mode function.
    machine.Bios(r.mode);
    // Checked before the register, so a refused mode shows up as such and not just as a wrong
    // value. The int casts keep the byte-sized fields from printing as characters.
    EXPECT_EQ(machine->BiosMode(), r.mode) << r.adapter << " has mode " << std::hex << int(r.mode);
    EXPECT_EQ(Read(machine->GetAdapter(), r.file, r.index), r.value)
        << r.adapter << " mode " << std::hex << int(r.mode) << " register " << int(r.file) << ":" << int(r.index);
  }
}

// Expected BIOS data area values for one mode. They are what the BIOS stores and need not match
// the size of the picture: mode 13h has a page size of 2000h although its 320 by 200 pixels take
// 64000 bytes.
struct DataAreaRow {
  const char* adapter;
  uint8_t mode;
  // Character columns, also in graphics modes: mode 13h has 320 / 8 = 40.
  uint8_t columns;
  // Page length in bytes. In text modes it is rounded up: 80 * 25 * 2 = 4000 bytes becomes 1000h.
  uint16_t pageSize;
  // Rows times height gives the scan lines: 29 and 16 mean (29 + 1) * 16 = 480.
  uint8_t rowsLess1, charHeight;  // 0084h and 0085h, zero where the BIOS keeps neither
  // 3B4h in the monochrome modes 07h and 0Fh, 3D4h in the colour modes.
  uint16_t crtcPort;
};

const DataAreaRow kDataArea[] = {
    {"cga", 0x00, 40, 0x0800, 0, 0, 0x3D4},    {"cga", 0x02, 80, 0x1000, 0, 0, 0x3D4},
    {"cga", 0x06, 80, 0x4000, 0, 0, 0x3D4},    {"mda", 0x07, 80, 0x1000, 0, 0, 0x3B4},
    {"ega", 0x01, 40, 0x0800, 24, 14, 0x3D4},  {"ega", 0x03, 80, 0x1000, 24, 14, 0x3D4},
    {"ega", 0x04, 40, 0x4000, 24, 8, 0x3D4},   {"ega", 0x0E, 80, 0x4000, 24, 8, 0x3D4},
    {"ega", 0x10, 80, 0x8000, 24, 14, 0x3D4},  {"mcga", 0x00, 40, 0x0800, 24, 16, 0x3D4},
    {"mcga", 0x11, 80, 0xA000, 29, 16, 0x3D4}, {"mcga", 0x13, 40, 0x2000, 24, 8, 0x3D4},
    {"vga", 0x00, 40, 0x0800, 24, 16, 0x3D4},  {"vga", 0x07, 80, 0x1000, 24, 16, 0x3B4},
    {"vga", 0x0E, 80, 0x4000, 24, 8, 0x3D4},   {"vga", 0x0F, 80, 0x8000, 24, 14, 0x3B4},
    {"vga", 0x11, 80, 0xA000, 29, 16, 0x3D4},  {"vga", 0x13, 40, 0x2000, 24, 8, 0x3D4},
};

TEST(StandardModes, EachClassFillsTheBiosDataAreaAsItsBiosDoes) {
  for (const DataAreaRow& r : kDataArea) {
    testsupport::TestPc machine(r.adapter);
    machine.Bios(r.mode);
    // The mode appears in decimal in failure messages, so mode 13h reads as 19.
    const std::string what = std::string(r.adapter) + " mode " + std::to_string(r.mode);
    EXPECT_EQ(ReadFar(0x40, 0x49), r.mode) << what;
    EXPECT_EQ(ReadFar(0x40, 0x4A), r.columns) << what;
    // Words are stored low byte first, and the shift binds tighter than the OR: 00h and 10h give
    // 1000h.
    EXPECT_EQ(ReadFar(0x40, 0x4C) | ReadFar(0x40, 0x4D) << 8, r.pageSize) << what;
    EXPECT_EQ(ReadFar(0x40, 0x63) | ReadFar(0x40, 0x64) << 8, r.crtcPort) << what;
    // A row with height zero ends here, so for CGA and MDA nothing is asserted about 84h and 85h.
    if (!r.charHeight) continue;
    EXPECT_EQ(ReadFar(0x40, 0x84), r.rowsLess1) << what;
    EXPECT_EQ(ReadFar(0x40, 0x85), r.charHeight) << what;
  }
}

TEST(StandardModes, VgaMonochromeTextLivesAtB000hAndShowsGrey) {
  testsupport::TestPc machine;
  machine.Bios(0x0007);
  // Teletype output puts the character at the cursor, which the mode set left at the top left. It
  // doesn't write an attribute in text modes, so the 07h checked below comes from the mode set's
  // own fill.
  machine.Bios(0x0E00 | 'M');
  EXPECT_EQ(ReadFar(0xB000, 0), 'M');
  EXPECT_EQ(ReadFar(0xB000, 1), 0x07);
  EXPECT_EQ(machine->Text().cells[0].character, 'M');
  const pc::Frame f = machine->ScanOut();
  // 80 columns of 9 pixels.
  EXPECT_EQ(f.width, 720);
  // Takes the brightest pixel of the first 9 by 16 cell, which avoids depending on the shape of
  // the glyph. An empty cell would leave 0, and an intense one would give more than AAAAAAh.
  uint32_t lit = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 9; ++x) lit = std::max(lit, f.pixels[size_t(y) * f.width + x]);
  EXPECT_EQ(lit, 0xAAAAAAu) << "attribute 07h: normal grey through the monochrome DAC table";
}

TEST(StandardModes, McgaTwoColourModeDrawsRowAfterRow) {
  testsupport::TestPc machine("mcga");
  machine.Bios(0x0011);
  // Function 0Ch writes a pixel: colour 1 in AL, then BX, the column 10 in CX and the row 1 in DX.
  machine.Bios(0x0C01, 0, 10, 1);
  // Rows are 80 bytes and follow each other, so row 1 starts at byte 80 and not in a second bank
  // at 2000h. Column 10 is byte 10 / 8 = 1, bit 80h >> 2 = 20h.
  EXPECT_EQ(ReadFar(0xA000, 80 + 1), 0x20);
  // Function 0Dh reads the pixel back through the BIOS and returns its colour in AL.
  EXPECT_EQ(machine.Bios(0x0D00, 0, 10, 1).al(), 1);
  const pc::Frame f = machine->ScanOut();
  // Fatal on failure, because the pixel indexes below count on a frame of the right size.
  ASSERT_EQ(f.height, 480);
  EXPECT_EQ(f.pixels[size_t(1) * 640 + 10], 0xFFFFFFu);
  // The right-hand neighbour stays black, which shows that one bit covers one pixel.
  EXPECT_EQ(f.pixels[size_t(1) * 640 + 11], 0x000000u);
}

}  // namespace
