// Animations. The file is scanned once from its first frame to the trailer
// for the frames' controls and rectangles and for the colours of all its
// tables; then the frames are read again and drawn, each over a copy of the
// logical screen kept in memory, so that transparent pixels show what is
// under them and the disposal methods can put back what a frame covered.
// The decoder hands each frame row over untranslated (PaletteMap is the
// identity during an animation); the frame row stepper maps it through the
// frame's colours and draws the composed row with the mode's row writer.
#include "viewer/animation.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "display/display.h"
#include "display/picture.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "viewer/lzw_decoder.h"
#include "viewer/placement.h"
#include "viewer/view.h"

namespace viewer {

namespace {

using Rgb = std::array<uint8_t, 3>;

constexpr uint16_t Transparent = 0x100;  // in FrameColors
constexpr uint8_t EscCharacter = 27;
constexpr uint8_t DisposeToBackground = 2;
constexpr uint8_t DisposeToPrevious = 3;
constexpr std::array<char, 11> NetscapeLooping = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
constexpr std::array<char, 11> AnimExtsLooping = {'A', 'N', 'I', 'M', 'E', 'X', 'T', 'S', '1', '.', '0'};

AnimationRecord& A = Animation;

// ---- Colours -----------------------------------------------------------------

uint32_t Distance(const Rgb& a, const Rgb& b) {
  uint32_t sum = 0;
  for (int c = 0; c < 3; ++c) sum += uint32_t((a[c] - b[c]) * (a[c] - b[c]));
  return sum;
}

// The entry of Colors holding rgb, or the nearest when it is not there.
uint8_t FindColor(const Rgb& rgb) {
  uint16_t best = 0;
  for (uint16_t i = 0; i < A.ColorCount; ++i) {
    if (A.Colors[i] == rgb) return uint8_t(i);
    if (Distance(A.Colors[i], rgb) < Distance(A.Colors[best], rgb)) best = i;
  }
  return uint8_t(best);
}

// A colour not yet in Colors takes the next free entry; with all 256 taken,
// the nearest stands for it.
void AddColor(const Rgb& rgb) {
  if (A.ColorCount < 256 && (A.ColorCount == 0 || A.Colors[FindColor(rgb)] != rgb)) A.Colors[A.ColorCount++] = rgb;
}

// The palette of the whole animation, built once before its first frame:
// the global table alone needs nothing more than the palette in force.
void BuildAnimationPalette() {
  if (A.LocalColors) {
    display::ColorMap& map = display::ColorMaps[1];
    map.Rgb = A.Colors;
    map.HasTable = true;
    map.MaxIndex = uint16_t(A.ColorCount - 1);
    display::CurrentMap = 1;
    display::BuildPalette();
    display::LoadPalette(CurrentMode);
    display::CurrentMap = 0;
  }
  A.ScreenColors = display::PaletteMap;
  const display::ColorMap& global = display::ColorMaps[0];
  // Without a global table the background is the screen as the mode set left it.
  A.BackgroundColor = global.HasTable ? A.ScreenColors[global.Background & 0xFF] : 0;
  for (int i = 0; i < 256; ++i) display::PaletteMap[i] = uint8_t(i);
}

// The screen colour of every pixel value of the frame just described.
void SetFrameColors(const FrameControl& control) {
  const display::ColorMap& local = display::ColorMaps[1];
  for (uint16_t value = 0; value < 256; ++value) {
    const uint8_t entry = local.HasTable && value <= local.MaxIndex ? FindColor(local.Rgb[value]) : uint8_t(value);
    A.FrameColors[value] = A.ScreenColors[entry];
  }
  if (control.HasTransparency) A.FrameColors[control.TransparentIndex] = Transparent;
}

// ---- The copy of the logical screen ----------------------------------------

ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

int32_t CanvasWidth() { return A.Canvas.Right - A.Canvas.Left; }

uint8_t* CanvasAt(int32_t x, int32_t y) {
  return A.CanvasPixels.get() + size_t(y - A.Canvas.Top) * size_t(CanvasWidth()) + size_t(x - A.Canvas.Left);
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
  uint8_t* saved = A.SavedPixels.get();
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

// The logical screen goes where the placement rules put an image of its
// size at 0, 0; what of it lies on the display is kept in memory.
void PlaceLogicalScreen() {
  const uint16_t width = ScreenDescriptor.LogicalWidth;
  const uint16_t height = ScreenDescriptor.LogicalHeight;
  const Corner corner = PlacedCorner(0, 0, width, height);
  A.OriginLeft = int16_t(corner.Left);
  A.OriginTop = int16_t(corner.Top);
  const ScreenRect logical{A.OriginLeft, A.OriginTop, A.OriginLeft + width, A.OriginTop + height};
  const ScreenRect display{0, 0, display::DisplayState.ScreenWidth, display::DisplayState.ScreenHeight};
  A.Canvas = Intersection(logical, display);
  if (A.Canvas.Empty()) {
    A.Canvas = {};
    return;
  }
  const size_t size = size_t(CanvasWidth()) * size_t(A.Canvas.Bottom - A.Canvas.Top);
  A.CanvasPixels.reset(new (std::nothrow) uint8_t[size]());
  const bool restores = std::any_of(A.Frames.begin(), A.Frames.end(),
                                    [](const FrameRecord& f) { return f.Control.Disposal == DisposeToPrevious; });
  if (restores) A.SavedPixels.reset(new (std::nothrow) uint8_t[size]);
  if (!A.CanvasPixels || (restores && !A.SavedPixels)) AbortView(true);
}

// The frame's rectangle on the screen, and the part of it that is drawn: on
// the logical screen, on the display, within the decoded row.
void PlaceFrame(const FrameRecord& frame) {
  A.FrameArea = {A.OriginLeft + frame.Left, A.OriginTop + frame.Top, A.OriginLeft + frame.Left + frame.Width,
                 A.OriginTop + frame.Top + frame.Height};
  A.FrameClip = Intersection(A.FrameArea, A.Canvas);
  A.FrameClip.Right = std::min<int32_t>(A.FrameClip.Right, A.FrameArea.Left + display::RowBufferSize);
  if (A.FrameClip.Empty()) A.FrameClip = {};
}

// ---- The scan ------------------------------------------------------------------

// Passes over count bytes of the file, in bulk where the byte source holds them.
void PassOver(uint32_t count) {
  SubBlock scratch;
  while (count > 0) {
    const uint16_t wanted = uint16_t(std::min<uint32_t>(count, scratch.size()));
    uint16_t got = HeldBytes ? HeldBytes(scratch.data(), wanted) : 0;
    if (got == 0) {
      ByteSource();
      got = 1;
    }
    count -= got;
  }
}

void PassOverSubBlocks() {
  for (uint8_t length = ByteSource(); length != 0; length = ByteSource()) PassOver(length);
}

// One image of the scan: its control, rectangle and colours; its data passed over.
void ScanFrame() {
  const uint32_t position = GifFilePosition();
  ReadImageDescriptor();
  const ImageDescriptorRecord& image = ImageDescriptor;
  A.Frames.push_back(
      {A.PendingControl, position, image.ImageLeft, image.ImageTop, image.ImageWidth, image.ImageHeight});
  A.PendingControl = {};
  const display::ColorMap& local = display::ColorMaps[1];
  if (local.HasTable) {
    A.LocalColors = true;
    for (uint16_t i = 0; i <= local.MaxIndex; ++i) AddColor(local.Rgb[i]);
  }
  ByteSource();  // the code size
  PassOverSubBlocks();
}

// From the first image (its introducer read) to the trailer; comments are
// collected here, once. A file cut short is played once, up to where it ends.
void ScanAnimation() {
  const display::ColorMap& global = display::ColorMaps[0];
  if (global.HasTable) {
    std::copy_n(global.Rgb.begin(), global.MaxIndex + 1, A.Colors.begin());
    A.ColorCount = uint16_t(global.MaxIndex + 1);
  }
  try {
    ScanFrame();
    for (;;) {
      switch (ByteSource()) {
        case ImageIntroducer: ScanFrame(); break;
        case ExtensionIntroducer: ReadExtension(); break;
        case Trailer: return;
        default: break;
      }
    }
  } catch (const FileEndedSignal&) {
    A.Cut = true;
  }
}

// Makes the frame's descriptor the next thing read: on from here, or from
// the start again for an earlier frame.
void GoToFrame(const FrameRecord& frame) {
  if (GifFilePosition() > frame.Position) RewindGifFile(frame.Position);
  PassOver(frame.Position - GifFilePosition());
}

// ---- Playing ---------------------------------------------------------------------

bool UntilKey() { return A.PlayOnMs == PlayUntilKey; }

// Delays of 0 and 1 hundredth are taken as 10, as common viewers do.
uint32_t DelayMs(const FrameRecord& frame) { return frame.Control.Delay < 2 ? 100 : frame.Control.Delay * 10u; }

// Shows frame for its delay less what it was shown already, or for what is
// left of budget; false when the playing is to end (a key, or the budget
// spent).
bool ShowFor(const FrameRecord& frame, uint32_t& budget, uint32_t shownMs = 0) {
  const uint32_t ms = DelayMs(frame) - std::min(DelayMs(frame), shownMs);
  if (UntilKey()) {
    A.Stopped = platform::WaitForKey(ms);
    return !A.Stopped;
  }
  const uint32_t shown = std::min(ms, budget);
  platform::Delay(shown);
  budget -= shown;
  return budget > 0;
}

void DisposeFrame(const FrameRecord& frame) {
  if (frame.Control.Disposal == DisposeToBackground) {
    FillCanvas(A.FrameClip, A.BackgroundColor);
  } else if (frame.Control.Disposal == DisposeToPrevious) {
    CopySaved(A.FrameClip, false);
  } else {
    return;
  }
  DrawCanvas(A.FrameClip);
}

// Reads the frame's descriptor and draws it.
void DrawFrame(size_t index) {
  const FrameRecord& frame = A.Frames[index];
  GoToFrame(frame);
  ReadImageDescriptor();
  A.Frame = index;
  SetFrameColors(frame.Control);
  PlaceFrame(frame);
  if (frame.Control.Disposal == DisposeToPrevious) CopySaved(A.FrameClip, true);
  display::ImageWindow.Left = uint16_t(A.FrameClip.Left);
  display::ImageWindow.Right = uint16_t(A.FrameClip.Right);
  A.FramePass = display::ColorMaps[1].Interlaced ? 1 : 5;
  A.FrameRow = 0;
  if (DecodeImage() != DecodeDone) AbortView(true);
  ++A.FramesDrawn;
}

// A new loop starts on the logical screen as the first one did: the copy
// cleared, and drawn where the first frame does not cover it.
void StartNextLoop() {
  if (A.Canvas.Empty()) return;
  FillCanvas(A.Canvas, 0);
  PlaceFrame(A.Frames[0]);
  const ScreenRect& c = A.Canvas;
  const ScreenRect& f = A.FrameClip.Empty() ? ScreenRect{c.Left, c.Bottom, c.Left, c.Bottom} : A.FrameClip;
  DrawCanvas({c.Left, c.Top, c.Right, f.Top});
  DrawCanvas({c.Left, f.Bottom, c.Right, c.Bottom});
  DrawCanvas({c.Left, f.Top, f.Left, f.Bottom});
  DrawCanvas({f.Right, f.Top, c.Right, f.Bottom});
}

// Whether the animation plays once more: a loop count of n repeats it n
// times after the first, 0 for ever; without a looping extension it plays once.
bool LoopsAgain() {
  ++A.LoopsDone;
  return A.Looping && (A.LoopCount == 0 || A.LoopsDone <= A.LoopCount);
}

// From the first loop's last frame on, for the caller's wait.
void PlayThroughWait() {
  uint32_t budget = A.PlayOnMs;
  // The first loop's last frame has been on the screen for the finished
  // picture's beep.
  for (size_t i = A.Frame, shown = BeepMs;; shown = 0) {
    if (!ShowFor(A.Frames[i], budget, uint32_t(shown))) return;
    if (i + 1 < A.Frames.size()) {
      DisposeFrame(A.Frames[i]);
      ++i;
    } else if (LoopsAgain()) {
      StartNextLoop();
      i = 0;
    } else {
      // The last frame stays; the rest of a timed wait passes on it.
      if (!UntilKey()) platform::Delay(budget);
      return;
    }
    DrawFrame(i);
    if (A.Stopped) return;
  }
}

}  // namespace

AnimationRecord Animation{};

void NoteGraphicControl(const SubBlock& block) {
  if (block[0] < 4) return;
  A.PendingControl = {uint8_t((block[1] >> 2) & 7), (block[1] & 1) != 0, block[4], uint16_t(block[2] | block[3] << 8)};
  if (A.PendingControl.Delay != 0) A.Marked = true;
}

bool NoteApplication(SubBlock& block) {
  const auto identifier = [&](const std::array<char, 11>& name) {
    return block[0] == name.size() && std::equal(name.begin(), name.end(), block.begin() + 1);
  };
  if (!identifier(NetscapeLooping) && !identifier(AnimExtsLooping)) return true;
  A.Marked = A.Looping = true;
  const bool more = ReadSubBlock(block);
  if (more && block[0] >= 3 && block[1] == 1) A.LoopCount = uint16_t(block[2] | block[3] << 8);
  return more;
}

void StartAnimationRecord(uint32_t playOnMs) {
  Animation = {};
  Animation.PlayOnMs = playOnMs;
}

void ReleaseAnimation() {
  Animation.CanvasPixels.reset();
  Animation.SavedPixels.reset();
}

bool PlayedThroughWait() { return A.WaitPlayed; }

void PlayFirstLoop() {
  A.Playing = true;
  ScanAnimation();
  BuildAnimationPalette();
  PlaceLogicalScreen();
  display::DrawOverScreen(CurrentMode);
  RowStepper = StepFrameRow;
  uint32_t budget = PlayUntilKey;
  for (size_t i = 0; i < A.Frames.size(); ++i) {
    if (i > 0) {
      if (!ShowFor(A.Frames[i - 1], budget)) return;
      DisposeFrame(A.Frames[i - 1]);
    }
    DrawFrame(i);
    if (A.Stopped) return;
  }
  // Its frames drawn, a file cut short ends as one does.
  if (A.Cut) throw FileEndedSignal{};
}

void PlayOn() {
  if (!A.Playing) return;
  if (!A.Stopped && !A.Frames.empty()) PlayThroughWait();
  A.WaitPlayed = true;
}

void StepFrameRow() {
  if (platform::KeyPressed()) {
    if (uint8_t(platform::ReadKey()) == EscCharacter) AbortView(false);
    // Any other key ends the playing after this frame, where a key may.
    if (UntilKey()) A.Stopped = true;
  }
  const int32_t y = A.FrameArea.Top + int32_t(A.FrameRow);
  if (y >= A.FrameClip.Top && y < A.FrameClip.Bottom) {
    uint8_t* row = display::RowBuffer.data();
    const uint8_t* from = row + (A.FrameClip.Left - A.FrameArea.Left);
    const int32_t width = A.FrameClip.Right - A.FrameClip.Left;
    uint8_t* canvas = CanvasAt(A.FrameClip.Left, y);
    for (int32_t x = 0; x < width; ++x) {
      const uint16_t color = A.FrameColors[from[x]];
      if (color != Transparent) canvas[x] = uint8_t(color);
    }
    std::memcpy(row, canvas, size_t(width));
    display::DisplayState.ActiveRowWriter(uint16_t(y));
  }
  NextRowInOrder(A.FramePass, A.FrameRow, uint32_t(0), int32_t(ImageDescriptor.ImageHeight));
}

}  // namespace viewer
