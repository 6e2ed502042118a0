// The copy of the logical screen, the frames composed over it, and the
// screen drawn from it.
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
FrameColorsRecord& C = AnimationColors;

ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

ScreenRect Display() { return {0, 0, display::DisplayState.ScreenWidth, display::DisplayState.ScreenHeight}; }

size_t Area(const ScreenRect& r) { return r.Empty() ? 0 : size_t(r.Right - r.Left) * size_t(r.Bottom - r.Top); }

int32_t CanvasWidth() { return V.Canvas.Right - V.Canvas.Left; }

size_t CanvasIndex(int32_t x, int32_t y) {
  return size_t(y - V.Canvas.Top) * size_t(CanvasWidth()) + size_t(x - V.Canvas.Left);
}

int32_t ClipWidth() { return V.FrameClip.Right - V.FrameClip.Left; }

template <typename T>
std::unique_ptr<T[]> Allocated(size_t count) {
  std::unique_ptr<T[]> block(new (std::nothrow) T[count]);
  if (!block) AbortView(true);
  return block;
}

// One row of the screen into RowBuffer from ImageWindow.Left to .Right: the
// copy's pixels where it lies, the colour around it elsewhere.
void FillScreenRow(int32_t y) {
  const int32_t left = display::ImageWindow.Left, right = display::ImageWindow.Right;
  uint8_t* row = display::RowBuffer.data();
  const uint8_t surround = C.ScreenValues[C.SurroundSlot];
  const ScreenRect& c = V.Canvas;
  if (y < c.Top || y >= c.Bottom || right <= c.Left || left >= c.Right) {
    std::memset(row, surround, size_t(right - left));
    return;
  }
  const int32_t from = std::max(left, c.Left), to = std::min(right, c.Right);
  std::memset(row, surround, size_t(from - left));
  const uint8_t* shown = V.Shown.get() + CanvasIndex(from, y);
  uint8_t* out = row + (from - left);
  if (display::DisplayState.ColorCount >= 256) {
    std::memcpy(out, shown, size_t(to - from));  // the slots are the screen's colour numbers
  } else {
    for (int32_t x = 0; x < to - from; ++x) out[x] = C.ScreenValues[shown[x]];
  }
  std::memset(out + (to - from), surround, size_t(right - to));
}

void DrawRect(const ScreenRect& rect) {
  if (rect.Empty()) return;
  display::ImageWindow.Left = uint16_t(rect.Left);
  display::ImageWindow.Right = uint16_t(rect.Right);
  for (int32_t y = rect.Top; y < rect.Bottom; ++y) {
    FillScreenRow(y);
    display::DisplayState.ActiveRowWriter(uint16_t(y));
  }
}

// The decoded rows of the frame into the copy; with slots, the slot of each
// pixel too.
void ComposeFrame(bool withSlots) {
  const ScreenRect& clip = V.FrameClip;
  const int32_t width = ClipWidth();
  const uint16_t transparent = C.TransparentValue;
  const std::array<Color, 256> colors = C.ValueColors;
  const std::array<uint8_t, 256> slots = C.ValueSlots;
  for (int32_t y = clip.Top; y < clip.Bottom; ++y) {
    if (!V.RowsDecoded[size_t(y - clip.Top)]) continue;
    const uint8_t* values = V.Values.get() + size_t(y - clip.Top) * size_t(width);
    Color* pixels = V.Pixels.get() + CanvasIndex(clip.Left, y);
    uint8_t* shown = V.Shown.get() + CanvasIndex(clip.Left, y);
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t value = values[x];
      if (value == transparent) continue;
      pixels[x] = colors[value];
      if (withSlots) shown[x] = slots[value];
    }
  }
}

// The slots of the pixels of a rectangle whose colours changed; false when
// they do not all find one.
bool ReslotRect(const ScreenRect& rect) {
  Color last = 0;
  int16_t slot = -1;
  for (int32_t y = rect.Top; y < rect.Bottom; ++y) {
    const Color* pixels = V.Pixels.get() + CanvasIndex(rect.Left, y);
    uint8_t* shown = V.Shown.get() + CanvasIndex(rect.Left, y);
    for (int32_t x = 0; x < rect.Right - rect.Left; ++x) {
      --C.SlotPixels[shown[x]];
      if (slot < 0 || pixels[x] != last) {
        last = pixels[x];
        slot = SlotFor(last);
        if (slot < 0) return false;
      }
      shown[x] = uint8_t(slot);
      ++C.SlotPixels[size_t(slot)];
    }
  }
  return true;
}

}  // namespace

CanvasRecord AnimationCanvas{};

void PlaceLogicalScreen() {
  const uint16_t width = ScreenDescriptor.LogicalWidth;
  const uint16_t height = ScreenDescriptor.LogicalHeight;
  const Corner corner = PlacedCorner(0, 0, width, height);
  V.OriginLeft = int16_t(corner.Left);
  V.OriginTop = int16_t(corner.Top);
  const ScreenRect logical{V.OriginLeft, V.OriginTop, V.OriginLeft + width, V.OriginTop + height};
  V.Canvas = Intersection(logical, Display());
  if (V.Canvas.Empty()) {
    V.Canvas = {};
    return;
  }
  const size_t size = Area(V.Canvas);
  V.SurroundPixels = uint32_t(Area(Display()) - size);
  V.Pixels = Allocated<Color>(size);
  V.Shown = Allocated<uint8_t>(size);
  V.Values = Allocated<uint8_t>(size);
  V.RowsDecoded = Allocated<bool>(size_t(V.Canvas.Bottom - V.Canvas.Top));
}

void ReleaseCanvas() {
  V.Pixels.reset();
  V.Shown.reset();
  V.Saved.reset();
  V.Values.reset();
  V.RowsDecoded.reset();
}

void StartLoopCanvas() {
  if (V.Canvas.Empty()) return;
  std::fill_n(V.Pixels.get(), Area(V.Canvas), C.Background);
  StartLoopSlots(Area(V.Canvas), V.SurroundPixels, V.Shown.get());
  V.Disposed = {};
  V.ChooseAll = false;
  V.DrawAll = true;
}

// The part drawn: on the logical screen, on the display, within the decoded row.
void PlaceFrame(const ImageDescriptorRecord& frame) {
  V.FrameArea = {V.OriginLeft + frame.ImageLeft, V.OriginTop + frame.ImageTop,
                 V.OriginLeft + frame.ImageLeft + frame.ImageWidth, V.OriginTop + frame.ImageTop + frame.ImageHeight};
  V.FrameClip = Intersection(V.FrameArea, V.Canvas);
  V.FrameClip.Right = std::min<int32_t>(V.FrameClip.Right, V.FrameArea.Left + display::RowBufferSize);
  if (V.FrameClip.Empty()) V.FrameClip = {};
  std::fill_n(V.RowsDecoded.get(), size_t(V.FrameClip.Bottom - V.FrameClip.Top), false);
  V.FramePass = display::ColorMaps[1].Interlaced ? 1 : 5;
  V.FrameRow = 0;
}

void SaveUnderFrame() {
  const ScreenRect& clip = V.FrameClip;
  if (clip.Empty()) return;
  if (!V.Saved) V.Saved = Allocated<Color>(Area(V.Canvas));
  Color* saved = V.Saved.get();
  for (int32_t y = clip.Top; y < clip.Bottom; ++y, saved += ClipWidth()) {
    std::copy_n(V.Pixels.get() + CanvasIndex(clip.Left, y), ClipWidth(), saved);
  }
}

void DisposeFrame(const FrameRecord& frame) {
  const ScreenRect& clip = V.FrameClip;
  const DisposalMethod disposal = frame.Control.Disposal;
  if (clip.Empty() || (disposal != DisposalMethod::Background && disposal != DisposalMethod::Previous)) return;
  for (int32_t y = clip.Top; y < clip.Bottom; ++y) {
    Color* pixels = V.Pixels.get() + CanvasIndex(clip.Left, y);
    if (disposal == DisposalMethod::Background) {
      std::fill_n(pixels, ClipWidth(), C.Background);
    } else {
      std::copy_n(V.Saved.get() + size_t(y - clip.Top) * size_t(ClipWidth()), ClipWidth(), pixels);
    }
  }
  V.Disposed = clip;
  if (!V.ChooseAll && !ReslotRect(clip)) V.ChooseAll = true;
}

void KeepFrameRow() {
  const int32_t y = V.FrameArea.Top + int32_t(V.FrameRow);
  if (y >= V.FrameClip.Top && y < V.FrameClip.Bottom) {
    const size_t row = size_t(y - V.FrameClip.Top);
    const int32_t width = ClipWidth();
    uint8_t* values = V.Values.get() + row * size_t(width);
    const uint8_t* shown = V.Shown.get() + CanvasIndex(V.FrameClip.Left, y);
    // A row decoded again (data beyond the image's last row) replaces the one before.
    if (V.RowsDecoded[row]) CountFrameRow(values, shown, width, -1);
    std::memcpy(values, display::RowBuffer.data() + (V.FrameClip.Left - V.FrameArea.Left), size_t(width));
    V.RowsDecoded[row] = true;
    CountFrameRow(values, shown, width, 1);
  }
  NextRowInOrder(V.FramePass, V.FrameRow, uint32_t(0), int32_t(ImageDescriptor.ImageHeight));
}

void ShowFrame() {
  if (V.Canvas.Empty()) return;
  const bool chooseAll = V.ChooseAll || C.Approximate || !TakeFrameSlots();
  ComposeFrame(!chooseAll);
  if (chooseAll) ChooseSlots(V.Pixels.get(), Area(V.Canvas), V.SurroundPixels, V.Shown.get());
  if (LoadSlotPalette() || chooseAll || V.DrawAll) {
    DrawRect(Display());
  } else {
    DrawRect(V.Disposed);
    DrawRect(V.FrameClip);
  }
  V.Disposed = {};
  V.ChooseAll = V.DrawAll = false;
}

}  // namespace viewer
