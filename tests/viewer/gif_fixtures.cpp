#include "gif_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "display/display.h"
#include "display/picture.h"
#include "viewer/gif_stream.h"
#include "viewer/lzw_decoder.h"
#include "viewer/placement.h"
#include "viewer/view.h"

namespace viewer::test {

namespace {

std::vector<uint8_t> sourceBytes;
size_t sourcePosition = 0;
size_t sourceOverReads = 0;
std::vector<RecordedRow> recordedRows;

uint8_t NextMemoryByte() {
  if (sourcePosition < sourceBytes.size()) return sourceBytes[sourcePosition++];
  ++sourceOverReads;
  return 0;
}

void RecordRow() {
  const uint16_t width = std::min(ImageDescriptor.ImageWidth, display::RowBufferSize);
  recordedRows.push_back({RowCursor.Row, {display::RowBuffer.begin(), display::RowBuffer.begin() + width}});
  AdvanceRow();
}

void SkipSubBlocks() {
  SubBlock scratch;
  while (ReadSubBlock(scratch)) {
  }
}

}  // namespace

void MemorySource::Use(std::vector<uint8_t> bytes) {
  sourceBytes = std::move(bytes);
  sourcePosition = 0;
  sourceOverReads = 0;
  ByteSource = NextMemoryByte;
}
size_t MemorySource::Position() { return sourcePosition; }
size_t MemorySource::OverReads() { return sourceOverReads; }
const std::vector<uint8_t>& MemorySource::Bytes() { return sourceBytes; }

void RowRecorder::Use() {
  recordedRows.clear();
  RowStepper = RecordRow;
}
std::vector<RecordedRow>& RowRecorder::Rows() { return recordedRows; }

uint8_t Shuffled(uint8_t pixel) { return uint8_t(pixel * 7 + 3); }

void UseShuffledPaletteMap() {
  for (int i = 0; i < 256; ++i) display::PaletteMap[size_t(i)] = Shuffled(uint8_t(i));
}

std::vector<int16_t> DecodeFile(const std::vector<uint8_t>& file, uint16_t screenWidth, uint16_t screenHeight) {
  display::DisplayState.ScreenWidth = screenWidth;
  display::DisplayState.ScreenHeight = screenHeight;
  MemorySource::Use(file);
  RowRecorder::Use();
  std::vector<int16_t> results;
  ReadSignature();
  ReadScreenDescriptor();
  while (MemorySource::Position() < file.size()) {
    switch (ByteSource()) {
      case 0x2C:
        ReadImageDescriptor();
        PlaceImage();
        results.push_back(DecodeImage());
        break;
      case 0x21:
        ByteSource();
        SkipSubBlocks();
        break;
      case 0x3B: return results;
      default: break;
    }
  }
  return results;
}

}  // namespace viewer::test
