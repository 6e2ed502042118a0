#include "support/giflib_decode.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "gif_encoder.h"

namespace testsupport {
namespace {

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

GiflibImage ReadImage(GifFileType* gif) {
  const GifImageDesc& d = gif->Image;
  GiflibImage image{uint16_t(d.Left), uint16_t(d.Top), uint16_t(d.Width), uint16_t(d.Height), bool(d.Interlace),
                    d.ColorMap != nullptr, {}};
  image.rows.assign(image.height, std::vector<uint8_t>(image.width));
  for (uint16_t row : tools::StoredRowOrder(image.height, image.interlaced)) {
    EXPECT_EQ(DGifGetLine(gif, image.rows[row].data(), d.Width), GIF_OK) << GifErrorString(gif->Error);
  }
  return image;
}

void SkipExtension(GifFileType* gif) {
  int code = 0;
  GifByteType* block = nullptr;
  DGifGetExtension(gif, &code, &block);
  while (block != nullptr) DGifGetExtensionNext(gif, &block);
}

}  // namespace

GiflibFile GiflibDecode(const std::vector<uint8_t>& bytes) {
  MemoryFile memory{bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&memory, ReadMemoryFile, &error);
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  if (gif == nullptr) return {};
  GiflibFile file{uint16_t(gif->SWidth), uint16_t(gif->SHeight), {}};
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  do {
    if (DGifGetRecordType(gif, &type) != GIF_OK) break;
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) != GIF_OK) break;
      file.images.push_back(ReadImage(gif));
    } else if (type == EXTENSION_RECORD_TYPE) {
      SkipExtension(gif);
    }
  } while (type != TERMINATE_RECORD_TYPE);
  EXPECT_EQ(type, TERMINATE_RECORD_TYPE) << GifErrorString(gif->Error);
  DGifCloseFile(gif, &error);
  return file;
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

}  // namespace testsupport
