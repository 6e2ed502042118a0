// The extended BIOS modes of every SVGA board: the call that sets each one,
// the geometry and layout it records, the palettes it loads and the bank it
// leaves in the window.
#include <gtest/gtest.h>

#include <string>

#include "machine/pc/adapters/adapter.h"
#include "machine/pc/palettes.h"
#include "platform/farmem.h"
#include "support/test_pc.h"

namespace {

using pc::Layout;

// One row of the table below. The tests pass ax and bl straight to the BIOS call. A bl of 0 also
// tells them that the mode number is in AL, so a row that passes its mode in BL needs a nonzero
// value there.
struct ModeCase {
  const char* adapter;
  uint16_t ax;  // the mode call: AH=00h with AL, or a chip's own function
  uint8_t bl;
  Layout layout;
  // For planar modes bytesPerRow counts the bytes of one plane, so 800 pixels take 100. For packed
  // modes it is at least the width, and may be more: the compaq rows are 1024 bytes long even at
  // 640 pixels.
  uint16_t width, height, bytesPerRow;
};

// Short names that keep the table readable. The tests treat a row that is not P as planar with 16
// colours, so a third layout would need changes in their conditions as well.
constexpr Layout P = Layout::Packed256;
constexpr Layout V = Layout::Planar16;

// Every extended mode of every board, as the hardware sheet and its
// decisions (640x400 for ET3000 2Dh, AcuMOS 59h and Oak 51h; 1024x768 for
// Oak 58h; ATI 65h planar) give them.
const ModeCase kModes[] = {
    {"tseng4000", 0x0025, 0, V, 640, 480, 80},     {"tseng4000", 0x0029, 0, V, 800, 600, 100},
    {"tseng4000", 0x002D, 0, P, 640, 350, 640},    {"tseng4000", 0x002E, 0, P, 640, 480, 640},
    {"tseng4000", 0x002F, 0, P, 640, 400, 640},    {"tseng4000", 0x0030, 0, P, 800, 600, 800},
    {"tseng4000", 0x0037, 0, V, 1024, 768, 128},   {"tseng4000", 0x0038, 0, P, 1024, 768, 1024},
    {"tseng3000", 0x0025, 0, V, 640, 480, 80},     {"tseng3000", 0x0029, 0, V, 800, 600, 100},
    {"tseng3000", 0x002D, 0, P, 640, 400, 640},    {"tseng3000", 0x002E, 0, P, 640, 480, 640},
    {"tseng3000", 0x0030, 0, P, 800, 600, 800},    {"tseng3000", 0x0037, 0, V, 1024, 768, 128},
    {"paradise", 0x0058, 0, V, 800, 600, 100},     {"paradise", 0x005C, 0, P, 800, 600, 800},
    {"paradise", 0x005D, 0, V, 1024, 768, 128},    {"paradise", 0x005E, 0, P, 640, 400, 640},
    {"paradise", 0x005F, 0, P, 640, 480, 640},     {"acumos", 0x0058, 0, V, 800, 600, 100},
    {"acumos", 0x0059, 0, P, 640, 400, 640},       {"acumos", 0x005C, 0, P, 800, 600, 800},
    {"acumos", 0x005D, 0, V, 1024, 768, 128},      {"acumos", 0x005E, 0, P, 640, 400, 640},
    {"acumos", 0x005F, 0, P, 640, 480, 640},       {"trident8800", 0x005B, 0, V, 800, 600, 100},
    {"trident8800", 0x005C, 0, P, 640, 400, 640},  {"trident8800", 0x005D, 0, P, 640, 480, 640},
    {"trident8800", 0x005E, 0, P, 800, 600, 800},  {"trident8800", 0x005F, 0, V, 1024, 768, 128},
    {"trident8900", 0x005B, 0, V, 800, 600, 100},  {"trident8900", 0x005C, 0, P, 640, 400, 640},
    {"trident8900", 0x005D, 0, P, 640, 480, 640},  {"trident8900", 0x005E, 0, P, 800, 600, 800},
    {"trident8900", 0x005F, 0, V, 1024, 768, 128}, {"trident8900", 0x0062, 0, P, 1024, 768, 1024},
    {"vgawonder", 0x0054, 0, V, 800, 600, 100},    {"vgawonder", 0x0061, 0, P, 640, 400, 640},
    {"vgawonder", 0x0062, 0, P, 640, 480, 640},    {"vgawonder", 0x0063, 0, P, 800, 600, 800},
    {"vgawonder", 0x0064, 0, P, 1024, 768, 1024},  {"vgawonder", 0x0065, 0, V, 1024, 768, 128},
    {"aheada", 0x0060, 0, P, 640, 400, 640},       {"aheada", 0x0061, 0, P, 640, 480, 640},
    {"aheada", 0x0062, 0, P, 800, 600, 800},       {"aheada", 0x006A, 0, V, 800, 600, 100},
    {"aheada", 0x0071, 0, V, 800, 600, 100},       {"aheada", 0x0074, 0, V, 1024, 768, 128},
    {"aheadb", 0x0063, 0, P, 1024, 768, 1024},     {"aheadb", 0x0074, 0, V, 1024, 768, 128},
    {"oak", 0x0051, 0, P, 640, 400, 640},          {"oak", 0x0052, 0, V, 800, 600, 100},
    {"oak", 0x0053, 0, P, 640, 480, 640},          {"oak", 0x0054, 0, P, 800, 600, 800},
    {"oak", 0x0056, 0, V, 1024, 768, 128},         {"oak", 0x0058, 0, P, 1024, 768, 1024},
    {"oak", 0x0059, 0, P, 1024, 768, 1024},        {"ct", 0x0070, 0, V, 800, 600, 100},
    {"ct", 0x0072, 0, V, 1024, 768, 128},          {"ct", 0x0078, 0, P, 640, 400, 640},
    {"ct", 0x0079, 0, P, 640, 480, 640},           {"ct", 0x007B, 0, P, 800, 600, 800},
    {"genoa", 0x005C, 0, P, 640, 480, 640},        {"genoa", 0x005E, 0, P, 800, 600, 800},
    {"genoa", 0x005F, 0, V, 1024, 768, 128},       {"genoa", 0x0079, 0, V, 800, 600, 100},
    {"genoa", 0x007E, 0, P, 640, 400, 640},        {"ncr", 0x0058, 0, V, 800, 600, 100},
    {"ncr", 0x005C, 0, P, 800, 600, 800},          {"ncr", 0x005D, 0, V, 1024, 768, 128},
    {"ncr", 0x005E, 0, P, 640, 400, 640},          {"ncr", 0x005F, 0, P, 640, 480, 640},
    {"ncr", 0x0062, 0, P, 1024, 768, 1024},        {"compaq", 0x0029, 0, V, 800, 600, 100},
    {"compaq", 0x002E, 0, P, 640, 480, 1024},      {"compaq", 0x0032, 0, P, 640, 480, 1024},
    {"compaq", 0x0033, 0, P, 640, 400, 1024},      {"compaq", 0x0034, 0, P, 800, 600, 1024},
    {"compaq", 0x0038, 0, P, 1024, 768, 1024},     {"cirrus", 0x0062, 0, V, 640, 450, 80},
    {"cirrus", 0x0063, 0, V, 720, 540, 90},        {"cirrus", 0x0064, 0, V, 800, 600, 100},
    {"everex", 0x0070, 0x14, P, 640, 400, 640},    {"everex", 0x0070, 0x30, P, 640, 480, 640},
    {"everex", 0x0070, 0x02, V, 800, 600, 100},    {"everex", 0x0070, 0x31, P, 800, 600, 800},
    {"everex", 0x0070, 0x20, V, 1024, 768, 128},   {"everex", 0x0070, 0x32, P, 1024, 768, 1024},
    {"video7", 0x6F05, 0x62, V, 800, 600, 100},    {"video7", 0x6F05, 0x65, V, 1024, 768, 128},
    {"video7", 0x6F05, 0x66, P, 640, 400, 640},    {"video7", 0x6F05, 0x67, P, 640, 480, 640},
    {"video7", 0x6F05, 0x69, P, 800, 600, 800},    {"video7", 0x6F05, 0x6A, P, 1024, 768, 1024},
};

// Labels a failure with its table row, since one test runs through the whole table. The longest
// board names here need 27 characters, well within the buffer, and snprintf would cut a longer one
// short.
std::string Name(const ModeCase& c) {
  char text[48];
  std::snprintf(text, sizeof text, "%s AX=%04Xh BL=%02Xh", c.adapter, c.ax, c.bl);
  return text;
}

TEST(ChipModes, EachExtendedModeHasItsGeometryAndStartsAtBankZero) {
  for (const ModeCase& c : kModes) {
    // A new machine for each row keeps the bank, palette or mode of one case from hiding a failure
    // in the next.
    testsupport::TestPc machine(c.adapter);
    machine.Bios(c.ax, c.bl);
    const pc::ModeInfo& m = machine->GetAdapter().Mode();
    EXPECT_EQ(m.layout, c.layout) << Name(c);
    EXPECT_EQ(m.width, c.width) << Name(c);
    EXPECT_EQ(m.height, c.height) << Name(c);
    EXPECT_EQ(m.bytesPerRow, c.bytesPerRow) << Name(c);
    EXPECT_EQ(m.colors, c.layout == P ? 256 : 16) << Name(c);
    EXPECT_FALSE(machine->InTextMode()) << Name(c);
    // For example, everex with AX=0070h and BL=14h records 14h, while tseng4000 with AX=0025h
    // records 25h.
    EXPECT_EQ(machine->BiosMode(), c.bl ? c.bl : uint8_t(c.ax)) << Name(c);  // a mode in BL is recorded too
    // The window shows the start of video memory (every plane when planar).
    platform::WriteFar(0xA000, 0x0000, 0x5A);
    // Planar memory is held with the four planes side by side, so a write to offset 0 reaches
    // bytes 0 to 3. Byte 2 belongs to plane 2 and stays unchanged if the write goes to the first
    // plane alone. In a packed mode offset 0 is simply byte 0.
    EXPECT_EQ(machine->VideoMemory()[c.layout == P ? 0 : 2], 0x5A) << Name(c);
    // The drawn frame is measured as well as the recorded mode, so the two cannot drift apart
    // unnoticed.
    const pc::Frame f = machine->ScanOut();
    EXPECT_EQ(f.width, c.width) << Name(c);
    EXPECT_EQ(f.height, c.height) << Name(c);
  }
}

// Every extended mode's CRTC holds the mode's own geometry: display end,
// displayed lines without double scan, and a pitch that matches its rows.
TEST(ChipModes, EachExtendedModeProgramsItsOwnDisplayAndPitch) {
  for (const ModeCase& c : kModes) {
    testsupport::TestPc machine(c.adapter);
    machine.Bios(c.ax, c.bl);
    const pc::Adapter& a = machine->GetAdapter();
    // The last displayed line is a 10-bit number: CR12 holds bits 0-7, CR07 bit 1 is bit 8 and
    // CR07 bit 6 is bit 9. For 768 lines CR12 is FFh and CR07 is FDh, which has bit 1 clear and
    // bit 6 set: 200h + FFh + 1 = 768.
    const int lines = (a.Cr(0x12) | (a.Cr(0x07) & 0x02) << 7 | (a.Cr(0x07) & 0x40) << 3) + 1;
    EXPECT_EQ(lines, c.height) << Name(c);
    // Horizontal display end counts characters of eight pixels, less one.
    EXPECT_EQ(a.Cr(0x01) + 1, c.width / 8) << Name(c);
    // The mask leaves out bits 5 and 6, which are high bits of the vertical blank start and line
    // compare. The 800x600 value 60h therefore passes.
    EXPECT_EQ(a.Cr(0x09) & 0x9F, 0x00) << Name(c) << ": one scan line per row, no double scan";
    // The addressing mode sets the unit of CR13: 8 bytes per step for doublewords, 2 for bytes and
    // 4 for words. Doubleword is tested first because it takes precedence. A packed 800-pixel row
    // is 64h x 8 = 800, and a planar 1024-pixel row is 40h x 2 = 128.
    const bool dword = a.Cr(0x14) & 0x40, byteMode = a.Cr(0x17) & 0x40;
    EXPECT_EQ(dword, c.layout == P) << Name(c);
    EXPECT_EQ(a.Cr(0x13) * (dword ? 8 : byteMode ? 2 : 4), c.bytesPerRow) << Name(c);
    EXPECT_EQ(a.Misc() & 0x03, 0x03) << Name(c) << ": colour ports, RAM enabled";
  }
}

// The timing values themselves for each size, as the BIOS writes them.
TEST(ChipModes, ExtendedModesTakeTheTimingOfTheirSize) {
  // The file letter picks the register set: M for Miscellaneous Output, S for the sequencer and C
  // for the CRTC. M has a single register, so its index is left at 0.
  struct Row {
    const char* adapter;
    uint16_t ax, bx;
    char file;
    uint8_t index, value;
  };
  // Values can be checked against the sizes. The 350-line mode 2Dh has 5Dh in CR12, the low byte
  // of 349 = 15Dh, and VBE mode 100h has 8Fh, from 399 = 18Fh. Modes 37h and 38h share a size but
  // differ in SR04, where bit 3 turns on the chained addressing that packed pixels need.
  const Row rows[] = {
      {"vbe", 0x4F02, 0x100, 'M', 0, 0x63},    {"vbe", 0x4F02, 0x100, 'C', 0x12, 0x8F},
      {"vbe", 0x4F02, 0x100, 'C', 0x06, 0xBF}, {"vbe", 0x4F02, 0x100, 'C', 0x13, 0x50},
      {"tseng4000", 0x2E, 0, 'M', 0, 0xE3},    {"tseng4000", 0x2E, 0, 'C', 0x07, 0x3E},
      {"tseng4000", 0x2E, 0, 'C', 0x10, 0xEA}, {"tseng4000", 0x2E, 0, 'C', 0x00, 0x5F},
      {"tseng4000", 0x2D, 0, 'M', 0, 0xA3},    {"tseng4000", 0x2D, 0, 'C', 0x12, 0x5D},
      {"tseng4000", 0x30, 0, 'M', 0, 0x2B},    {"tseng4000", 0x30, 0, 'C', 0x00, 0x7B},
      {"tseng4000", 0x30, 0, 'C', 0x06, 0x6F}, {"tseng4000", 0x30, 0, 'C', 0x07, 0xF0},
      {"tseng4000", 0x30, 0, 'C', 0x09, 0x60}, {"tseng4000", 0x30, 0, 'C', 0x13, 0x64},
      {"tseng4000", 0x38, 0, 'M', 0, 0xEB},    {"tseng4000", 0x38, 0, 'C', 0x00, 0xA3},
      {"tseng4000", 0x38, 0, 'C', 0x06, 0x24}, {"tseng4000", 0x38, 0, 'C', 0x07, 0xFD},
      {"tseng4000", 0x38, 0, 'C', 0x12, 0xFF}, {"tseng4000", 0x38, 0, 'C', 0x13, 0x80},
      {"tseng4000", 0x2E, 0, 'C', 0x14, 0x60}, {"tseng4000", 0x37, 0, 'C', 0x13, 0x40},
      {"tseng4000", 0x37, 0, 'C', 0x17, 0xE3}, {"tseng4000", 0x37, 0, 'S', 0x04, 0x06},
      {"tseng4000", 0x38, 0, 'S', 0x04, 0x0E}, {"compaq", 0x2E, 0, 'C', 0x13, 0x80},
      {"cirrus", 0x63, 0, 'M', 0, 0x27},
  };
  for (const Row& r : rows) {
    testsupport::TestPc machine(r.adapter);
    machine.Bios(r.ax, r.bx);
    const pc::Adapter& a = machine->GetAdapter();
    // Any letter other than M or S is read as a CRTC register, so a mistyped one would not be
    // reported as such.
    const uint8_t value = r.file == 'M' ? a.Misc() : r.file == 'S' ? a.Sr(r.index) : a.Cr(r.index);
    EXPECT_EQ(value, r.value) << r.adapter << " " << std::hex << r.ax << "/" << r.bx << " " << r.file << int(r.index);
  }
}

// The BIOS loads the standard tables: the mode-13h DAC table for 256 colours,
// the EGA palette registers and EGA DAC table for 16 colours.
TEST(ChipModes, ExtendedModesLoadTheStandardPalettes) {
  for (const ModeCase& c : kModes) {
    testsupport::TestPc machine(c.adapter);
    machine.Bios(c.ax, c.bl);
    const pc::Adapter& a = machine->GetAdapter();
    // A packed pixel selects its DAC entry directly, so entry 2Ch is compared with the same entry
    // of the 256-colour table. A planar pixel goes through the attribute controller first: colour
    // 6 leads to the entry named by AR6. Colour 6 is a telling choice because its register holds
    // 14h, not its own number.
    const uint8_t index = c.layout == P ? 0x2C : a.Ar(6);
    const pc::Rgb6 want = c.layout == P ? pc::Vga256(0x2C) : pc::Ega64(0x14);
    // The DAC entry read below follows whatever AR6 holds, so the register needs a check of its
    // own.
    if (c.layout == V) {
      EXPECT_EQ(a.Ar(6), 0x14) << Name(c);
    }
    EXPECT_EQ(a.Dac(index)[0], want[0]) << Name(c);
    EXPECT_EQ(a.Dac(index)[1], want[1]) << Name(c);
    EXPECT_EQ(a.Dac(index)[2], want[2]) << Name(c);
  }
}

// A later standard mode finds bank 0 too, also on the boards whose bank
// takes a bit of the Miscellaneous Output register.
TEST(ChipModes, Mode13hAfterAnExtendedModeDrawsAtTheStartOfMemory) {
  for (const char* adapter : {"everex", "aheada", "aheadb", "video7", "tseng3000", "genoa", "ncr"}) {
    testsupport::TestPc machine(adapter);
    // All packed modes of the board are set one after another on the same machine, so whatever
    // they leave behind is still there when mode 13h is set.
    for (const ModeCase& c : kModes)
      if (std::string(c.adapter) == adapter && c.layout == P) machine.Bios(c.ax, c.bl);
    machine.Bios(0x0013);
    // Offset 321 is row 1, column 1 of a 320-byte row. It is not a multiple of four, so it also
    // shows that bytes follow each other in order. With a bank left selected, the byte would land
    // further up in memory.
    platform::WriteFar(0xA000, 321, 0x77);
    EXPECT_EQ(machine->VideoMemory()[321], 0x77) << adapter;
  }
}

// The Video 7 mode call also sets the standard modes.
TEST(ChipModes, Video7ModeCallSetsStandardModesToo) {
  testsupport::TestPc machine("video7");
  // The mode number goes in BL, as with the extended modes, and BL is what the BIOS records.
  // Offset 140h is 320, the start of the second row.
  machine.Bios(0x6F05, 0x13);
  EXPECT_EQ(machine->BiosMode(), 0x13);
  EXPECT_EQ(machine->GetAdapter().Mode().width, 320);
  platform::WriteFar(0xA000, 0x0140, 0x21);
  EXPECT_EQ(machine->VideoMemory()[0x140], 0x21);
}

// Modes the board does not have leave it as it was.
TEST(ChipModes, ModesOfOtherBoardsAreRefused) {
  struct Case {
    const char* adapter;
    uint16_t ax;
    uint8_t bl;
  };
  // Most of these numbers are valid on a related or different board: 38h on the tseng4000, 62h on
  // the trident8900, 63h on the aheadb. The everex and video7 rows use numbers that those boards
  // do know, but put them in AL, where they are not accepted: 14h belongs in BL with AX=0070h, and
  // 66h in BL with AX=6F05h.
  for (Case c : {Case{"tseng3000", 0x0038, 0}, Case{"tseng3000", 0x002F, 0}, Case{"trident8800", 0x0062, 0},
                 Case{"aheada", 0x0063, 0}, Case{"ct", 0x007E, 0}, Case{"paradise", 0x0060, 0},
                 Case{"everex", 0x0014, 0}, Case{"video7", 0x0066, 0}, Case{"vga", 0x002E, 0}}) {
    testsupport::TestPc machine(c.adapter);
    machine.Bios(c.ax, c.bl);
    // Both the display and the recorded mode must still be those of power-on, text mode 03h; a
    // refused call may not update one without the other.
    EXPECT_TRUE(machine->InTextMode()) << c.adapter << " " << std::hex << c.ax;
    EXPECT_EQ(machine->BiosMode(), 0x03) << c.adapter;
  }
}

}  // namespace
