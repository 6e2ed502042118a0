// The moving and fitting keys of a single view: the origin of a picture
// larger than the screen, and the picture drawn again from it.
#include "viewer/viewport.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "display/display.h"
#include "display/picture.h"
#include "platform/keyboard.h"
#include "viewer/animation.h"
#include "viewer/canvas.h"
#include "viewer/gif_stream.h"
#include "viewer/placement.h"

namespace viewer {

namespace {

// A moving key and how far it moves the view, in eighths of the screen;
// ToCorner goes as far as the picture reaches.
struct MoveKey {
  uint8_t Scan;
  int32_t Across, Down;
};
constexpr int32_t ToCorner = 1 << 20;
constexpr std::array<MoveKey, 8> MoveKeys = {{
    {0x48, 0, -1},                 // Up
    {0x50, 0, 1},                  // Down
    {0x4B, -1, 0},                 // Left
    {0x4D, 1, 0},                  // Right
    {0x49, 0, -8},                 // PgUp
    {0x51, 0, 8},                  // PgDn
    {0x47, -ToCorner, -ToCorner},  // Home
    {0x4F, ToCorner, ToCorner},    // End
}};

// Extended keys come with character 0, or E0h from the enhanced keyboard's own keys.
const MoveKey* MoveKeyOf(uint16_t key) {
  const uint8_t character = uint8_t(key), scan = uint8_t(key >> 8);
  if (character != 0 && character != 0xE0) return nullptr;
  const auto found = std::find_if(MoveKeys.begin(), MoveKeys.end(), [&](const MoveKey& m) { return m.Scan == scan; });
  return found == MoveKeys.end() ? nullptr : &*found;
}

bool IsFitKey(uint16_t key) { return uint8_t(key) == 'Z' || uint8_t(key) == 'z'; }

// The origin moved by eighths of the screen, kept where the screen shows
// picture only (0 when the picture is not larger that way).
int32_t MovedOrigin(int32_t origin, int32_t eighths, int32_t screen, int32_t plane) {
  const int64_t moved = int64_t(origin) + int64_t(eighths) * screen / 8;
  return int32_t(std::clamp<int64_t>(moved, 0, std::max(0, plane - screen)));
}

// Shows the picture as the viewport now says: at full size where it fits
// in video memory by the start address alone, once it is drawn on the
// virtual screen with its origin on a start step; else drawn again. A
// picture that cannot be drawn is not moved any more.
// An animation is drawn again from the copy of its logical screen, a still
// picture read again.
void ShowViewport() {
  ViewportRecord& v = Viewport;
  const bool panned = v.Pannable && !v.Fitted;
  const uint32_t step = v.Virtual.StartStep;
  if (!panned || !v.OnVirtual || (v.Shift + uint32_t(v.OriginX)) % step != 0) {
    v.OnVirtual = panned;
    if (panned) v.Shift = (step - uint32_t(v.OriginX) % step) % step;
    if (Animation.Playing) {
      DrawCanvasAgain();
    } else if (!RedrawGifFile()) {
      v.Movable = v.OnVirtual = false;
      return;
    }
    if (!panned) return;
    display::SetVirtualPitch(v.Virtual);
  }
  display::SetDisplayStart(v.Virtual, v.Shift + uint32_t(v.OriginX), uint32_t(v.OriginY));
}

// Draws the row of RowBuffer that the row cursor stands at, moved right by
// dx and down by dy, where it lands on a target width x height pixels large.
void DrawMovedRow(int32_t dx, int32_t dy, int32_t width, int32_t height, void (*write)(uint16_t row)) {
  const int32_t y = int32_t(RowCursor.Row) + dy;
  display::ImageWindowRecord& window = display::ImageWindow;
  const display::ImageWindowRecord placed = window;
  const int32_t left = int32_t(placed.Left) + dx;
  const int32_t from = std::max(left, 0);
  const int32_t to = std::min(left + uint16_t(placed.Right - placed.Left), width);
  if (y < 0 || y >= height || from >= to) return;
  uint8_t* row = display::RowBuffer.data();
  std::memmove(row, row + (from - left), size_t(to - from));
  window.Left = uint16_t(from);
  window.Right = uint16_t(to);
  write(uint16_t(y));
  window = placed;
}

void WriteVirtualRow(uint16_t row) { display::WriteVirtualRow(Viewport.Virtual, row); }

}  // namespace

ViewportRecord Viewport{};

void StartViewport(std::string_view path, PictureKeys keys) {
  Viewport = {};
  Viewport.Keys = keys;
  Viewport.Path = path;
}

void NoteMovable() {
  const display::DisplayStateRecord& screen = display::DisplayState;
  Viewport.PlaneWidth = ScreenDescriptor.LogicalWidth;
  Viewport.PlaneHeight = ScreenDescriptor.LogicalHeight;
  Viewport.Movable = Viewport.Keys == PictureKeys::MoveAndFit && display::GraphicsActive &&
                     (!Animation.Playing || AnimationCanvas.Whole) &&
                     (Viewport.PlaneWidth > screen.ScreenWidth || Viewport.PlaneHeight > screen.ScreenHeight);
  // The virtual screen holds the picture as placed: a side shorter than the
  // screen's is centred on it.
  Viewport.Pannable = Viewport.Movable &&
                      display::PlanVirtualScreen(uint32_t(std::max<int32_t>(Viewport.PlaneWidth, screen.ScreenWidth)),
                                                 uint32_t(std::max<int32_t>(Viewport.PlaneHeight, screen.ScreenHeight)),
                                                 Viewport.Virtual);
}

void EndMoving() { Viewport.Movable = false; }

bool MovePicture(uint16_t key) {
  if (IsFitKey(key)) {
    Viewport.Fitted = !Viewport.Fitted;
    ShowViewport();
    return true;
  }
  const MoveKey* move = MoveKeyOf(key);
  if (move == nullptr) return false;
  if (Viewport.Fitted) return true;  // the whole picture is shown already
  const display::DisplayStateRecord& screen = display::DisplayState;
  const int32_t x = MovedOrigin(Viewport.OriginX, move->Across, screen.ScreenWidth, Viewport.PlaneWidth);
  const int32_t y = MovedOrigin(Viewport.OriginY, move->Down, screen.ScreenHeight, Viewport.PlaneHeight);
  if (x == Viewport.OriginX && y == Viewport.OriginY) return true;
  Viewport.OriginX = x;
  Viewport.OriginY = y;
  ShowViewport();
  return true;
}

bool TakePlayingKey(uint16_t key) {
  if (Viewport.Movable && MovePicture(key)) return true;
  Viewport.HeldKey = key;
  return false;
}

uint16_t ReadPictureKey() {
  for (;;) {
    const uint16_t key = Viewport.HeldKey ? *std::exchange(Viewport.HeldKey, std::nullopt) : platform::ReadKey();
    if (!Viewport.Movable || !MovePicture(key)) return key;
  }
}

void StepPannedRow() {
  const display::DisplayStateRecord& screen = display::DisplayState;
  DrawMovedRow(-Viewport.OriginX, -Viewport.OriginY, screen.ScreenWidth, screen.ScreenHeight, screen.ActiveRowWriter);
  AdvanceRow();
}

void StepVirtualRow() {
  DrawMovedRow(int32_t(Viewport.Shift), 0, Viewport.Virtual.Width, Viewport.Virtual.Height, WriteVirtualRow);
  AdvanceRow();
}

}  // namespace viewer
