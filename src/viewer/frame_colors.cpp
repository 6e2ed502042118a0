// The animation's palette: a colour not yet among the animation's takes the
// next free entry; with all 256 taken, the nearest stands for it.
#include "viewer/frame_colors.h"

#include <algorithm>

#include "display/display.h"
#include "viewer/gif_stream.h"

namespace viewer {

namespace {

using Rgb = std::array<uint8_t, 3>;

FrameColorsRecord& C = AnimationColors;

uint32_t Distance(const Rgb& a, const Rgb& b) {
  uint32_t sum = 0;
  for (int c = 0; c < 3; ++c) sum += uint32_t((a[c] - b[c]) * (a[c] - b[c]));
  return sum;
}

// The entry of Colors holding rgb, or the nearest when it is not there.
uint8_t FindColor(const Rgb& rgb) {
  uint16_t best = 0;
  for (uint16_t i = 0; i < C.ColorCount; ++i) {
    if (C.Colors[i] == rgb) return uint8_t(i);
    if (Distance(C.Colors[i], rgb) < Distance(C.Colors[best], rgb)) best = i;
  }
  return uint8_t(best);
}

void AddColor(const Rgb& rgb) {
  if (C.ColorCount < 256 && (C.ColorCount == 0 || C.Colors[FindColor(rgb)] != rgb)) C.Colors[C.ColorCount++] = rgb;
}

}  // namespace

FrameColorsRecord AnimationColors{};

void StartAnimationColors() {
  const display::ColorMap& global = display::ColorMaps[0];
  if (!global.HasTable) return;
  std::copy_n(global.Rgb.begin(), global.MaxIndex + 1, C.Colors.begin());
  C.ColorCount = uint16_t(global.MaxIndex + 1);
}

void AddTableColors(const display::ColorMap& map) {
  C.LocalColors = true;
  for (uint16_t i = 0; i <= map.MaxIndex; ++i) AddColor(map.Rgb[i]);
}

// The global table alone needs nothing more than the palette in force.
void BuildAnimationPalette() {
  if (C.LocalColors) {
    display::ColorMap all;
    all.Rgb = C.Colors;
    all.HasTable = true;
    all.MaxIndex = uint16_t(C.ColorCount - 1);
    display::BuildPalette(all);
    display::LoadPalette(CurrentMode);
  }
  C.ScreenColors = display::PaletteMap;
  const display::ColorMap& global = display::ColorMaps[0];
  C.BackgroundColor = global.HasTable ? C.ScreenColors[global.Background & 0xFF] : 0;
  for (int i = 0; i < 256; ++i) display::PaletteMap[i] = uint8_t(i);
}

void SetFrameColors(const FrameControl& control) {
  const display::ColorMap& local = display::ColorMaps[1];
  for (uint16_t value = 0; value < 256; ++value) {
    const uint8_t entry = local.HasTable && value <= local.MaxIndex ? FindColor(local.Rgb[value]) : uint8_t(value);
    C.FrameColors[value] = C.ScreenColors[entry];
  }
  if (control.HasTransparency) C.FrameColors[control.TransparentIndex] = TransparentColor;
}

}  // namespace viewer
