// The copy of the logical screen, the frames composed over it, and the
// screen drawn from it.
#include "viewer/canvas.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "display/display.h"
#include "viewer/fit.h"
#include "viewer/frame_colors.h"
#include "viewer/placement.h"
#include "viewer/view.h"
#include "viewer/viewport.h"

namespace viewer {

namespace {

CanvasRecord& V = AnimationCanvas;
FrameColorsRecord& C = AnimationColors;

ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

ScreenRect Display() { return {0, 0, display::DisplayState.ScreenWidth, display::DisplayState.ScreenHeight}; }

// What the screen shows at full size from the viewport's origin on.
ScreenRect View() {
  const display::DisplayStateRecord& screen = display::DisplayState;
  return {Viewport.OriginX, Viewport.OriginY, Viewport.OriginX + screen.ScreenWidth,
          Viewport.OriginY + screen.ScreenHeight};
}

// The placed logical screen and the display together: what a virtual
// screen holds.
ScreenRect Plane() {
  const display::DisplayStateRecord& screen = display::DisplayState;
  return {0, 0, std::max<int32_t>(V.Canvas.Right, screen.ScreenWidth),
          std::max<int32_t>(V.Canvas.Bottom, screen.ScreenHeight)};
}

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

// Row y of the plane from column left to right into RowBuffer: the copy's
// pixels where it lies, the colour around it elsewhere.
void FillPlaneRow(int32_t y, int32_t left, int32_t right) {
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

// Draws a rectangle of the plane at full size where the screen shows it:
// moved by the viewport's origin, or on the virtual screen.
void DrawFullSize(const ScreenRect& rect) {
  const ViewportRecord& v = Viewport;
  const ScreenRect shown = Intersection(rect, v.OnVirtual ? Plane() : View());
  if (shown.Empty()) return;
  const int32_t dx = v.OnVirtual ? int32_t(v.Shift) : -v.OriginX, dy = v.OnVirtual ? 0 : -v.OriginY;
  display::ImageWindow.Left = uint16_t(shown.Left + dx);
  display::ImageWindow.Right = uint16_t(shown.Right + dx);
  for (int32_t y = shown.Top; y < shown.Bottom; ++y) {
    FillPlaneRow(y, shown.Left, shown.Right);
    if (v.OnVirtual) {
      display::WriteVirtualRow(v.Virtual, uint16_t(y));
    } else {
      display::DisplayState.ActiveRowWriter(uint16_t(y + dy));
    }
  }
}

// The screen value of the copy's pixel (x, y) from its corner, for a
// reduction that samples.
uint8_t SampleShown(int32_t x, int32_t y) {
  return C.ScreenValues[V.Shown[size_t(y) * size_t(CanvasWidth()) + size_t(x)]];
}

// Draws the reduced screen pixels that cover a rectangle of the plane.
void DrawFitted(const ScreenRect& rect) {
  const ScreenRect part = Intersection(rect, V.Canvas);
  if (part.Empty()) return;
  DrawCanvasFit(V.Pixels.get(), part.Left - V.Canvas.Left, part.Top - V.Canvas.Top, part.Right - V.Canvas.Left,
                part.Bottom - V.Canvas.Top);
}

void DrawRect(const ScreenRect& rect) {
  if (rect.Empty()) return;
  if (Viewport.Fitted) {
    DrawFitted(rect);
  } else {
    DrawFullSize(rect);
  }
}

// All that the screen shows of the copy.
void DrawAll() {
  if (Viewport.Fitted) {
    DrawFitted(V.Canvas);
    DrawCanvasFitAgain(C.Surround);
  } else {
    DrawFullSize(Viewport.OnVirtual ? Plane() : View());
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
  const display::DisplayStateRecord& screen = display::DisplayState;
  const uint16_t width = ScreenDescriptor.LogicalWidth;
  const uint16_t height = ScreenDescriptor.LogicalHeight;
  const Corner corner = PlacedCorner(0, 0, width, height);
  V.OriginLeft = int16_t(corner.Left);
  V.OriginTop = int16_t(corner.Top);
  const ScreenRect logical{V.OriginLeft, V.OriginTop, V.OriginLeft + width, V.OriginTop + height};
  const ScreenRect shown = Intersection(logical, Display());
  V.Whole = Viewport.Keys == PictureKeys::MoveAndFit && (width > screen.ScreenWidth || height > screen.ScreenHeight) &&
            Area(logical) <= WholeCanvasPixels;
  V.Canvas = V.Whole ? logical : shown;
  if (shown.Empty()) {
    V.Canvas = {};
    return;
  }
  const size_t size = Area(V.Canvas);
  V.SurroundPixels = uint32_t(Area(Display()) - Area(shown));
  V.Pixels = Allocated<Color>(size);
  V.Shown = Allocated<uint8_t>(size);
  V.Values = Allocated<uint8_t>(size);
  V.RowsDecoded = Allocated<bool>(size_t(V.Canvas.Bottom - V.Canvas.Top));
  NoteMovable();
}

void ReleaseCanvas() {
  V.Pixels.reset();
  V.Shown.reset();
  V.Saved.reset();
  V.Values.reset();
  V.RowsDecoded.reset();
  ReleaseCanvasFit();
}

void DrawCanvasAgain() {
  const ViewportRecord& v = Viewport;
  // Back from the virtual screen, the mode's own pitch and start.
  if (v.Pannable && !v.OnVirtual) display::ShowModeScreen(v.Virtual);
  if (!v.Fitted) {
    ReleaseCanvasFit();
  } else if (!CanvasFitStarted()) {
    StartCanvasFit(uint16_t(CanvasWidth()), uint16_t(V.Canvas.Bottom - V.Canvas.Top), SampleShown);
  }
  DrawAll();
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
  const bool newPalette = C.SlotsChanged;
  if (LoadSlotPalette() || chooseAll || V.DrawAll) {
    DrawAll();
  } else {
    DrawRect(V.Disposed);
    DrawRect(V.FrameClip);
    // Reduced pixels show the nearest of the colours in force, which changed.
    if (newPalette && Viewport.Fitted) DrawCanvasFitAgain(C.Surround);
  }
  V.Disposed = {};
  V.ChooseAll = V.DrawAll = false;
}

}  // namespace viewer
