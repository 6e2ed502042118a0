#include "gif_fixtures.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "display/picture.h"
#include "viewer/gif_stream.h"
#include "viewer/lzw_decoder.h"
#include "viewer/placement.h"
#include "viewer/view.h"

namespace viewer::testing {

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

struct MemoryFile {
  const std::vector<uint8_t>& bytes;
  size_t position = 0;
};

int ReadMemoryFile(GifFileType* gif, GifByteType* to, int count) {
  auto* file = static_cast<MemoryFile*>(gif->UserData);
  const size_t n = std::min<size_t>(size_t(count), file->bytes.size() - file->position);
  std::memcpy(to, file->bytes.data() + file->position, n);
  file->position += n;
  return int(n);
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

std::vector<GiflibImage> GiflibDecode(const std::vector<uint8_t>& bytes) {
  MemoryFile file{bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&file, ReadMemoryFile, &error);
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  std::vector<GiflibImage> images;
  if (gif == nullptr) return images;
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  do {
    if (DGifGetRecordType(gif, &type) != GIF_OK) break;
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) != GIF_OK) break;
      const GifImageDesc& d = gif->Image;
      GiflibImage image{uint16_t(d.Left), uint16_t(d.Top), uint16_t(d.Width), uint16_t(d.Height), bool(d.Interlace), {}};
      for (int row = 0; row < d.Height; ++row) {
        std::vector<uint8_t> line(size_t(d.Width));
        EXPECT_EQ(DGifGetLine(gif, line.data(), d.Width), GIF_OK) << GifErrorString(gif->Error);
        image.lines.push_back(std::move(line));
      }
      images.push_back(std::move(image));
    } else if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      DGifGetExtension(gif, &code, &block);
      while (block != nullptr) DGifGetExtensionNext(gif, &block);
    }
  } while (type != TERMINATE_RECORD_TYPE);
  EXPECT_EQ(type, TERMINATE_RECORD_TYPE) << GifErrorString(gif->Error);
  DGifCloseFile(gif, &error);
  return images;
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

std::vector<uint8_t> TestPixels(uint16_t width, uint16_t height, int colours, uint32_t seed) {
  std::vector<uint8_t> pixels(size_t(width) * height);
  uint32_t state = seed * 747796405u + 2891336453u;
  uint8_t value = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    // Mostly runs of the previous value, some steps, some noise.
    const uint32_t r = state >> 24;
    if (r < 40) {
      value = uint8_t((state >> 8) % uint32_t(colours));
    } else if (r < 90) {
      value = uint8_t((value + 1) % colours);
    } else if (i >= width && r < 170) {
      value = pixels[i - width];
    }
    pixels[i] = value;
  }
  return pixels;
}

}  // namespace viewer::testing
