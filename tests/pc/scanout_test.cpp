// Scan-out: video memory through the palettes to RGB, at the mode's
// resolution, and as colour numbers with the colour each shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "machine/pc/fonts.h"
#include "platform/farmem.h"
#include "platform/ports.h"
#include "support/test_pc.h"

namespace {

using platform::Out16;
using platform::Out8;
using platform::WriteFar;

uint32_t Pixel(const pc::Frame& f, int x, int y) { return f.pixels[size_t(y) * f.width + x]; }

TEST(TextScanOut, VgaDrawsNineDotCellsFromTheRomFont) {
  testsupport::TestPc machine;
  machine.Bios(0x0100, 0, 0x2000);  // cursor off
  WriteFar(0xB800, 0, 'A');
  WriteFar(0xB800, 1, 0x1E);  // yellow on blue
  WriteFar(0xB800, 2, 0xC4);  // a line-drawing character: column 9 repeats column 8
  WriteFar(0xB800, 3, 0x07);
  const pc::Frame f = machine->ScanOut();
  ASSERT_EQ(f.width, 720);
  ASSERT_EQ(f.height, 400);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool set = pc::Font8x16['A' * 16 + y] & (0x80 >> x);
      EXPECT_EQ(Pixel(f, x, y), set ? 0xFFFF55u : 0x0000AAu) << x << "," << y;
    }
    EXPECT_EQ(Pixel(f, 8, y), 0x0000AAu);
    const uint8_t line = pc::Font8x16[0xC4 * 16 + y];
    EXPECT_EQ(Pixel(f, 9 + 8, y), line & 1 ? 0xAAAAAAu : 0u) << y;
  }
}

TEST(TextScanOut, CursorAndBlinkFollowTheClock) {
  testsupport::TestPc machine;
  WriteFar(0xB800, 0, 0xDB);           // full block
  WriteFar(0xB800, 1, 0x8F);           // blinking white on black
  machine.Bios(0x0200, 0, 0, 0x0101);  // cursor to row 1, column 1
  const pc::TextScreen t = machine->Text();
  EXPECT_EQ(t.cursorRow, 1);
  EXPECT_EQ(t.cursorColumn, 1);
  EXPECT_TRUE(t.cursorVisible);
  EXPECT_TRUE(t.blinkEnabled);
  pc::Frame on = machine->ScanOut();
  EXPECT_EQ(Pixel(on, 4, 4), 0xFFFFFFu);
  EXPECT_EQ(Pixel(on, 9 + 4, 16 + 13), 0xAAAAAAu) << "cursor on lines 13-14 of the cell";
  EXPECT_EQ(Pixel(on, 9 + 4, 16 + 12), 0x000000u);
  machine->AdvanceVirtualClock(16 * 1000 / 70 + 1);
  pc::Frame off = machine->ScanOut();
  EXPECT_EQ(Pixel(off, 4, 4), 0x000000u) << "blinking characters vanish in the off phase";
  EXPECT_EQ(Pixel(off, 9 + 4, 16 + 13), 0xAAAAAAu);
  // A cursor address before the page start shows no cursor.
  platform::Out16(0x3D4, 0x010C);
  EXPECT_FALSE(machine->Text().cursorVisible);
  EXPECT_EQ(machine->Text().cursorRow, 0);
  platform::Out16(0x3D4, 0x000C);
  // Intensity instead of blink: attribute bit 7 is the background's.
  machine.Bios(0x1003, 0x0000);
  EXPECT_FALSE(machine->Text().blinkEnabled);
  WriteFar(0xB800, 0, ' ');
  EXPECT_EQ(Pixel(machine->ScanOut(), 4, 4), 0x555555u);
}

TEST(PackedScanOut, Mode13hShowsTheDacColourOfEachByte) {
  testsupport::TestPc machine;
  machine.Bios(0x0013);
  WriteFar(0xA000, 0, 0x28);    // default table: 3F 00 00
  WriteFar(0xA000, 321, 0x1C);  // grey 2D
  Out8(0x3C8, 0x80);
  Out8(0x3C9, 0x3F);
  Out8(0x3C9, 0x20);
  Out8(0x3C9, 0x01);
  WriteFar(0xA000, 319, 0x80);
  const pc::Frame f = machine->ScanOut();
  ASSERT_EQ(f.width, 320);
  ASSERT_EQ(f.height, 200);
  EXPECT_EQ(Pixel(f, 0, 0), 0xFF0000u);
  EXPECT_EQ(Pixel(f, 1, 1), 0xB6B6B6u);
  EXPECT_EQ(Pixel(f, 319, 0), 0xFF8204u);
  Out8(0x3C6, 0x0F);  // the PEL mask applies before the DAC
  EXPECT_EQ(Pixel(machine->ScanOut(), 0, 0), 0x555555u);
}

// The picture's geometry comes from the CRT controller, as a program that
// sets it by hand sees it.
void SetCr(uint8_t index, uint8_t value) { Out16(0x3D4, uint16_t(value << 8 | index)); }

TEST(RegisterScanOut, StartAddressPansThePictureInEveryOrganisation) {
  struct Case {
    const char* adapter;
    uint16_t mode;
    uint32_t marked;  // memory byte given a colour
    uint32_t start;   // start address (CRTC units) that brings it to (x, 0)
    int x;
  };
  // 13h: dword units, 320 bytes a row; 12h: byte units; ET4000 and S3 take
  // start bits 16-17 from their extension registers.
  const Case cases[] = {{"vga", 0x13, 320 * 10 + 5, 800, 5},
                        {"vga", 0x12, (80 * 3 + 2) * 4, 80 * 3, 16},
                        {"tseng4000", 0x38, 0x40000 + 9, 0x10000, 9},
                        {"s3+vbe", 0x4F02, 0x80000 + 3, 0x20000, 3}};
  for (const Case& c : cases) {
    testsupport::TestPc machine(c.adapter);
    if (c.mode == 0x4F02) machine.Bios(0x4F02, 0x0105);
    else machine.Bios(c.mode);
    machine->VideoMemory()[c.marked] = c.mode == 0x12 ? 0x80 : 0x28;
    const uint32_t before = Pixel(machine->ScanOut(), c.x, 0);
    SetCr(0x0C, uint8_t(c.start >> 8));
    SetCr(0x0D, uint8_t(c.start));
    if (c.start > 0xFFFF && std::string(c.adapter) == "tseng4000") SetCr(0x33, uint8_t(c.start >> 16));
    if (c.start > 0xFFFF && std::string(c.adapter) == "s3+vbe") {
      SetCr(0x38, 0x48);
      SetCr(0x31, uint8_t((c.start >> 16) << 4));
    }
    const uint32_t after = Pixel(machine->ScanOut(), c.x, 0);
    EXPECT_NE(after, before) << c.adapter;
    EXPECT_EQ(after, c.mode == 0x12 ? 0x0000AAu : 0xFF0000u) << c.adapter;
  }
}

TEST(RegisterScanOut, TextStartAddressMovesTheScreenAndTheTextCopy) {
  testsupport::TestPc machine;
  WriteFar(0xB800, 160, 'Z');
  SetCr(0x0C, 0x00);
  SetCr(0x0D, 80);  // one row down
  EXPECT_EQ(machine->Text().cells[0].character, 'Z');
  const pc::Frame f = machine->ScanOut();
  bool lit = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 9; ++x) lit |= Pixel(f, x, y) != 0;
  EXPECT_TRUE(lit);
}

TEST(RegisterScanOut, OffsetRegisterSetsThePitch) {
  testsupport::TestPc machine;
  machine.Bios(0x0013);
  machine->VideoMemory()[640 + 7] = 0x28;
  SetCr(0x13, 0x50);  // 640 bytes a row
  pc::Frame f = machine->ScanOut();
  EXPECT_EQ(f.width, 320);
  EXPECT_EQ(Pixel(f, 7, 1), 0xFF0000u);
  machine.Bios(0x0012);
  machine->VideoMemory()[(160 + 1) * 4] = 0x80;  // plane 0, offset 161: pixel 8 of row 1 at 160 bytes a row
  SetCr(0x13, 0x50);
  f = machine->ScanOut();
  EXPECT_EQ(Pixel(f, 8, 1), 0x0000AAu);
  EXPECT_EQ(Pixel(f, 8, 2), 0x000000u);
}

TEST(RegisterScanOut, DisplayEndsDoubleScanAndCellSetTheSize) {
  struct Case {
    uint8_t mode;
    uint8_t index, value;  // one CRTC register
    int width, height;
  };
  const Case cases[] = {
      {0x13, 0x09, 0x40, 320, 400},  // no row repeat: 400 rows of 320 bytes
      {0x12, 0x09, 0xC0, 640, 240},  // double scan
      {0x12, 0x12, 0x8F, 640, 400},  // display end at line 400 (bit 8 stays set)
      {0x12, 0x01, 0x27, 320, 480},  // 40 characters
      {0x03, 0x09, 0x47, 720, 400},  // 8-line cells: 50 rows
      {0x0D, 0x09, 0x40, 320, 400},  // 0Dh without double scan
  };
  for (const Case& c : cases) {
    testsupport::TestPc machine;
    machine.Bios(c.mode);
    SetCr(0x11, 0x0E);  // lift the CR00-CR07 protection
    SetCr(c.index, c.value);
    const pc::Frame f = machine->ScanOut();
    EXPECT_EQ(f.width, c.width) << std::hex << int(c.mode) << " CR" << int(c.index);
    EXPECT_EQ(f.height, c.height) << std::hex << int(c.mode) << " CR" << int(c.index);
  }
  testsupport::TestPc machine;
  SetCr(0x09, 0x47);
  EXPECT_EQ(machine->Text().rows, 50);
  machine.Bios(0x0013);
  platform::In8(0x3DA);  // the attribute flip-flop to its index state
  Out8(0x3C0, 0x30);
  Out8(0x3C0, 0x01);  // AR10 without the 8-bit pixel clock: 80 characters of 8 pixels
  EXPECT_EQ(machine->ScanOut().width, 640);
}

TEST(RegisterScanOut, SequencerChoosesEightOrNineDotsAndChainFour) {
  testsupport::TestPc machine;
  Out16(0x3C4, 0x0101);
  EXPECT_EQ(machine->ScanOut().width, 640);
  Out16(0x3C4, 0x0001);
  EXPECT_EQ(machine->ScanOut().width, 720);
  // Mode 13h with chain-4 off and byte addressing: pixel x in plane x mod 4.
  machine.Bios(0x0013);
  Out16(0x3C4, 0x0604);
  SetCr(0x14, 0x00);
  SetCr(0x17, 0xE3);
  Out16(0x3C4, 0x0402);            // plane 2
  WriteFar(0xA000, 80 + 1, 0x28);  // row 1 (80 bytes a row), offset 1: pixel 4 + 2
  const pc::Frame f = machine->ScanOut();
  EXPECT_EQ(Pixel(f, 6, 1), 0xFF0000u);
  EXPECT_EQ(Pixel(f, 5, 1), 0x000000u);
}

TEST(RegisterScanOut, CgaCrtcGivesTheGeometryAndStart) {
  testsupport::TestPc machine("cga");
  machine.Bios(0x0004);
  WriteFar(0xB800, 80 * 2, 0xC0);  // row 4, pixel 0: colour 3
  Out16(0x3D4, 0x500D);            // start 80 words on: row 4 at the top
  pc::Frame f = machine->ScanOut();
  EXPECT_EQ(f.width, 320);
  EXPECT_EQ(f.height, 200);
  EXPECT_EQ(Pixel(f, 0, 0), 0xFFFFFFu);
  Out16(0x3D4, 0x0006);
  Out16(0x3D4, 0x5006);  // 80 character rows displayed
  EXPECT_EQ(machine->ScanOut().height, 160);
  machine.Bios(0x0001);
  EXPECT_EQ(machine->ScanOut().width, 320) << "40 columns of 8 dots";
  Out16(0x3D4, 0x0001);  // no characters displayed: still a frame of one
  const pc::Frame one = machine->ScanOut();
  EXPECT_EQ(one.width, 8);
  EXPECT_EQ(one.pixels.size(), size_t(8) * one.height);
}

// The colour numbers, each shown as its palette entry, are the RGB picture,
// in every organisation and on every kind of board; the palette follows the
// attribute registers and the DAC as they are when the screen is scanned, not
// as they were when it was drawn.
TEST(IndexedScanOut, ColourNumbersThroughTheirPaletteAreTheRgbPicture) {
  struct Case {
    const char* adapter;
    uint16_t mode;  // AX of the mode set; 4F02h sets VBE mode 105h
    size_t colours;
    int width, height;
  };
  const Case cases[] = {
      {"mda", 0x0007, 3, 720, 350},         {"vga", 0x0003, 16, 720, 400},         {"cga", 0x0004, 4, 320, 200},
      {"cga", 0x0006, 2, 640, 200},         {"mcga", 0x0013, 256, 320, 200},       {"ega", 0x000D, 16, 320, 200},
      {"ega", 0x0010, 16, 640, 350},        {"vga", 0x0004, 4, 320, 200},          {"vga", 0x0012, 16, 640, 480},
      {"vga", 0x0013, 256, 320, 200},       {"tseng4000", 0x0038, 256, 1024, 768}, {"vbe", 0x4F02, 256, 1024, 768},
      {"tseng4000", 0x0037, 16, 1024, 768}, {"paradise", 0x005D, 16, 1024, 768},
  };
  for (const Case& c : cases) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04Xh", c.mode);
    SCOPED_TRACE(std::string(c.adapter) + " mode " + mode);
    testsupport::TestPc machine(c.adapter);
    if (c.mode == 0x4F02) machine.Bios(0x4F02, 0x0105);
    else machine.Bios(c.mode);
    // Every value in every byte: characters and attributes (blinking ones
    // too), every 2-, 4- and 8-bit pixel.
    uint8_t* memory = machine->VideoMemory();
    for (uint32_t i = 0; i < machine->VideoMemorySize(); ++i) memory[i] = uint8_t(i * 2654435761u >> 24);
    // After the drawing: a palette register and DAC entries change (the
    // boards without them ignore it).
    machine.Bios(0x1000, 0x2B01);
    Out8(0x3C8, 0x01);
    for (int i = 0; i < 3 * 64; ++i) Out8(0x3C9, uint8_t(i * 7 % 64));
    const pc::Frame rgb = machine->ScanOut();
    const pc::IndexedRows indexed = machine->ScanOutIndexedRows();
    ASSERT_EQ(rgb.width, c.width);
    ASSERT_EQ(rgb.height, c.height);
    ASSERT_EQ(indexed.width, rgb.width);
    ASSERT_EQ(indexed.height, rgb.height);
    ASSERT_EQ(indexed.palette.size(), c.colours);
    size_t differing = 0, outside = 0;
    for (int y = 0; y < indexed.height; ++y) {
      const uint8_t* row = indexed.row(y);
      for (int x = 0; x < indexed.width; ++x) {
        const uint8_t number = row[x];
        if (number >= indexed.palette.size()) ++outside;
        else if (indexed.palette[number] != rgb.pixels[size_t(y) * size_t(rgb.width) + size_t(x)]) ++differing;
      }
    }
    EXPECT_EQ(outside, 0u) << "colour numbers past the palette";
    EXPECT_EQ(differing, 0u) << "pixels whose number shows another colour";
  }
}

// A 256-colour picture whose start lies near the end of video memory goes on
// from its beginning, as RGB and as colour numbers: 13h's first rows wrap
// around the VGA's 256 KB.
TEST(IndexedScanOut, PackedRowsWrapAroundTheEndOfVideoMemory) {
  testsupport::TestPc machine("vga");
  machine.Bios(0x0013);
  uint8_t* memory = machine->VideoMemory();
  const uint32_t size = machine->VideoMemorySize();
  for (uint32_t i = 0; i < size; ++i) memory[i] = uint8_t(i * 2654435761u >> 24);
  const uint32_t start = 0xFFF0;  // doublewords: 64 bytes before the end
  SetCr(0x0C, uint8_t(start >> 8));
  SetCr(0x0D, uint8_t(start));
  const pc::Frame frame = machine->ScanOut();
  const pc::IndexedRows rows = machine->ScanOutIndexedRows();
  int wrongInFrame = 0, wrongInRows = 0;
  for (int y = 0; y < 3; ++y) {
    const uint8_t* row = rows.row(y);
    for (int x = 0; x < 320; ++x) {
      const uint8_t shown = memory[(start * 4 + uint32_t(y) * 320 + uint32_t(x)) % size];
      wrongInFrame += frame.pixels[size_t(y) * 320 + size_t(x)] != rows.palette[shown];
      wrongInRows += row[x] != shown;
    }
  }
  EXPECT_EQ(wrongInFrame, 0);
  EXPECT_EQ(wrongInRows, 0);
}

}  // namespace
