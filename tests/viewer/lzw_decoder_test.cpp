// The decoder against giflib over generated files, and the decoder's own
// rules for hand-made code streams.
#include "viewer/lzw_decoder.h"

#include <gtest/gtest.h>

#include <numeric>

#include "display/display.h"
#include "display/picture.h"
#include "gif_fixtures.h"
#include "support/allocation_failure.h"
#include "support/printers.h"
#include "viewer/gif_stream.h"
#include "viewer/placement.h"
#include "viewer/view.h"
#include "viewer/viewer.h"

namespace viewer {
namespace {

using test::DecodeFile;
using test::Lzw;
using test::MemorySource;
using test::RowRecorder;
using tools::Image;
using tools::LzwOptions;
using tools::WhenFull;

class DecoderTest : public ::testing::Test {
 protected:
  void SetUp() override { test::UseShuffledPaletteMap(); }
};

// ---- Against giflib -----------------------------------------------------------

class GiflibComparison : public DecoderTest, public ::testing::WithParamInterface<test::NamedFile> {};

TEST_P(GiflibComparison, RowsEqualGiflibLinesInCursorOrder) {
  const std::vector<uint8_t> bytes = tools::Encode(GetParam().file);
  const std::vector<test::GiflibImage> expected = test::GiflibDecode(bytes).images;
  ASSERT_FALSE(expected.empty());
  const std::vector<int16_t> results = DecodeFile(bytes);
  EXPECT_EQ(results, std::vector<int16_t>(expected.size(), DecodeDone));
  EXPECT_EQ(MemorySource::OverReads(), 0u);

  size_t next = 0;
  const std::vector<test::RecordedRow>& rows = RowRecorder::Rows();
  for (const test::GiflibImage& image : expected) {
    // The cursor's rows for this image, as PlaceImage centres it (all images
    // here are smaller than the 1024 x 768 screen).
    const uint16_t top = uint16_t(image.top + (image.height < 768 ? 384 - image.height / 2 : 0));
    const std::vector<uint16_t> order = tools::StoredRowOrder(image.height, image.interlaced);
    for (size_t k = 0; k < order.size(); ++k, ++next) {
      ASSERT_LT(next, rows.size()) << "image rows missing";
      std::vector<uint8_t> line = image.rows[order[k]];
      line.resize(std::min<size_t>(line.size(), display::RowBufferSize));
      for (uint8_t& p : line) p = test::Shuffled(p);
      EXPECT_EQ(rows[next].pixels, line) << "row " << k << " of an image at " << image.left;
      EXPECT_EQ(rows[next].screenRow, uint16_t(top + order[k])) << "row " << k;
    }
  }
  EXPECT_EQ(next, rows.size()) << "more rows than giflib has lines";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GiflibComparison, ::testing::ValuesIn(test::FixtureFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Hand-made code streams ----------------------------------------------------

using Codes = std::vector<std::pair<uint16_t, uint8_t>>;

// Image data of one code size from explicit codes, then a trailer byte.
std::vector<uint8_t> DataOf(uint8_t codeSize, const Codes& codes, std::vector<uint8_t> lengths = {255},
                            bool terminator = true) {
  std::vector<uint8_t> data{codeSize};
  const std::vector<uint8_t> blocks = tools::SubBlocks(tools::PackCodes(codes), lengths, terminator);
  data.insert(data.end(), blocks.begin(), blocks.end());
  data.push_back(0x3B);
  return data;
}

// Decodes one image of the given width from data; the pixels of every row
// handed over, concatenated, untranslated (identity PaletteMap).
std::vector<uint8_t> DecodePixels(const std::vector<uint8_t>& data, uint16_t width, int16_t* result = nullptr,
                                  uint16_t height = 1000) {
  std::iota(display::PaletteMap.begin(), display::PaletteMap.end(), uint8_t(0));
  ImageDescriptor = {0, 0, width, height};
  display::ImageWindow = {0, width, 0, int16_t(height)};
  RowCursor = {5, 0};
  MemorySource::Use(data);
  RowRecorder::Use();
  const int16_t r = DecodeImage();
  if (result != nullptr) *result = r;
  std::vector<uint8_t> pixels;
  for (const auto& row : RowRecorder::Rows()) pixels.insert(pixels.end(), row.pixels.begin(), row.pixels.end());
  if (width == 0) {
    // Rows of width 0 carry no stored pixels; count them instead.
    pixels.assign(RowRecorder::Rows().size(), 0);
  }
  return pixels;
}

TEST_F(DecoderTest, CodeSizeOutsideTwoToEightFailsAfterReadingIt) {
  for (uint8_t size : {0, 1, 9, 12, 255}) {
    MemorySource::Use({size, 1, 0x44, 0});
    RowRecorder::Use();
    EXPECT_EQ(DecodeImage(), BadCodeSize) << int(size);
    EXPECT_EQ(MemorySource::Position(), 1u);
  }
}

TEST_F(DecoderTest, NoTableMemoryFailsBeforeReadingAnything) {
  testsupport::FailNextArrayAllocationAbove(ReadBufferSize);
  MemorySource::Use(DataOf(2, {{4, 3}, {5, 3}}));
  EXPECT_EQ(DecodeImage(), NoTableMemory);
  EXPECT_EQ(MemorySource::Position(), 0u);
}

using testsupport::PrintTo;

struct CodeCase {
  const char* name;
  uint8_t codeSize;
  Codes codes;
  std::vector<uint8_t> pixels;
};

class CodeStream : public DecoderTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(CodeStream, DecodesToPixels) {
  int16_t result = -9;
  const std::vector<uint8_t> data = DataOf(GetParam().codeSize, GetParam().codes);
  // One pixel per row, so that every stored pixel shows.
  EXPECT_EQ(DecodePixels(data, 1, &result), GetParam().pixels);
  EXPECT_EQ(result, DecodeDone);
  EXPECT_EQ(MemorySource::OverReads(), 0u);
  EXPECT_LT(MemorySource::Position(), data.size()) << "the trailer was read";
}

// Code size 2: clear 4, end 5, first free 6.
INSTANTIATE_TEST_SUITE_P(Rules, CodeStream,
                         ::testing::Values(
                             // Code 6 = NextFree: the string of OldCode (1) and its first character.
                             CodeCase{"CodeEqualToNextFree", 2, {{4, 3}, {1, 3}, {6, 3}, {5, 3}}, {1, 1, 1}},
                             // Code 7 above NextFree 6 decodes like 6.
                             CodeCase{"CodeAboveNextFree", 2, {{4, 3}, {2, 3}, {7, 3}, {5, 3}}, {2, 2, 2}},
                             // Without a leading clear code the first code is a root, as after a
                             // clear: it adds no entry, and 6 is then 1 and its first character.
                             CodeCase{"FirstCodeNotAClear", 2, {{1, 3}, {6, 3}, {5, 3}}, {1, 1, 1}},
                             // The end code first ends the image, as after any string.
                             CodeCase{"EndCodeFirst", 2, {{5, 3}, {1, 3}, {5, 3}}, {}},
                             // A clear code right after a clear code is stored as PaletteMap[4].
                             CodeCase{"ClearAfterClear", 2, {{4, 3}, {4, 3}, {5, 3}}, {4}},
                             // The end code right after a clear code is a pixel too.
                             CodeCase{"EndAfterClear", 2, {{4, 3}, {5, 3}, {5, 3}}, {5}},
                             // Code size 8: a code above 255 after a clear is stored by its low 8 bits.
                             CodeCase{"CodeAbove255AfterClear", 8, {{256, 9}, {300, 9}, {257, 9}}, {44}},
                             // Width grows after entry 7 (2 << 2 minus 1) has been added: codes
                             // 6 and 7 are added by the 2nd and 3rd codes, so the 4th is 4 bits.
                             CodeCase{"WidthGrowsAfterEntryWidthLimitMinusOne",
                                      2,
                                      {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {7, 4}, {5, 4}},
                                      {0, 1, 2, 1, 2}},
                             // A later clear code starts over at code size + 1 bits.
                             CodeCase{"ClearRestartsWidth",
                                      2,
                                      {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {4, 4}, {3, 3}, {6, 3}, {5, 3}},
                                      {0, 1, 2, 3, 3, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DecoderTest, SelfReferringEntryEndsTheImage) {
  // 7 after a clear is a root; the next 7s make entry 7 its own prefix, and
  // the last 7 then walks a chain that never reaches a root.
  int16_t result = -9;
  const std::vector<uint8_t> data = DataOf(2, {{4, 3}, {7, 3}, {7, 3}, {7, 3}, {7, 4}, {0, 4}, {5, 4}});
  const std::vector<uint8_t> pixels = DecodePixels(data, 1, &result);
  EXPECT_EQ(result, DecodeDone);
  EXPECT_EQ(pixels, (std::vector<uint8_t>{7, 0, 0, 7, 0, 0, 0})) << "the image ends at the endless chain";
  EXPECT_EQ(MemorySource::OverReads(), 0u);
}

TEST_F(DecoderTest, ImageWidthZeroHandsEveryPixelOverAsARow) {
  EXPECT_EQ(DecodePixels(DataOf(2, {{4, 3}, {1, 3}, {6, 3}, {5, 3}}), 0).size(), 3u);
}

TEST_F(DecoderTest, IncompleteLastRowIsNotHandedOver) {
  // Six pixels in rows of four: one row.
  const std::vector<uint8_t> data = DataOf(2, {{4, 3}, {1, 3}, {6, 3}, {7, 3}, {5, 4}});
  EXPECT_EQ(DecodePixels(data, 4), (std::vector<uint8_t>{1, 1, 1, 1}));
}

TEST_F(DecoderTest, DataEndingBeforeTheEndCodeStopsAtTheTerminator) {
  LzwOptions lzw = Lzw(4, {7});
  lzw.endCode = false;
  const std::vector<uint8_t> pixels = test::TestPixels(40, 10, 16, 5);
  std::vector<uint8_t> data = tools::ImageData(pixels, lzw);
  data.push_back(0x3B);
  int16_t result = -9;
  EXPECT_EQ(DecodePixels(data, 40, &result), pixels);
  EXPECT_EQ(result, DecodeDone);
  EXPECT_EQ(MemorySource::Position(), data.size() - 1) << "the terminator is read, the trailer is not";
}

// The window's last fill ends at the terminator with 62 or 63 bytes and the
// end code starts in byte 61 or 62: it is found in the kept tail, and the
// byte after the terminator stays in the stream.
TEST_F(DecoderTest, EndCodeInTheKeptTailOfTheLastFill) {
  int found = 0;
  for (uint16_t n = 1; n < 400 && found < 4; ++n) {
    const std::vector<uint8_t> pixels = test::TestPixels(n, 1, 16, 11);
    const auto codes = tools::LzwCodes(pixels, Lzw(4));
    size_t endBit = 0;
    for (size_t i = 0; i + 1 < codes.size(); ++i) endBit += codes[i].second;
    const size_t dataBytes = tools::PackCodes(codes).size();
    if ((dataBytes != 62 && dataBytes != 63) || endBit / 8 < 61) continue;
    ++found;
    std::vector<uint8_t> data = tools::ImageData(pixels, Lzw(4));
    data.push_back(0x3B);
    int16_t result = -9;
    EXPECT_EQ(DecodePixels(data, n, &result), pixels) << n;
    EXPECT_EQ(result, DecodeDone);
    EXPECT_EQ(MemorySource::Position(), data.size() - 1) << n;
  }
  EXPECT_GT(found, 0) << "no image size put the end code there";
}

// Data that goes on past the image's last row: the rows are handed over up to
// that row, and the rest of the data is read to its terminator, whatever it
// holds, however many sub-blocks it spans.
TEST_F(DecoderTest, DataPastTheLastRowIsSkippedToTheTerminator) {
  struct Case {
    const char* name;
    uint16_t width, height;
    std::vector<uint8_t> lengths;
  };
  const std::vector<uint8_t> pixels = test::TestPixels(40, 30, 16, 9);
  for (const Case& c : {Case{"one pixel", 1, 1, {255}}, Case{"three rows", 40, 3, {255}},
                        Case{"three rows, short sub-blocks", 40, 3, {5}}, Case{"no rows", 40, 0, {7}}}) {
    std::vector<uint8_t> data = tools::ImageData(pixels, Lzw(4, c.lengths));
    data.push_back(0x3B);
    int16_t result = -9;
    const std::vector<uint8_t> decoded = DecodePixels(data, c.width, &result, c.height);
    EXPECT_EQ(decoded, std::vector<uint8_t>(pixels.begin(), pixels.begin() + c.width * c.height)) << c.name;
    EXPECT_EQ(RowRecorder::Rows().size(), c.height) << c.name;
    EXPECT_EQ(result, DecodeDone) << c.name;
    EXPECT_EQ(MemorySource::Position(), data.size() - 1) << c.name << ": the terminator is read, the trailer is not";
  }
}

// A row writer may use RowBuffer as it likes while its row is handed over
// (an animation's frame composes the screen's row there): the pixels of the
// next row the decoder already holds survive it, whatever the width.
TEST_F(DecoderTest, PixelsOfTheNextRowSurviveARowStepperThatOverwritesRowBuffer) {
  static std::vector<uint8_t> handedOver;
  for (const uint16_t width : {uint16_t(1), uint16_t(3), uint16_t(9), uint16_t(40), uint16_t(61)}) {
    const std::vector<uint8_t> pixels = test::TestPixels(width, 30, 16, 3);
    std::iota(display::PaletteMap.begin(), display::PaletteMap.end(), uint8_t(0));
    ImageDescriptor = {0, 0, width, 30};
    MemorySource::Use(tools::ImageData(pixels, Lzw(4)));
    handedOver.clear();
    RowStepper = [] {
      const auto row = display::RowBuffer.begin();
      handedOver.insert(handedOver.end(), row, row + ImageDescriptor.ImageWidth);
      std::fill_n(row, 4096, uint8_t(0xEE));
    };
    EXPECT_EQ(DecodeImage(), DecodeDone) << width;
    EXPECT_EQ(handedOver, pixels) << width;
  }
}

TEST_F(DecoderTest, RowsWiderThanTheScreenAreKeptWhole) {
  // Runs of one value per third of a row; every pixel of every row reaches
  // RowBuffer, also past column 32768.
  for (const uint16_t width : {uint16_t(2100), uint16_t(33686)}) {
    std::vector<uint8_t> pixels(size_t(width) * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i % width) * 3 / width + 1);
    const std::vector<uint8_t> decoded = DecodePixels(tools::ImageData(pixels, Lzw(2)), width);
    ASSERT_EQ(RowRecorder::Rows().size(), 3u) << width;
    for (size_t row = 0; row < 3; ++row) {
      const std::vector<uint8_t> expected(pixels.begin() + ptrdiff_t(row * width),
                                          pixels.begin() + ptrdiff_t((row + 1) * width));
      EXPECT_EQ(RowRecorder::Rows()[row].pixels, expected) << width << " row " << row;
    }
  }
}

}  // namespace
}  // namespace viewer
