// The colours of an animation: every table's colours in one palette, built
// once before the first frame, and the screen colour of each pixel value of
// the frame being drawn.
#pragma once
#include <array>
#include <cstdint>

#include "display/picture.h"
#include "viewer/frame_scan.h"

namespace viewer {

// A FrameColors entry drawn as transparent.
constexpr uint16_t TransparentColor = 0x100;

struct FrameColorsRecord {
  // The colours of all tables in one map (global entries in their places,
  // then the rest).
  std::array<std::array<uint8_t, 3>, 256> Colors{};
  uint16_t ColorCount = 0;
  bool LocalColors = false;
  // The screen colour of each entry of Colors, and of the background (the
  // screen descriptor's entry of the global table; 0 without one).
  std::array<uint8_t, 256> ScreenColors{};
  uint8_t BackgroundColor = 0;
  // The screen colour of each pixel value of the frame being drawn
  // (TransparentColor: not drawn).
  std::array<uint16_t, 256> FrameColors{};
};
extern FrameColorsRecord AnimationColors;

// The global table's colours, before the scan.
void StartAnimationColors();
// The colours of a table that are not yet among the animation's.
void AddTableColors(const display::ColorMap& map);
// The palette of the whole animation, loaded into the display; the decoder
// then hands pixel values over untranslated.
void BuildAnimationPalette();
// The screen colour of every pixel value of the frame just described.
void SetFrameColors(const FrameControl& control);

}  // namespace viewer
