// Scan-out: video memory through the palettes to RGB, at the mode's resolution.
#include <gtest/gtest.h>

#include "platform/farmem.h"
#include "machine/pc/fonts.h"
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
  WriteFar(0xB800, 0, 0xDB);  // full block
  WriteFar(0xB800, 1, 0x8F);  // blinking white on black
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
  WriteFar(0xA000, 0, 0x28);        // default table: 3F 00 00
  WriteFar(0xA000, 321, 0x1C);      // grey 2D
  Out8(0x3C8, 0x80);
  Out8(0x3C9, 0x3F); Out8(0x3C9, 0x20); Out8(0x3C9, 0x01);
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

}  // namespace
