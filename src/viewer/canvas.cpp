// The copy of the logical screen and the frames composed over it. The decoder
// hands each frame row over untranslated (PaletteMap is the identity during
// an animation); the row is mapped through the frame's colours and the
// composed row drawn with the mode's row writer.
#include "viewer/canvas.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "display/display.h"
#include "viewer/frame_colors.h"
#include "viewer/placement.h"
#include "viewer/view.h"

namespace viewer {

namespace {

CanvasRecord& V = AnimationCanvas;

ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

int32_t CanvasWidth() { return V.Canvas.Right - V.Canvas.Left; }

uint8_t* CanvasAt(int32_t x, int32_t y) {
  return V.CanvasPixels.get() + size_t(y - V.Canvas.Top) * size_t(CanvasWidth()) + size_t(x - V.Canvas.Left);
}

// Draws a rectangle of the copy on the screen, row by row through the mode's
// row writer.
void DrawCanvas(const ScreenRect& rect) {
  if (rect.Empty()) return;
  const size_t width = size_t(rect.Right - rect.Left);
  display::ImageWindow.Left = uint16_t(rect.Left);
  display::ImageWindow.Right = uint16_t(rect.Right);
  for (int32_t y = rect.Top; y < rect.Bottom; ++y) {
    std::memcpy(display::RowBuffer.data(), CanvasAt(rect.Left, y), width);
    display::DisplayState.ActiveRowWriter(uint16_t(y));
  }
}

// Copies a rectangle between the copy of the screen and the saved pixels.
void CopySaved(const ScreenRect& rect, bool save) {
  if (rect.Empty()) return;
  const size_t width = size_t(rect.Right - rect.Left);
  uint8_t* saved = V.SavedPixels.get();
  for (int32_t y = rect.Top; y < rect.Bottom; ++y, saved += width) {
    uint8_t* canvas = CanvasAt(rect.Left, y);
    std::memcpy(save ? saved : canvas, save ? canvas : saved, width);
  }
}

void FillCanvas(const ScreenRect& rect, uint8_t color) {
  for (int32_t y = rect.Top; y < rect.Bottom; ++y) {
    std::memset(CanvasAt(rect.Left, y), color, size_t(rect.Right - rect.Left));
  }
}

}  // namespace

CanvasRecord AnimationCanvas{};

void PlaceLogicalScreen(bool restores) {
  const uint16_t width = ScreenDescriptor.LogicalWidth;
  const uint16_t height = ScreenDescriptor.LogicalHeight;
  const Corner corner = PlacedCorner(0, 0, width, height);
  V.OriginLeft = int16_t(corner.Left);
  V.OriginTop = int16_t(corner.Top);
  const ScreenRect logical{V.OriginLeft, V.OriginTop, V.OriginLeft + width, V.OriginTop + height};
  const ScreenRect display{0, 0, display::DisplayState.ScreenWidth, display::DisplayState.ScreenHeight};
  V.Canvas = Intersection(logical, display);
  if (V.Canvas.Empty()) {
    V.Canvas = {};
    return;
  }
  const size_t size = size_t(CanvasWidth()) * size_t(V.Canvas.Bottom - V.Canvas.Top);
  V.CanvasPixels.reset(new (std::nothrow) uint8_t[size]());
  if (restores) V.SavedPixels.reset(new (std::nothrow) uint8_t[size]);
  if (!V.CanvasPixels || (restores && !V.SavedPixels)) AbortView(true);
}

void ReleaseCanvas() {
  V.CanvasPixels.reset();
  V.SavedPixels.reset();
}

// The part drawn: on the logical screen, on the display, within the decoded row.
void PlaceFrame(const FrameRecord& frame) {
  V.FrameArea = {V.OriginLeft + frame.Left, V.OriginTop + frame.Top, V.OriginLeft + frame.Left + frame.Width,
                 V.OriginTop + frame.Top + frame.Height};
  V.FrameClip = Intersection(V.FrameArea, V.Canvas);
  V.FrameClip.Right = std::min<int32_t>(V.FrameClip.Right, V.FrameArea.Left + display::RowBufferSize);
  if (V.FrameClip.Empty()) V.FrameClip = {};
  display::ImageWindow.Left = uint16_t(V.FrameClip.Left);
  display::ImageWindow.Right = uint16_t(V.FrameClip.Right);
  V.FramePass = display::ColorMaps[1].Interlaced ? 1 : 5;
  V.FrameRow = 0;
}

void SaveUnderFrame() { CopySaved(V.FrameClip, true); }

void DisposeFrame(const FrameRecord& frame) {
  if (frame.Control.Disposal == DisposalMethod::Background) {
    FillCanvas(V.FrameClip, AnimationColors.BackgroundColor);
  } else if (frame.Control.Disposal == DisposalMethod::Previous) {
    CopySaved(V.FrameClip, false);
  } else {
    return;
  }
  DrawCanvas(V.FrameClip);
}

void StartLoopCanvas(const FrameRecord& first) {
  if (V.Canvas.Empty()) return;
  FillCanvas(V.Canvas, AnimationColors.BackgroundColor);
  PlaceFrame(first);
  const ScreenRect& c = V.Canvas;
  const ScreenRect& f = V.FrameClip.Empty() ? ScreenRect{c.Left, c.Bottom, c.Left, c.Bottom} : V.FrameClip;
  DrawCanvas({c.Left, c.Top, c.Right, f.Top});
  DrawCanvas({c.Left, f.Bottom, c.Right, c.Bottom});
  DrawCanvas({c.Left, f.Top, f.Left, f.Bottom});
  DrawCanvas({f.Right, f.Top, c.Right, f.Bottom});
}

void ComposeFrameRow() {
  const int32_t y = V.FrameArea.Top + int32_t(V.FrameRow);
  if (y >= V.FrameClip.Top && y < V.FrameClip.Bottom) {
    uint8_t* row = display::RowBuffer.data();
    const uint8_t* from = row + (V.FrameClip.Left - V.FrameArea.Left);
    const int32_t width = V.FrameClip.Right - V.FrameClip.Left;
    uint8_t* canvas = CanvasAt(V.FrameClip.Left, y);
    const std::array<uint16_t, 256>& colors = AnimationColors.FrameColors;
    for (int32_t x = 0; x < width; ++x) {
      const uint16_t color = colors[from[x]];
      if (color != TransparentColor) canvas[x] = uint8_t(color);
    }
    std::memcpy(row, canvas, size_t(width));
    display::DisplayState.ActiveRowWriter(uint16_t(y));
  }
  NextRowInOrder(V.FramePass, V.FrameRow, uint32_t(0), int32_t(ImageDescriptor.ImageHeight));
}

}  // namespace viewer
