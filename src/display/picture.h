// The records through which the viewer hands a picture to the display: the
// colour maps read from the file, the decoded row and the image's screen
// rectangle. The display owns them (ResetDisplayState puts them back); the
// viewer fills them; palettes and row writers read them.
#pragma once
#include <array>
#include <cstdint>

namespace display {

struct ColorMap {
  std::array<std::array<uint8_t, 3>, 256> Rgb{};
  bool HasTable = false;
  bool Sorted = false;
  uint16_t BitsPerPixel = 1;
  uint16_t MaxIndex = 1;
  bool IsGlobal = false;
  uint16_t Background = 0;
  uint16_t AspectRatio = 0;
  uint16_t ColorResolution = 0;
  bool Interlaced = false;
};

// [0] the global map (screen descriptor), [1] the local map (image descriptor).
extern std::array<ColorMap, 2> ColorMaps;

constexpr uint16_t RowBufferSize = 65535;
// One decoded row of screen colour numbers, as wide as a GIF image can be.
extern std::array<uint8_t, RowBufferSize> RowBuffer;

struct ImageWindowRecord {
  uint16_t Left = 0;
  uint16_t Right = 0;  // exclusive
  int16_t Top = 0;
  int16_t Bottom = 0;  // exclusive
};
extern ImageWindowRecord ImageWindow;

}  // namespace display
