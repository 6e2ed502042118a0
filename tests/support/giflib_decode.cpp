/*
 * Feeds a GIF held in memory to giflib through a read callback and copies what giflib reports into
 * plain structs. GiflibDecode walks the records in file order, carrying the latest graphic control
 * forward until an image takes it. Failures are reported through gtest expectations, so the
 * functions belong inside a running test. TestPixels stands apart and makes repeatable pixel data
 * from a seed.
 */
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

// Near the end it copies only the bytes left and returns that shorter count, 0 once all are read,
// which giflib takes as a failed read.
int ReadMemoryFile(GifFileType* gif, GifByteType* to, int count) {
  auto* file = static_cast<MemoryFile*>(gif->UserData);
  const size_t n = std::min<size_t>(size_t(count), file->bytes.size() - file->position);
  std::memcpy(to, file->bytes.data() + file->position, n);
  file->position += n;
  return int(n);
}

// A null map, as for an image without a local table, gives an empty list.
GiflibColors Colors(const ColorMapObject* map) {
  GiflibColors colors;
  for (int i = 0; map != nullptr && i < map->ColorCount; ++i) {
    const GifColorType& c = map->Colors[i];
    colors.push_back({c.Red, c.Green, c.Blue});
  }
  return colors;
}

GiflibImage ReadImage(GifFileType* gif, const GraphicsControlBlock& control) {
  const GifImageDesc& d = gif->Image;
  GiflibImage image{uint16_t(d.Left),
                    uint16_t(d.Top),
                    uint16_t(d.Width),
                    uint16_t(d.Height),
                    bool(d.Interlace),
                    d.ColorMap != nullptr,
                    {},
                    Colors(d.ColorMap),
                    control.DisposalMode,
                    control.DelayTime,
                    control.TransparentColor};
  image.rows.assign(image.height, std::vector<uint8_t>(image.width));
  // giflib hands out lines in the order the file stores them, so each goes to its place on the
  // picture: 8 interlaced rows arrive as 0, 4, 2, 6, 1, 3, 5, 7.
  for (uint16_t row : tools::StoredRowOrder(image.height, image.interlaced)) {
    EXPECT_EQ(DGifGetLine(gif, image.rows[row].data(), d.Width), GIF_OK) << GifErrorString(gif->Error);
  }
  return image;
}

// Reads an extension; a graphic control goes into control.
void ReadExtension(GifFileType* gif, GraphicsControlBlock& control) {
  int code = 0;
  GifByteType* block = nullptr;
  DGifGetExtension(gif, &code, &block);
  // block[0] is the length of the data that starts at block + 1.
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) DGifExtensionToGCB(block[0], block + 1, &control);
  while (block != nullptr) DGifGetExtensionNext(gif, &block);
}

constexpr GraphicsControlBlock NoControl{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};

}  // namespace

GiflibFile GiflibDecode(const std::vector<uint8_t>& bytes) {
  MemoryFile memory{bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&memory, ReadMemoryFile, &error);
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  if (gif == nullptr) return {};
  GiflibFile file{uint16_t(gif->SWidth), uint16_t(gif->SHeight), {}, Colors(gif->SColorMap), gif->SBackGroundColor};
  GraphicsControlBlock control = NoControl;
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  do {
    if (DGifGetRecordType(gif, &type) != GIF_OK) break;
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) != GIF_OK) break;
      file.images.push_back(ReadImage(gif, control));
      // A graphic control applies to one image only; without this the next image would inherit its
      // delay and transparency.
      control = NoControl;
    } else if (type == EXTENSION_RECORD_TYPE) {
      ReadExtension(gif, control);
    }
  } while (type != TERMINATE_RECORD_TYPE);
  // Each break above leaves type at something other than the terminator, so a file cut short fails
  // here.
  EXPECT_EQ(type, TERMINATE_RECORD_TYPE) << GifErrorString(gif->Error);
  DGifCloseFile(gif, &error);
  return file;
}

// The same arguments give the same pixels, as the unsigned arithmetic wraps at 32 bits. colours
// must be 1 to 256 for values to fit a byte. Of the 256 values of r, 40 draw a new colour, 50 step
// to the next, 80 copy the pixel above (below the first row) and the rest repeat the last value.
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
