/*
 * Runs the viewer's GIF readers and decoder on bytes in memory and builds the files they are
 * tested with. The viewer reads and hands over rows through replaceable function pointers; the two
 * Use functions point these at functions that work on the buffers below. DecodeFile sets up both,
 * walks a file's blocks and returns the decoder's results, while the rows wait in the recorder.
 * Buffers and pointers are global, so a Use call must come before the code that reads, and it
 * discards what an earlier run left.
 */
#include "gif_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>

#include "display/display.h"
#include "display/picture.h"
#include "reference/decoder_run.h"
#include "viewer/gif_stream.h"
#include "viewer/lzw_decoder.h"
#include "viewer/placement.h"
#include "viewer/view.h"

namespace viewer::test {

using tools::Image;
using tools::LzwOptions;
using tools::WhenFull;

namespace {

std::vector<uint8_t> sourceBytes;
// Never exceeds sourceBytes.size(): both readers advance it only over bytes that exist.
// HeldMemoryBytes relies on this, as its unsigned subtraction would wrap otherwise.
size_t sourcePosition = 0;
size_t sourceOverReads = 0;
std::vector<RecordedRow> recordedRows;

// Past the end the position stays put and only the count grows, so tests can tell a zero in the
// data from a missing byte.
uint8_t NextMemoryByte() {
  if (sourcePosition < sourceBytes.size()) return sourceBytes[sourcePosition++];
  ++sourceOverReads;
  return 0;
}

// Delivers what is left when fewer than count bytes remain: with 10 bytes left and a count of 64
// it copies 10 and returns 10. At the end it returns 0 and counts no over-read.
uint16_t HeldMemoryBytes(uint8_t* to, uint16_t count) {
  const size_t taken = std::min<size_t>(count, sourceBytes.size() - sourcePosition);
  std::memcpy(to, sourceBytes.data() + sourcePosition, taken);
  sourcePosition += taken;
  return uint16_t(taken);
}

void RecordRow() {
  const uint16_t width = std::min(ImageDescriptor.ImageWidth, display::RowBufferSize);
  // Copies the pixels, because RowBuffer is filled again for the next row. This must come before
  // AdvanceRow, which moves the cursor whose row is recorded here.
  recordedRows.push_back({RowCursor.Row, {display::RowBuffer.begin(), display::RowBuffer.begin() + width}});
  AdvanceRow();
}

void SkipSubBlocks() {
  SubBlock scratch;
  // The call in the condition does the reading; the loop ends when ReadSubBlock reports no further
  // sub-block.
  while (ReadSubBlock(scratch)) {
  }
}

}  // namespace

void MemorySource::Use(std::vector<uint8_t> bytes) {
  sourceBytes = std::move(bytes);
  sourcePosition = 0;
  sourceOverReads = 0;
  // Both pointers are set together because their functions share one position, so single bytes and
  // bulk reads can be mixed without losing or repeating any.
  ByteSource = NextMemoryByte;
  HeldBytes = HeldMemoryBytes;
}
size_t MemorySource::Position() { return sourcePosition; }
size_t MemorySource::OverReads() { return sourceOverReads; }
const std::vector<uint8_t>& MemorySource::Bytes() { return sourceBytes; }

// Leaves RowCursor alone: whoever starts the decoder has to place it first, as DecodeFile does
// through PlaceImage.
void RowRecorder::Use() {
  recordedRows.clear();
  RowStepper = RecordRow;
}
std::vector<RecordedRow>& RowRecorder::Rows() { return recordedRows; }

uint8_t Shuffled(uint8_t pixel) { return reference::ShuffledMap()[pixel]; }

void UseShuffledPaletteMap() { display::PaletteMap = reference::ShuffledMap(); }

std::vector<int16_t> DecodeFile(const std::vector<uint8_t>& file, uint16_t screenWidth, uint16_t screenHeight) {
  // Set before any image is read, since PlaceImage centres images on this screen.
  display::DisplayState.ScreenWidth = screenWidth;
  display::DisplayState.ScreenHeight = screenHeight;
  MemorySource::Use(file);
  RowRecorder::Use();
  std::vector<int16_t> results;
  ReadSignature();
  ReadScreenDescriptor();
  // Tests the position and not the byte, since past the end ByteSource would deliver zeros
  // forever. A file without a trailer ends here.
  while (MemorySource::Position() < file.size()) {
    switch (ByteSource()) {
      case 0x2C:
        // The introducer is already consumed, so the descriptor's first field is next. Placement
        // needs the descriptor, and decoding needs the placed cursor. A failed decode is recorded
        // too, and the loop goes on from where it stopped reading.
        ReadImageDescriptor();
        PlaceImage();
        results.push_back(DecodeImage());
        break;
      case 0x21:
        // Takes the extension's label, which would otherwise be read as a sub-block length.
        ByteSource();
        SkipSubBlocks();
        break;
      case 0x3B: return results;
      default: break;
    }
  }
  return results;
}

// Binary mode keeps line-end bytes and 0x1A as they are. A file that cannot be opened gives an
// empty vector, not an error.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A relative path, so the tests have to run from the directory that contains tests.
std::filesystem::path DamagedFolder() { return "tests/data/damaged"; }

// The colour table has 256 entries whatever colours is, so every pixel value has one. The caller
// must choose a code size that can hold the pixels: 16 colours need at least 4.
tools::File OneImageFile(uint16_t width, uint16_t height, int colours, LzwOptions lzw, bool interlaced, uint32_t seed) {
  tools::File file = tools::OneImage(width, height, std::vector<tools::Rgb>(256, tools::Rgb{1, 2, 3}),
                                     TestPixels(width, height, colours, seed), interlaced);
  std::get<Image>(file.blocks.front()).lzw = std::move(lzw);
  return file;
}

LzwOptions Lzw(uint8_t codeSize, std::vector<uint8_t> lengths, WhenFull whenFull) {
  LzwOptions lzw;
  lzw.codeSize = codeSize;
  lzw.subBlockLengths = std::move(lengths);
  lzw.whenFull = whenFull;
  return lzw;
}

namespace {

tools::File SeveralImagesFile() {
  tools::File file;
  file.width = 320;
  file.height = 200;
  file.globalTable.assign(16, tools::Rgb{9, 9, 9});
  // Size of the local table and interlacing, per image; size 0 means the image uses the 16 global
  // colours. The lefts become 0, 70, 140 and 210 and the tops 0, 35, 70 and 105, so the 61 by 29
  // images do not overlap and fit into 320 by 200.
  const std::vector<std::pair<size_t, bool>> tables = {{0, false}, {4, true}, {256, false}, {0, true}};
  uint16_t left = 0;
  for (const auto& [tableSize, interlaced] : tables) {
    Image image;
    image.left = left;
    image.top = uint16_t(left / 2);
    image.width = 61;
    image.height = 29;
    image.interlaced = interlaced;
    image.localTable.assign(tableSize, tools::Rgb{5, 6, 7});
    const int colours = tableSize ? int(tableSize) : 16;
    image.pixels = TestPixels(image.width, image.height, colours, left + 3u);
    // The table sizes are powers of two, so the trailing zeros give the bits: 4 colours need 2, 16
    // need 4 and 256 need 8. GIF allows no code size below 2.
    image.lzw.codeSize = uint8_t(std::max(2, std::countr_zero(unsigned(colours))));
    file.blocks.push_back(std::move(image));
    left = uint16_t(left + 70);
  }
  // Puts the comment between the second and the third image, so that a reader has to get past an
  // extension in mid-file.
  file.blocks.insert(file.blocks.begin() + 2, tools::Comment{"between\r"});
  return file;
}

// An image whose data holds ten rows where its descriptor has three, between
// two images as they should be.
tools::File DataPastTheLastRowFile() {
  tools::File file = OneImageFile(20, 10, 16, Lzw(4));
  const std::vector<uint8_t> data = tools::ImageData(TestPixels(20, 10, 16, 7), Lzw(4));
  // Written as raw bytes because descriptor and data disagree: width 20, height 3, no table, not
  // interlaced. Its 3 rows take 60 of the 200 pixels that follow.
  tools::Raw longer{{0x2C, 0, 0, 0, 0, 20, 0, 3, 0, 0}};
  longer.bytes.insert(longer.bytes.end(), data.begin(), data.end());
  file.blocks.emplace_back(std::move(longer));
  // Comes out right only if the decoder has read the surplus data to its terminator; otherwise the
  // rest of that data would be taken for blocks.
  file.blocks.emplace_back(std::get<Image>(file.blocks.front()));
  return file;
}

}  // namespace

std::vector<NamedFile> FixtureFiles() {
  std::vector<NamedFile> cases;
  // Indexed by code size; the first two names are unused because the loop starts at 2. NamedFile
  // keeps only the pointer, which is fine for literals.
  static const std::array<const char*, 9> codeSizeNames = {
      "", "", "CodeSize2", "CodeSize3", "CodeSize4", "CodeSize5", "CodeSize6", "CodeSize7", "CodeSize8"};
  for (uint8_t size = 2; size <= 8; ++size) {
    cases.push_back({codeSizeNames[size], OneImageFile(97, 41, 1 << size, Lzw(size))});
  }
  // Short heights leave interlace passes empty: height 1 has only the first pass, height 3 stores
  // rows 0, 2, 1 with nothing in the second pass, and height 5 is the first to use all four.
  static const std::array<std::pair<const char*, uint16_t>, 6> interlaced = {{{"Interlaced1", 1},
                                                                              {"Interlaced3", 3},
                                                                              {"Interlaced5", 5},
                                                                              {"Interlaced8", 8},
                                                                              {"Interlaced20", 20},
                                                                              {"Interlaced77", 77}}};
  for (const auto& [name, height] : interlaced) cases.push_back({name, OneImageFile(53, height, 16, Lzw(4), true)});
  static const std::array<std::pair<const char*, std::vector<uint8_t>>, 5> blocks = {
      {{"SubBlocks1", {1}},
       {"SubBlocks2", {2}},
       {"SubBlocks63", {63}},
       {"SubBlocks254", {254}},
       {"SubBlocksMixed", {1, 255, 3, 64, 200, 61, 62}}}};
  // Code size 6 starts with 7-bit codes, so with sub-blocks of one byte the second code already
  // spans two of them.
  for (const auto& [name, lengths] : blocks) cases.push_back({name, OneImageFile(131, 57, 64, Lzw(6, lengths))});
  // Noise fills all 4096 entries many times over.
  cases.push_back({"FullTableWithClear", OneImageFile(400, 300, 256, Lzw(8, {255}, WhenFull::Clear))});
  // Without a clear code the full table stays in use and the codes remain 12 bits wide to the end
  // of the image.
  cases.push_back({"FullTableWithoutClear", OneImageFile(400, 300, 256, Lzw(8, {255}, WhenFull::Keep))});
  cases.push_back({"FullTableWithoutClearSmallCodes", OneImageFile(300, 300, 4, Lzw(2, {17}, WhenFull::Keep))});
  cases.push_back({"InterlacedFullTable", OneImageFile(256, 203, 256, Lzw(8, {255}, WhenFull::Keep), true)});
  cases.push_back({"WiderThanRowBuffer", OneImageFile(2100, 4, 8, Lzw(3))});
  LzwOptions noLeadingClear = Lzw(8, {255}, WhenFull::Clear);
  noLeadingClear.clearAtStart = false;
  cases.push_back({"NoLeadingClear", OneImageFile(400, 30, 256, noLeadingClear)});
  cases.push_back({"DataPastTheLastRow", DataPastTheLastRowFile()});
  cases.push_back({"SeveralImagesLocalTables", SeveralImagesFile()});
  return cases;
}

}  // namespace viewer::test
