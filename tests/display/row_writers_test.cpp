/*
 * Checks each row writer by loading one row of pixels and drawing it on an emulated adapter. The
 * result is read in one of three ways: as bytes in the far segments, as colours in the scanned-out
 * frame, or as port writes in a trace. A mode and its geometry are set before a row is drawn,
 * because the expected offsets and the clipping follow from them. The banked tests draw on a plain
 * VGA under a Tseng chipset number, so bank switches appear in the trace while the window itself
 * stays put.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "display_fixture.h"
#include "platform/farmem.h"

namespace display {
namespace {

using test::DisplayTest;

class RowWritersTest : public DisplayTest {
 protected:
  // Enters a mode as the viewer does: selection's geometry, then the mode.
  void Enter(uint8_t mode, uint16_t width, uint16_t bytesPerRow) {
    DisplayState.ScreenWidth = width;
    DisplayState.BytesPerRow = bytesPerRow;
    EnterGraphicsMode(mode);
  }
  std::vector<uint8_t> Far(uint16_t segment, uint16_t offset, uint32_t count) {
    std::vector<uint8_t> bytes(count);
    platform::CopyFromFar(bytes.data(), segment, offset, count);
    return bytes;
  }
  static std::vector<uint8_t> Pattern(size_t count) {
    std::vector<uint8_t> p(count);
    // Because 7 is odd, 256 bytes in a row are all different, so a row that lands a few bytes off
    // cannot match by chance.
    for (size_t k = 0; k < count; ++k) p[k] = uint8_t(k * 7 + 1);
    return p;
  }
  // The Bit Mask values written in a trace.
  static std::vector<uint8_t> BitMasks(const std::vector<pc::PortAccess>& trace) {
    std::vector<uint8_t> masks;
    for (const pc::PortAccess& a : trace) {
      // A word written to 3CEh carries the register index in its low byte and the value in its
      // high byte: 0408h sets the Bit Mask to 04h. Masks written as two separate bytes are not
      // collected.
      if (a.write && a.port == 0x3CE && a.width == 16 && (a.value & 0xFF) == 0x08)
        masks.push_back(uint8_t(a.value >> 8));
    }
    return masks;
  }
  // The frame's pixels of one row, as colour classes: equal RGB, equal value.
  std::vector<uint32_t> FrameRow(int row, int from, int count) {
    // The frame is scanned out anew on each call, so two calls compare the screen as it stands at
    // each. The columns asked for must lie inside the frame, as nothing checks them.
    const pc::Frame frame = Machine().ScanOut();
    return {frame.pixels.begin() + row * frame.width + from, frame.pixels.begin() + row * frame.width + from + count};
  }
};

TEST_F(RowWritersTest, PlanarMasksAndOffsets) {
  Enter(0x12, 640, 80);
  SetRow(5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  const auto trace = Trace([] { WriteRowPlanar(3); });
  // The mask for a column is 80h shifted right by the column modulo 8. Column 5 gives 04h, column
  // 8 starts the next byte with 80h, and the last column, 14, gives 02h.
  EXPECT_EQ(BitMasks(trace), (std::vector<uint8_t>{0x04, 0x02, 0x01, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02}));
  // The pixels land at columns 5 to 14 of row 3 in their colours, nothing else.
  EXPECT_EQ(FrameRow(3, 4, 12)[0], FrameRow(0, 0, 1)[0]);
  // Index 11 of a slice from column 4 is column 15, the first one after the row.
  EXPECT_EQ(FrameRow(3, 4, 12)[11], FrameRow(0, 0, 1)[0]);
  SetRow(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  WriteRowPlanar(7);
  EXPECT_EQ(FrameRow(3, 5, 10), FrameRow(7, 0, 10));
  // The comparison above would also hold if all colours looked alike, so the ten must differ
  // pairwise.
  for (uint8_t k = 0; k < 10; ++k) {
    for (uint8_t j = 0; j < k; ++j)
      EXPECT_NE(FrameRow(7, k, 1), FrameRow(7, j, 1)) << "colours " << int(k) << " " << int(j);
  }
}

// Drawing the same row twice must erase it: 9 XOR 9 is 0, which shows as black.
TEST_F(RowWritersTest, PlanarWritesXorWithTheScreen) {
  Enter(0x10, 640, 80);
  SetRow(0, {9, 9, 9, 9});
  const uint32_t black = FrameRow(0, 0, 1)[0];
  WriteRowPlanar(2);
  EXPECT_NE(FrameRow(2, 0, 1)[0], black);
  WriteRowPlanar(2);
  EXPECT_EQ(FrameRow(2, 0, 4), std::vector<uint32_t>(4, black));
}

TEST_F(RowWritersTest, PlanarUsesBytesPerRow) {
  Enter(0x0D, 320, 40);
  SetRow(8, {12});
  // Column 8 of row 1 is byte 40 + 1. With a row length of 80 the pixel would land at byte 81,
  // which is row 2 on this screen, and the last check would fail.
  WriteRowPlanar(1);
  const uint32_t black = FrameRow(0, 0, 1)[0];
  EXPECT_NE(FrameRow(1, 8, 1)[0], black);
  EXPECT_EQ(FrameRow(2, 8, 1)[0], black);
}

TEST_F(RowWritersTest, CgaPacking) {
  struct Case {
    const char* what;
    uint8_t mode;
    uint16_t width;
    RowWriter writer;
    uint16_t row, left;
    std::vector<uint8_t> pixels;
    uint16_t offset;
    std::vector<uint8_t> bytes;  // from offset; the byte after them is untouched
  };
  // The leftmost pixel takes the highest bits, and odd rows lie 8192 bytes after the even ones. In
  // the first case columns 2 and 3 hold 1 and 2, giving 06h, and the next byte packs 3, 1, 2 and
  // an empty pixel as D8h. Row 5 of mode 06h starts at 8192 + 2 * 80.
  const Case cases[] = {
      {"05h row 0 from column 2", 0x05, 320, WriteRowCga4, 0, 2, {1, 2, 3, 1, 2}, 0, {0x06, 0xD8}},
      {"05h pixels keep two bits", 0x05, 320, WriteRowCga4, 0, 0, {0xFF, 0x04, 0x05, 0x02}, 0, {0xC6}},
      {"05h centred at column 10", 0x05, 320, WriteRowCga4, 4, 10, {3}, 160 + 2, {0x0C}},
      {"06h row 1 from column 16", 0x06, 640, WriteRowCga2, 1, 16, {1, 0, 1, 1, 0, 0, 0, 1, 1}, 8192 + 2, {0xB1, 0x80}},
      {"06h odd row 5 from column 3", 0x06, 640, WriteRowCga2, 5, 3, {3, 1}, 8192 + 160, {0x18}},
  };
  for (const Case& c : cases) {
    UseAdapter("vga");
    Enter(c.mode, c.width, 80);
    // The filler also covers the bytes to be drawn. The zero bits expected beside the pixels
    // therefore show that whole bytes are replaced, not merged with the screen.
    const std::vector<uint8_t> filler(c.bytes.size() + 1, 0x5A);
    platform::CopyToFar(0xB800, c.offset, filler.data(), uint32_t(filler.size()));
    SetRow(c.left, c.pixels);
    c.writer(c.row);
    std::vector<uint8_t> expected = c.bytes;
    expected.push_back(0x5A);
    EXPECT_EQ(Far(0xB800, c.offset, uint32_t(expected.size())), expected) << c.what;
  }
}

// Rows wider than the screen are cut at its right edge; a row that starts at
// or beyond it draws nothing.
TEST_F(RowWritersTest, EveryWriterClipsAtTheRightEdge) {
  struct Case {
    const char* what;
    uint8_t mode;
    uint16_t width;
    RowWriter writer;
    uint16_t left, count;
    uint16_t segment, nextRowOffset;  // the first byte of the following row
  };
  const Case cases[] = {
      {"05h, 320 pixels from column 2", 0x05, 320, WriteRowCga4, 2, 320, 0xB800, 80},
      {"05h, starting beyond the edge", 0x05, 320, WriteRowCga4, 320, 8, 0xB800, 80},
      {"06h, 700 pixels", 0x06, 640, WriteRowCga2, 0, 700, 0xB800, 80},
      {"13h, 40 pixels from column 300", 0x13, 320, WriteRowLinear, 300, 40, 0xA000, 320},
      {"13h, starting at the edge", 0x13, 320, WriteRowLinear, 320, 40, 0xA000, 320},
  };
  for (const Case& c : cases) {
    UseAdapter("vga");
    Enter(c.mode, c.width, 80);
    const uint8_t marker = 0x5A;
    // In the CGA modes offset 80 is the start of row 2, since row 1 lies in the other half of the
    // memory. An unclipped row 0 would run into it.
    platform::WriteFar(c.segment, c.nextRowOffset, marker);
    std::vector<uint8_t> pixels(c.count, 0xFF);
    SetRow(c.left, pixels);
    c.writer(0);
    EXPECT_EQ(platform::ReadFar(c.segment, c.nextRowOffset), marker) << c.what;
  }
}

TEST_F(RowWritersTest, PlanarClipsAtTheRightEdge) {
  Enter(0x12, 640, 80);
  SetRow(630, std::vector<uint8_t>(20, 15));
  // Of 20 pixels from column 630, ten fit before column 640, and each drawn pixel sets one mask.
  EXPECT_EQ(BitMasks(Trace([] { WriteRowPlanar(3); })).size(), 10u);
  const uint32_t black = FrameRow(0, 0, 1)[0];
  // Unclipped, columns 640 to 649 of row 3 would show up as the first ten of row 4.
  EXPECT_EQ(FrameRow(4, 0, 10), std::vector<uint32_t>(10, black));
  SetRow(640, {15});
  EXPECT_TRUE(BitMasks(Trace([] { WriteRowPlanar(3); })).empty());
}

TEST_F(RowWritersTest, LinearRowIsOneBlockAtItsOffset) {
  Enter(0x13, 320, 80);
  // Row 199 starts at 199 * 320 = 63680, so this is the byte just before it. The BytesPerRow of 80
  // plays no part in that offset.
  platform::WriteFar(0xA000, 63679, 0x5A);
  const std::vector<uint8_t> row = Pattern(320);
  SetRow(0, row);
  WriteRowLinear(199);
  EXPECT_EQ(Far(0xA000, 63680, 320), row);
  EXPECT_EQ(platform::ReadFar(0xA000, 63679), 0x5A);
}

TEST_F(RowWritersTest, BiosPixelWriterCallsTheBiosPerPixel) {
  Enter(0x12, 640, 80);
  SetRow(3, {1, 2, 3, 4, 5});
  WriteRowPlanar(9);
  // Both rows start out black, so it makes no difference here whether a writer XORs or replaces.
  // The ten columns take in the blank ones on either side of the five pixels.
  WriteRowBiosPixel(7);
  // The same colours at the same columns as the planar writer's.
  EXPECT_EQ(FrameRow(7, 0, 10), FrameRow(9, 0, 10));
}

// The banked writer on a Tseng 4000 register sequence: its bank switches show
// in the trace as writes to port 3CDh, its bytes in the 64 KB window.
class BankedWriterTest : public RowWritersTest {
 protected:
  void SetUp() override {
    RowWritersTest::SetUp();
    EnterGraphicsMode(0x13);  // a 64 KB window at A000h on the plain VGA
    // Set after the mode, so that the mode is entered as on a plain VGA and the Tseng number
    // governs just the bank switches that follow.
    ChipsetId = Tseng4000;
  }
  static std::vector<uint16_t> Banks(const std::vector<pc::PortAccess>& trace) {
    std::vector<uint16_t> banks;
    for (const pc::PortAccess& a : trace) {
      if (a.write && a.port == 0x3CD) banks.push_back(uint16_t(a.value & 0x0F));
    }
    return banks;
  }
};

TEST_F(BankedWriterTest, RowsAndWindowCrossings) {
  struct Case {
    const char* what;
    uint16_t width, row, left, count, currentBank;
    std::vector<uint16_t> banks;  // SetBank calls, in order
    uint16_t endBank;
    uint32_t firstOffset;  // of RowBuffer[0] in the window
  };
  // Row 102 at width 640 starts at 65280, so 256 bytes fit in bank 0 and 384 go to bank 1. Row 63
  // at width 1024 ends exactly at 65536, and bank 1 is expected to be selected although no byte is
  // left for it.
  const Case cases[] = {
      {"fast path", 1024, 10, 0, 1024, 0, {}, 0, 10240},
      {"fast path in bank 2", 640, 250, 5, 100, 2, {}, 2, (250u * 640 + 5) & 0xFFFF},
      {"640 wide row 102 crosses", 640, 102, 0, 640, 0, {1}, 1, 65280},
      {"the same row from bank 3", 640, 102, 0, 640, 3, {0, 1}, 1, 65280},
      {"row ending on the window end", 1024, 63, 0, 1024, 0, {1}, 1, 64512},
      {"row starting a window", 1024, 64, 0, 1024, 0, {1}, 1, 0},
      {"clipped at the right edge", 640, 5, 600, 100, 0, {}, 0, 5 * 640 + 600},
  };
  for (const Case& c : cases) {
    DisplayState.ScreenWidth = c.width;
    // Set directly, without a port write, so that the trace holds just the switches made by the
    // writer.
    DisplayState.CurrentBank = c.currentBank;
    const uint16_t drawn = std::min<uint16_t>(c.count, uint16_t(c.width - c.left));
    std::vector<uint8_t> row = Pattern(c.count);
    SetRow(c.left, row);
    const auto trace = Trace([&] { WriteRowBanked(c.row); });
    EXPECT_EQ(Banks(trace), c.banks) << c.what;
    EXPECT_EQ(DisplayState.CurrentBank, c.endBank) << c.what;
    const uint32_t head = std::min<uint32_t>(drawn, 0x10000 - c.firstOffset);
    EXPECT_EQ(Far(0xA000, uint16_t(c.firstOffset), head), std::vector<uint8_t>(row.begin(), row.begin() + head))
        << c.what;
    // The window does not move on this board, so the bytes meant for the next bank land at the
    // start of the same 64 KB.
    if (head < drawn) {
      EXPECT_EQ(Far(0xA000, 0, drawn - head), std::vector<uint8_t>(row.begin() + head, row.begin() + drawn)) << c.what;
    }
  }
}

TEST_F(BankedWriterTest, ClippedRowWritesNothingBeyondTheEdge) {
  DisplayState.ScreenWidth = 640;
  // Row 5 from column 600 has room for 40 bytes. The other 60 would start here, at the first byte
  // of row 6.
  platform::WriteFar(0xA000, 6 * 640, 0x5A);
  SetRow(600, std::vector<uint8_t>(100, 0xEE));
  WriteRowBanked(5);
  EXPECT_EQ(platform::ReadFar(0xA000, 6 * 640), 0x5A);
  SetRow(640, {1, 2});
  // Row 600 lies in bank 5, yet the trace must be empty: a row with nothing to draw must not
  // switch banks either.
  EXPECT_TRUE(Trace([] { WriteRowBanked(600); }).empty());
}

}  // namespace
}  // namespace display
