// Fixtures of the viewer tests: a byte source over memory, a row stepper that
// records what the decoder hands over; giflib's decoding from the shared
// fixtures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gif_encoder.h"
#include "support/giflib_decode.h"

namespace viewer::test {

// Makes ByteSource deliver bytes from memory; past the end it delivers 0 and
// counts the over-read.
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

using testsupport::GiflibDecode;
using testsupport::GiflibImage;
using testsupport::TestPixels;

}  // namespace viewer::test
