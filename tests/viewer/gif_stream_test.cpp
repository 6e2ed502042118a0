// The records readers and the block loop, over bytes in memory.
#include "viewer/gif_stream.h"

#include <gtest/gtest.h>

#include "display/display.h"
#include "display/picture.h"
#include "gif_fixtures.h"
#include "support/reset.h"
#include "support/test_pc.h"
#include "toolkit/screen.h"
#include "view_fixture.h"
#include "viewer/placement.h"
#include "viewer/view.h"
#include "viewer/viewer.h"

namespace viewer {
namespace {

using test::MemorySource;

// Signature and screen descriptor take 6 + 7 = 13 bytes, with sizes low byte first: 320 becomes
// 0x40, 0x01. The caller must make tableBytes agree with packed: 0x80 announces two colours, so 6
// bytes. Background 3 and aspect 49 are values the tests look for again.
std::vector<uint8_t> Header(uint8_t packed, size_t tableBytes, uint16_t width = 320, uint16_t height = 200) {
  std::vector<uint8_t> bytes{
      'G',    'I', 'F', '8', '9', 'a', uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8),
      packed, 3,   49};
  // Counting bytes make each entry recognisable: entry 1 is 3, 4, 5. In a table of 768 bytes the
  // values start over after 255.
  for (size_t i = 0; i < tableBytes; ++i) bytes.push_back(uint8_t(i));
  return bytes;
}

// What the packed byte must turn into. 0x95 is 1001 0101 in binary: a table, resolution bits 001
// for 2, not sorted, and size bits 101 for 6 bits per pixel, hence a highest index of 63 and 64 *
// 3 = 192 table bytes.
struct ScreenCase {
  uint8_t packed;
  size_t tableBytes;
  bool hasTable, sorted;
  uint16_t bitsPerPixel, maxIndex, colorResolution;
};

TEST(ReadScreenDescriptor, PackedFieldAndTable) {
  for (const ScreenCase& c :
       {ScreenCase{0x07, 0, false, false, 8, 255, 1}, ScreenCase{0xF7, 768, true, false, 8, 255, 8},
        ScreenCase{0x80, 6, true, false, 1, 1, 1}, ScreenCase{0x2A, 0, false, true, 3, 7, 3},
        ScreenCase{0x95, 192, true, false, 6, 63, 2}}) {
    // All cases share one test, so fields and table entries of the previous case would otherwise
    // still be there and could hide a missing assignment.
    testsupport::ResetProgramAndMachine();
    std::vector<uint8_t> bytes = Header(c.packed, c.tableBytes);
    // An introducer that must stay unread; the position check below would notice if it were taken.
    bytes.push_back(0x2C);
    MemorySource::Use(bytes);
    ReadSignature();
    ReadScreenDescriptor();
    const display::ColorMap& map = display::ColorMaps[0];
    EXPECT_EQ(ScreenDescriptor.LogicalWidth, 320);
    EXPECT_EQ(ScreenDescriptor.LogicalHeight, 200);
    EXPECT_EQ(map.HasTable, c.hasTable) << int(c.packed);
    EXPECT_EQ(map.Sorted, c.sorted) << int(c.packed);
    EXPECT_EQ(map.BitsPerPixel, c.bitsPerPixel) << int(c.packed);
    EXPECT_EQ(map.MaxIndex, c.maxIndex) << int(c.packed);
    EXPECT_EQ(map.ColorResolution, c.colorResolution) << int(c.packed);
    EXPECT_TRUE(map.IsGlobal);
    EXPECT_EQ(map.Background, 3);
    EXPECT_EQ(map.AspectRatio, 49);
    EXPECT_EQ(MemorySource::Position(), 13 + c.tableBytes) << "the next byte is the block introducer";
    if (c.hasTable) {
      EXPECT_EQ(map.Rgb[1], (std::array<uint8_t, 3>{3, 4, 5}));
    }
  }
}

TEST(ReadImageDescriptor, FieldsAndLocalTableKeepEntriesAboveMaxIndex) {
  // An entry above the four colours read below. Its survival shows that a smaller table replaces
  // only its own entries.
  display::ColorMaps[1].Rgb[5] = {9, 9, 9};
  // Starts at the left field, behind the introducer. Width is 30 + 1 * 256 = 286. 0xE1 sets the
  // table, interlace and sort bits, and its size bits 001 mean 4 colours, so 9 + 12 = 21 bytes are
  // read.
  MemorySource::Use({1, 0, 2, 0, 30, 1, 4, 0, 0xE1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21});
  ReadImageDescriptor();
  EXPECT_EQ(ImageDescriptor.ImageLeft, 1);
  EXPECT_EQ(ImageDescriptor.ImageTop, 2);
  EXPECT_EQ(ImageDescriptor.ImageWidth, 286);
  EXPECT_EQ(ImageDescriptor.ImageHeight, 4);
  const display::ColorMap& map = display::ColorMaps[1];
  EXPECT_TRUE(map.HasTable);
  EXPECT_TRUE(map.Interlaced);
  EXPECT_TRUE(map.Sorted);
  EXPECT_FALSE(map.IsGlobal);
  EXPECT_EQ(map.MaxIndex, 3);
  EXPECT_EQ(map.Rgb[3], (std::array<uint8_t, 3>{19, 20, 21}));
  EXPECT_EQ(map.Rgb[5], (std::array<uint8_t, 3>{9, 9, 9}));
  EXPECT_EQ(MemorySource::Position(), 21u);
}

// Runs whole streams through ReadGifStream and looks at the picture on the emulated machine, where
// the tests above call single readers.
class BlockLoop : public test::ViewTest {
 protected:
  // Runs the block loop over bytes with the real row stepper; returns the
  // number of bytes it read.
  size_t Run(const std::vector<uint8_t>& bytes) {
    RowStepper = StepRow;
    MemorySource::Use(bytes);
    ReadGifStream();
    // Checked on every run: a stream that ends in a trailer gives no reason to read beyond its
    // last byte.
    EXPECT_EQ(MemorySource::OverReads(), 0u);
    return MemorySource::Position();
  }
};

TEST_F(BlockLoop, SignatureDescriptorAndTrailerEnterTheModeAndDrawNothing) {
  std::vector<uint8_t> bytes = Header(0x07, 0);
  bytes.push_back(0x3B);
  bytes.push_back(0x2C);  // never read
  EXPECT_EQ(Run(bytes), bytes.size() - 1);
  EXPECT_TRUE(display::GraphicsActive);
  EXPECT_EQ(CurrentMode, 0x13);
  const pc::Frame frame = machine->ScanOut();
  // Compares with the first pixel and not with a fixed colour, so the test depends only on the
  // screen being uniform.
  EXPECT_TRUE(std::all_of(frame.pixels.begin(), frame.pixels.end(), [&](uint32_t p) { return p == frame.pixels[0]; }));
}

TEST_F(BlockLoop, ExtensionsAndStrayBytesArePassedOver) {
  std::vector<uint8_t> bytes = Header(0x80, 6);
  // Stray bytes, an application extension of three sub-blocks holding
  // introducer values, a graphic control extension, a stray zero.
  const std::vector<uint8_t> blocks = {0x00, 0x17, 0xFF, 0x21, 0xFF, 3, 'a', 'b', 'c', 2, 0x3B, 0x2C,
                                       1,    0x21, 0,    0x21, 0xF9, 4, 1,   2,   3,   4, 0,    0x00};
  bytes.insert(bytes.end(), blocks.begin(), blocks.end());
  bytes.push_back(0x3B);
  // The application extension carries 0x3B, 0x2C and 0x21 as data. A loop that looked for
  // introducers inside sub-blocks would stop at that 0x3B and report a smaller position.
  EXPECT_EQ(Run(bytes), bytes.size());
}

TEST_F(BlockLoop, ImageWithoutLocalTableKeepsTheGlobalMap) {
  tools::File file = test::SmallPicture(16, 8, true);
  const std::vector<uint8_t> bytes = tools::Encode(file);
  Run(bytes);
  // The image's descriptor is still read into map 1, as its interlace flag shows, but without a
  // table it must not replace the active palette.
  EXPECT_EQ(display::PaletteEntries, display::ColorMaps[0].MaxIndex + 1) << "the global palette stays";
  EXPECT_TRUE(display::ColorMaps[1].Interlaced);
  EXPECT_FALSE(display::ColorMaps[1].HasTable);
}

TEST_F(BlockLoop, ImageWithoutTableAfterOneWithATableUsesThatTable) {
  tools::File file = test::SmallPicture(16, 8);
  auto first = std::get<tools::Image>(file.blocks[0]);
  // All 16 entries are the same colour, so every pixel of the image shows it and the picture's
  // pattern does not matter.
  first.localTable.assign(16, tools::Rgb{200, 40, 0});
  first.left = 0;
  auto second = std::get<tools::Image>(file.blocks[0]);
  // Moves the second image clear of the first, which is 16 pixels wide, so that each can be
  // checked by itself.
  second.left = 100;
  file.blocks = {first, second};
  Run(tools::Encode(file));
  // Both images are drawn in the first image's local colours.
  const pc::Frame frame = machine->ScanOut();
  const uint32_t local = test::ScreenColour({200, 40, 0});
  // Images are centred on the 320-pixel screen: 160 - 16 / 2 = 152 is the first image's left
  // column, and the second one's is 100 further, at 252. Two pixels of each are checked in screen
  // row 100.
  for (int x : {152, 153, 252, 253}) EXPECT_EQ(frame.pixels[size_t(100 * 320 + x)], local) << x;
}

}  // namespace
}  // namespace viewer
