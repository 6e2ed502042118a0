// The boards without a graphics controller: CGA, MCGA and MDA.
#include <gtest/gtest.h>

#include "platform/farmem.h"
#include "platform/ports.h"
#include "support/test_pc.h"

namespace {

using platform::Out8;
using platform::WriteFar;

TEST(CgaColours, ModeAndColourRegistersChooseTheFourColours) {
  struct Case {
    uint8_t mode3D8;
    uint8_t color3D9;
    std::array<uint32_t, 4> shown;
  };
  // In the 3D9h value, bit 5 picks the palette, bit 4 makes it bright and the low four bits give
  // the background shown for pixel value 0. Bit 2 of 3D8h, set in 2Eh but not in 2Ah, brings in
  // the cyan, red and white set.
  const Case cases[] = {
      {0x2A, 0x30, {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}},  // palette 1, bright
      {0x2A, 0x20, {0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA}},  // palette 1
      {0x2A, 0x01, {0x0000AA, 0x00AA00, 0xAA0000, 0xAA5500}},  // palette 0, blue background
      {0x2A, 0x10, {0x000000, 0x55FF55, 0xFF5555, 0xFFFF55}},  // palette 0, bright
      {0x2E, 0x30, {0x000000, 0x55FFFF, 0xFF5555, 0xFFFFFF}},  // the third palette of mode 05h
  };
  for (const Case& c : cases) {
    testsupport::TestPc machine("cga");
    machine.Bios(0x0004);
    // The registers are written after the mode call, since setting a mode loads its own values
    // into them.
    Out8(0x3D8, c.mode3D8);
    Out8(0x3D9, c.color3D9);
    // Each pixel takes two bits from the top of the byte down: 1Bh is 00 01 10 11.
    WriteFar(0xB800, 0, 0x1B);  // pixels 0, 1, 2, 3
    const pc::Frame f = machine->ScanOut();
    for (int p = 0; p < 4; ++p)
      EXPECT_EQ(f.pixels[p], c.shown[p]) << std::hex << int(c.mode3D8) << " " << int(c.color3D9) << " pixel " << p;
  }
  testsupport::TestPc machine("cga");
  machine.Bios(0x0006);
  // In this mode the low four bits are the foreground: 0Ch is bright red, and 80h lights just the
  // leftmost pixel.
  Out8(0x3D9, 0x0C);
  WriteFar(0xB800, 0, 0x80);
  EXPECT_EQ(machine->ScanOut().pixels[0], 0xFF5555u) << "mode 06h draws in the colour of 3D9h";
}

TEST(CgaColours, McgaShowsTextColoursThroughItsDac) {
  testsupport::TestPc machine("mcga");
  // CX=2000h asks for no cursor, so the pixel read below depends on the cell alone: character DBh,
  // a solid block, in attribute 01h, blue.
  machine.Bios(0x0100, 0, 0x2000);
  WriteFar(0xB800, 0, 0xDB);
  WriteFar(0xB800, 1, 0x01);
  const pc::Frame before = machine->ScanOut();
  ASSERT_EQ(before.width, 640);
  ASSERT_EQ(before.height, 400);
  EXPECT_EQ(before.pixels[0], 0x0000AAu);
  Out8(0x3C8, 0x01);
  // The full 6-bit level 3Fh must scale to FFh in the frame, with video memory left untouched.
  for (uint8_t v : {0x3F, 0x00, 0x00}) Out8(0x3C9, v);
  EXPECT_EQ(machine->ScanOut().pixels[0], 0xFF0000u);
}

TEST(CgaFamily, SixFortyFiveCursorStartBitsCanTurnTheCursorOff) {
  for (const char* adapter : {"cga", "mda"}) {
    testsupport::TestPc machine(adapter);
    EXPECT_TRUE(machine->Text().cursorVisible) << adapter;
    machine.Bios(0x0100, 0, 0x2607);
    EXPECT_FALSE(machine->Text().cursorVisible) << adapter;
    machine.Bios(0x0100, 0, 0x0607);
    EXPECT_TRUE(machine->Text().cursorVisible) << adapter;
  }
}

TEST(CgaFamily, TeletypeWritesIntoEachBoardsTextMemory) {
  for (const char* adapter : {"cga", "mda", "mcga", "ega"}) {
    testsupport::TestPc machine(adapter);
    // Carriage return and line feed move the cursor to row 1, column 0, so the "A" lands in cell
    // 80 and leaves the cursor in column 1. The cast to uint8_t keeps a negative char from
    // spilling into AH.
    for (char c : std::string("Hi\r\nA")) machine.Bios(uint16_t(0x0E00 | uint8_t(c)));
    const pc::TextScreen t = machine->Text();
    EXPECT_EQ(t.cells[0].character, 'H') << adapter;
    EXPECT_EQ(t.cells[1].character, 'i') << adapter;
    EXPECT_EQ(t.cells[80].character, 'A') << adapter;
    EXPECT_EQ(t.cursorRow, 1) << adapter;
    EXPECT_EQ(t.cursorColumn, 1) << adapter;
  }
}

TEST(CgaFamily, CrtcReadsBackOnlyTheCursorRegisters) {
  testsupport::TestPc machine("cga");
  // CR0E is half of the cursor address and can be read; CR01 is a timing register and reads FFh.
  Out8(0x3D4, 0x0E);
  Out8(0x3D5, 0x03);
  EXPECT_EQ(platform::In8(0x3D5), 0x03);
  Out8(0x3D4, 0x01);
  EXPECT_EQ(platform::In8(0x3D5), 0xFF);
  EXPECT_EQ(platform::In8(0x3D4), 0xFF) << "the index register is write-only";
  EXPECT_EQ(platform::In8(0x3C4), 0xFF) << "no sequencer";
}

}  // namespace
