// A virtual screen larger than the mode's, panned by the CRT controller: the
// offset register spaces its rows, the start address picks the point shown
// at the screen's top left corner.
#include <algorithm>

#include "display/display.h"
#include "platform/ports.h"

namespace display {

namespace {

constexpr uint16_t CrtcPort = 0x3D4;
constexpr uint32_t PlaneBytes = 0x10000;  // a plane as the planar writer's offsets reach it
constexpr uint32_t StartLimit = 0xFFFF;   // CR0C, CR0D
constexpr uint32_t OffsetLimit = 0xFF;    // CR13

uint32_t RoundedUp(uint32_t value, uint32_t step) { return (value + step - 1) / step * step; }

}  // namespace

bool PlanVirtualScreen(uint32_t width, uint32_t height, VirtualScreenRecord& screen) {
  const DisplayStateRecord& shown = DisplayState;
  // The planar modes address bytes (8 pixels a step), the 256-colour ones
  // double words (4 pixels).
  const bool planar = shown.ActiveRowWriter == WriteRowPlanar;
  if (!planar && shown.ActiveRowWriter != WriteRowBanked) return false;
  const uint32_t pixelsPerByte = planar ? 8 : 1;
  const uint32_t step = planar ? 8 : 4, bytesPerStep = planar ? 1 : 4;
  const uint32_t pitch = RoundedUp(RoundedUp(width + step, pixelsPerByte) / pixelsPerByte, 2 * bytesPerStep);
  const uint32_t memory = planar ? PlaneBytes : uint32_t(VideoMemoryKB) * 1024;
  const uint32_t lastStart = (height - std::min<uint32_t>(height, shown.ScreenHeight)) * pitch / bytesPerStep +
                             (width + step - std::min<uint32_t>(width, shown.ScreenWidth)) / step;
  if (pitch / (2 * bytesPerStep) > OffsetLimit || uint64_t(pitch) * height > memory || lastStart > StartLimit)
    return false;
  screen = {uint16_t(pitch * pixelsPerByte), uint16_t(height), uint16_t(pitch), uint8_t(step), uint8_t(bytesPerStep)};
  return true;
}

void SetVirtualPitch(const VirtualScreenRecord& screen) {
  platform::Out16(CrtcPort, uint16_t(screen.Pitch / (2 * screen.BytesPerStep) << 8 | 0x13));
}

void SetDisplayStart(const VirtualScreenRecord& screen, uint32_t x, uint32_t y) {
  const uint32_t start = y * screen.Pitch / screen.BytesPerStep + x / screen.StartStep;
  platform::Out16(CrtcPort, uint16_t((start & 0xFF00) | 0x0C));
  platform::Out16(CrtcPort, uint16_t((start & 0xFF) << 8 | 0x0D));
}

void ShowModeScreen(const VirtualScreenRecord& screen) {
  const DisplayStateRecord& shown = DisplayState;
  VirtualScreenRecord mode = screen;
  // A planar mode's rows are BytesPerRow apart in each plane, a 256-colour
  // one's a byte per pixel.
  mode.Pitch = screen.BytesPerStep == 1 ? shown.BytesPerRow : shown.ScreenWidth;
  SetVirtualPitch(mode);
  SetDisplayStart(mode, 0, 0);
}

void WriteVirtualRow(const VirtualScreenRecord& screen, uint16_t row) {
  DisplayStateRecord& state = DisplayState;
  const uint16_t width = state.ScreenWidth, bytesPerRow = state.BytesPerRow;
  state.ScreenWidth = screen.Width;
  state.BytesPerRow = screen.Pitch;
  state.ActiveRowWriter(row);
  state.ScreenWidth = width;
  state.BytesPerRow = bytesPerRow;
}

}  // namespace display
