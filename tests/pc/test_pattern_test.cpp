// Each standard mode of each adapter, drawn with a test pattern through the
// BIOS, against the colours the published default palettes give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/farmem.h"
#include "support/test_pc.h"

namespace {

// The 16 text colours as the screen shows them.
const std::vector<uint32_t> kText16 = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The default 256-colour DAC table, 6-bit R G B per entry, eight entries a row.
const char* const kDac256[32] = {
    "00000000002A002A00002A2A2A00002A002A2A15002A2A2A",  // 00h
    "15151515153F153F15153F3F3F15153F153F3F3F153F3F3F",  // 08h
    "0000000505050808080B0B0B0E0E0E111111141414181818",  // 10h
    "1C1C1C2020202424242828282D2D2D3232323838383F3F3F",  // 18h
    "00003F10003F1F003F2F003F3F003F3F002F3F001F3F0010",  // 20h
    "3F00003F10003F1F003F2F003F3F002F3F001F3F00103F00",  // 28h
    "003F00003F10003F1F003F2F003F3F002F3F001F3F00103F",  // 30h
    "1F1F3F271F3F2F1F3F371F3F3F1F3F3F1F373F1F2F3F1F27",  // 38h
    "3F1F1F3F271F3F2F1F3F371F3F3F1F373F1F2F3F1F273F1F",  // 40h
    "1F3F1F1F3F271F3F2F1F3F371F3F3F1F373F1F2F3F1F273F",  // 48h
    "2D2D3F312D3F362D3F3A2D3F3F2D3F3F2D3A3F2D363F2D31",  // 50h
    "3F2D2D3F312D3F362D3F3A2D3F3F2D3A3F2D363F2D313F2D",  // 58h
    "2D3F2D2D3F312D3F362D3F3A2D3F3F2D3A3F2D363F2D313F",  // 60h
    "00001C07001C0E001C15001C1C001C1C00151C000E1C0007",  // 68h
    "1C00001C07001C0E001C15001C1C00151C000E1C00071C00",  // 70h
    "001C00001C07001C0E001C15001C1C00151C000E1C00071C",  // 78h
    "0E0E1C110E1C150E1C180E1C1C0E1C1C0E181C0E151C0E11",  // 80h
    "1C0E0E1C110E1C150E1C180E1C1C0E181C0E151C0E111C0E",  // 88h
    "0E1C0E0E1C110E1C150E1C180E1C1C0E181C0E151C0E111C",  // 90h
    "14141C16141C18141C1A141C1C141C1C141A1C14181C1416",  // 98h
    "1C14141C16141C18141C1A141C1C141A1C14181C14161C14",  // A0h
    "141C14141C16141C18141C1A141C1C141A1C14181C14161C",  // A8h
    "0000100400100800100C001010001010000C100008100004",  // B0h
    "100000100400100800100C001010000C1000081000041000",  // B8h
    "00100000100400100800100C001010000C10000810000410",  // C0h
    "0808100A08100C08100E081010081010080E10080C10080A",  // C8h
    "100808100A08100C08100E081010080E10080C10080A1008",  // D0h
    "08100808100A08100C08100E081010080E10080C10080A10",  // D8h
    "0B0B100C0B100D0B100F0B10100B10100B0F100B0D100B0C",  // E0h
    "100B0B100C0B100D0B100F0B10100B0F100B0D100B0C100B",  // E8h
    "0B100B0B100C0B100D0B100F0B10100B0F100B0D100B0C10",  // F0h
    "000000000000000000000000000000000000000000000000",  // F8h
};

// Unpacks the table into 256 colours in 0xRRGGBB form, the form in which ScanOut's pixels are
// compared. The order of the entries is kept, so the vector index is the DAC index.
std::vector<uint32_t> Dac256Colours() {
  std::vector<uint32_t> out;
  for (const char* row : kDac256) {
    for (int e = 0; e < 8; ++e) {
      uint32_t rgb = 0;
      for (int g = 0; g < 3; ++g) {
        // An entry is six hex digits, two for each gun, so entry e starts at e * 6 and gun g lies
        // g * 2 further on.
        const int v = std::stoi(std::string(row + e * 6 + g * 2, 2), nullptr, 16);
        // Widens 6 bits to 8 by repeating the top two bits at the bottom, so that full scale stays
        // full scale: 3Fh gives FCh | 3 = FFh, and 2Ah gives A8h | 2 = AAh. A plain shift would
        // stop at FCh.
        rgb = rgb << 8 | uint32_t((v << 2) | (v >> 4));
      }
      out.push_back(rgb);
    }
  }
  return out;
}

// One mode with its expected frame size and palette. The length of colours also sets how many
// colour numbers the pattern uses, so it must equal the number of colours the mode can show.
struct PatternCase {
  const char* adapter;
  uint8_t mode;
  int width, height;
  std::vector<uint32_t> colours;  // what colour number n shows
};

// Label for failure messages, such as "cga mode 06h". snprintf cuts a longer name to fit the
// buffer.
std::string Name(const PatternCase& c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s mode %02Xh", c.adapter, c.mode);
  return buf;
}

// Diagonal pattern of blocks 8 pixels wide and 4 high, the number rising by one per block to the
// right or down and wrapping at count. With count 4, pixel (20, 9) gives (2 + 2) % 4 = 0. In 320
// by 200 the largest sum is 39 + 49 = 88, so with 256 colours the pattern uses numbers 0 to 88.
int PatternColour(int x, int y, int count) { return ((x >> 3) + (y >> 2)) % count; }

// Drawing and checking both call PatternColour, so a pixel fails only when the BIOS, the memory
// layout or the palette disagrees with the expected colour.
TEST(TestPattern, EveryGraphicsModeShowsItsDefaultPalette) {
  const std::vector<uint32_t> cga4 = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};
  // Mode 05h on the CGA itself shows red where mode 04h shows magenta. The EGA and VGA rows for
  // mode 05h expect the ordinary cga4 set.
  const std::vector<uint32_t> cga4Mode5 = {0x000000, 0x55FFFF, 0xFF5555, 0xFFFFFF};
  const std::vector<uint32_t> cga2 = {0x000000, 0xFFFFFF};
  const std::vector<PatternCase> cases = {
      {"vga", 0x04, 320, 200, cga4},
      {"vga", 0x05, 320, 200, cga4},
      {"vga", 0x06, 640, 200, cga2},
      {"vga", 0x0D, 320, 200, kText16},
      {"vga", 0x10, 640, 350, kText16},
      {"vga", 0x12, 640, 480, kText16},
      {"vga", 0x13, 320, 200, Dac256Colours()},
      {"ega", 0x04, 320, 200, cga4},
      {"ega", 0x05, 320, 200, cga4},
      {"ega", 0x06, 640, 200, cga2},
      {"ega", 0x0D, 320, 200, kText16},
      {"ega", 0x10, 640, 350, kText16},
      {"cga", 0x04, 320, 200, cga4},
      {"cga", 0x05, 320, 200, cga4Mode5},
      {"cga", 0x06, 640, 200, cga2},
      {"mcga", 0x04, 320, 200, cga4},
      {"mcga", 0x06, 640, 200, cga2},
      {"mcga", 0x13, 320, 200, Dac256Colours()},
  };
  for (const PatternCase& c : cases) {
    testsupport::TestPc machine(c.adapter);
    machine.Bios(c.mode);
    const int count = int(c.colours.size());
    // The colour goes into AL below function 0Ch. Outside the 256-colour mode, bit 7 of AL would
    // ask for an XOR with the old pixel; numbers there stay below 16, so each write replaces.
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        machine.Bios(uint16_t(0x0C00 | PatternColour(x, y, count)), 0, uint16_t(x), uint16_t(y));
    const pc::Frame f = machine->ScanOut();
    // The size has to match before pixels are read, since the index below uses the expected width.
    // A mismatch ends the whole test, including the cases still to come.
    ASSERT_EQ(f.width, c.width) << Name(c);
    ASSERT_EQ(f.height, c.height) << Name(c);
    // Caps the output at five wrong pixels per mode; a wrong palette could otherwise report up to
    // 307200 of them.
    int wrong = 0;
    for (int y = 0; y < c.height && wrong < 5; ++y) {
      for (int x = 0; x < c.width && wrong < 5; ++x) {
        const uint32_t expected = c.colours[PatternColour(x, y, count)];
        if (f.pixels[size_t(y) * c.width + x] != expected) {
          ++wrong;
          ADD_FAILURE() << Name(c) << " at " << x << "," << y << ": " << std::hex << f.pixels[size_t(y) * c.width + x]
                        << " instead of " << expected;
        }
      }
    }
  }
}

// Cell size in pixels of the adapter's mode 03h. Times 80 by 25 it gives the frame: 9 by 16 is 720
// by 400, 8 by 14 is 640 by 350.
struct TextCase {
  const char* adapter;
  int cellWidth, cellHeight;
};

// Cell i holds a full block (foreground) or a blank (background) in
// attribute (i / 2) AND 7Fh, so every colour shows as both.
TEST(TestPattern, EveryColourTextModeShowsTheSixteenColours) {
  for (TextCase c : {TextCase{"vga", 9, 16}, TextCase{"ega", 8, 14}, TextCase{"cga", 8, 8}, TextCase{"mcga", 8, 16}}) {
    testsupport::TestPc machine(c.adapter);
    machine.Bios(0x0003);
    // Cursor start 20h in CH turns the cursor off. Otherwise it could draw foreground lines in the
    // blank cell 0 and fail the comparison.
    machine.Bios(0x0100, 0, 0x2000);
    for (int i = 0; i < 2000; ++i) {
      // Character DBh also fills the ninth column on the VGA, because the codes C0h to DFh repeat
      // their eighth column there. That makes a 9-pixel block solid.
      platform::WriteFar(0xB800, uint16_t(2 * i), i & 1 ? 0xDB : 0x20);
      // Dividing by 2 gives a block and the blank before it the same attribute. The mask keeps bit
      // 7 clear, which would otherwise make the character blink.
      platform::WriteFar(0xB800, uint16_t(2 * i + 1), uint8_t((i / 2) & 0x7F));
    }
    const pc::Frame f = machine->ScanOut();
    ASSERT_EQ(f.width, 80 * c.cellWidth) << c.adapter;
    ASSERT_EQ(f.height, 25 * c.cellHeight) << c.adapter;
    int wrong = 0;
    for (int y = 0; y < f.height && wrong < 5; ++y) {
      for (int x = 0; x < f.width && wrong < 5; ++x) {
        // Goes back from a pixel to its cell. On the VGA, (100, 20) is row 1, column 11, so i =
        // 91, attribute 45 = 2Dh; i is odd, so the foreground 0Dh is expected, FF55FFh.
        const int i = (y / c.cellHeight) * 80 + x / c.cellWidth;
        const uint8_t attr = uint8_t((i / 2) & 0x7F);
        const uint32_t expected = kText16[i & 1 ? attr & 0x0F : attr >> 4];
        if (f.pixels[size_t(y) * f.width + x] != expected) {
          ++wrong;
          ADD_FAILURE() << c.adapter << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(TestPattern, MonochromeAttributesShowAsTheMdaDoes) {
  // Expected colours for one attribute: block is the foreground seen through DBh, blank the
  // background seen through a space. The underline flag applies to the blank cell, since the block
  // is lit on that line anyway.
  struct Case {
    uint8_t attribute;
    uint32_t block;
    uint32_t blank;
    bool underline;
  };
  // Normal, intense, reverse, two invisible attributes and underline. The MDA doesn't read these
  // as colour pairs: 88h shows nothing at all, and 01h is normal text with a line under it.
  const Case cases[] = {{0x07, 0xAAAAAA, 0, false}, {0x0F, 0xFFFFFF, 0, false}, {0x70, 0, 0xAAAAAA, false},
                        {0x00, 0, 0, false},        {0x88, 0, 0, false},        {0x01, 0xAAAAAA, 0, true}};
  // No mode is set here; the test writes straight into the screen the machine starts with.
  testsupport::TestPc machine("mda");
  machine.Bios(0x0100, 0, 0x2000);
  // Case k takes cells 2k and 2k + 1, which are the four bytes from 4 * k.
  for (int k = 0; k < 6; ++k) {
    platform::WriteFar(0xB000, uint16_t(4 * k), 0xDB);
    platform::WriteFar(0xB000, uint16_t(4 * k + 1), cases[k].attribute);
    platform::WriteFar(0xB000, uint16_t(4 * k + 2), 0x20);
    platform::WriteFar(0xB000, uint16_t(4 * k + 3), cases[k].attribute);
  }
  const pc::Frame f = machine->ScanOut();
  ASSERT_EQ(f.width, 720);
  ASSERT_EQ(f.height, 350);
  for (int k = 0; k < 6; ++k) {
    const Case& c = cases[k];
    for (int y = 0; y < 14; ++y) {
      const uint32_t blank = c.underline && y == 12 ? 0xAAAAAA : c.blank;
      // Two 9-pixel cells make a step of 18, and the 4 samples the middle column of a cell. Case 2
      // reads x = 40 for its block and x = 49 for its blank.
      EXPECT_EQ(f.pixels[size_t(y) * 720 + 18 * k + 4], c.block) << std::hex << int(c.attribute) << " line " << y;
      EXPECT_EQ(f.pixels[size_t(y) * 720 + 18 * k + 9 + 4], blank) << std::hex << int(c.attribute) << " line " << y;
    }
  }
}

}  // namespace
