// giflib's reading of a GIF file, the reference the viewer's decoding is
// compared with, and picture-like pixels to encode for such comparisons.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace testsupport {

using GiflibColors = std::vector<std::array<uint8_t, 3>>;

struct GiflibImage {
  uint16_t left, top, width, height;
  bool interlaced;
  bool localTable;
  std::vector<std::vector<uint8_t>> rows;  // image rows, top first
  GiflibColors colors = {};                // the local table
  // The graphic control before the image, as giflib reads it.
  int disposal = 0;
  int delay = 0;         // hundredths of a second
  int transparent = -1;  // -1: none
};

struct GiflibFile {
  uint16_t width, height;  // the logical screen
  std::vector<GiflibImage> images;
  GiflibColors colors = {};  // the global table
  int background = 0;
};

// giflib's reading of a whole file in memory; fails the test when giflib cannot.
GiflibFile GiflibDecode(const std::vector<uint8_t>& file);

// Pixels with runs and repeats, as pictures have them: values below colours.
std::vector<uint8_t> TestPixels(uint16_t width, uint16_t height, int colours, uint32_t seed);

}  // namespace testsupport
