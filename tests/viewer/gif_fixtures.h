// Fixtures of the viewer tests: a byte source over memory, a row stepper that
// records what the decoder hands over, generated files that cover the
// decoder's rules; giflib's decoding from the shared fixtures.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gif_encoder.h"
#include "support/giflib_decode.h"

namespace viewer::test {

// Makes ByteSource (and HeldBytes) deliver bytes from memory; past the end
// ByteSource delivers 0 and counts the over-read.
struct MemorySource {
  static void Use(std::vector<uint8_t> bytes);
  static size_t Position();
  static size_t OverReads();
  static const std::vector<uint8_t>& Bytes();
};

struct RecordedRow {
  uint16_t screenRow;
  std::vector<uint8_t> pixels;  // the first min(width, RowBuffer size) entries
  bool operator==(const RecordedRow&) const = default;
};

// Makes RowStepper record every row with the cursor's screen row, then move
// the cursor as the real stepper does.
struct RowRecorder {
  static void Use();
  static std::vector<RecordedRow>& Rows();
};

// A PaletteMap that is not the identity, so that a missing translation shows.
void UseShuffledPaletteMap();
uint8_t Shuffled(uint8_t pixel);

// Runs our records readers, PlaceImage and DecodeImage over every image of
// a file in memory (extensions skipped), on a screen of the given size; the
// decoder results in file order.
std::vector<int16_t> DecodeFile(const std::vector<uint8_t>& file, uint16_t screenWidth = 1024,
                                uint16_t screenHeight = 768);

// A file's bytes.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path);
// The damaged files of the regression set (tests/data/damaged).
std::filesystem::path DamagedFolder();

tools::LzwOptions Lzw(uint8_t codeSize, std::vector<uint8_t> lengths = {255},
                      tools::WhenFull whenFull = tools::WhenFull::Clear);

// One image of noise-like pixels below colours, coded with lzw.
tools::File OneImageFile(uint16_t width, uint16_t height, int colours, tools::LzwOptions lzw, bool interlaced = false,
                         uint32_t seed = 1);

struct NamedFile {
  const char* name;
  tools::File file;
};
// Well-formed files over every code size, interlacing, sub-block lengths, full
// tables with and without a clear code, data without a leading clear code,
// data past an image's last row, rows wider than RowBuffer and several
// images with local tables.
std::vector<NamedFile> FixtureFiles();

using testsupport::GiflibDecode;
using testsupport::GiflibImage;
using testsupport::TestPixels;

}  // namespace viewer::test
