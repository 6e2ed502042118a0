// The animation's copy of the logical screen: what of it lies on the display,
// kept in memory as screen colour numbers, so that transparent pixels show
// what is under them and the disposal methods can put back what a frame
// covered.
#pragma once
#include <cstdint>
#include <memory>

#include "viewer/frame_scan.h"

namespace viewer {

// A rectangle of screen pixels, right and bottom exclusive.
struct ScreenRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Empty() const { return Left >= Right || Top >= Bottom; }
};

struct CanvasRecord {
  // The logical screen on the display, clipped to it, and a copy of what it
  // shows (row by row); the copy of what a frame of disposal 3 covered.
  ScreenRect Canvas;
  std::unique_ptr<uint8_t[]> CanvasPixels;
  std::unique_ptr<uint8_t[]> SavedPixels;
  int32_t OriginLeft = 0, OriginTop = 0;  // the logical screen's corner
  // The frame being drawn: its rectangle on the screen unclipped and
  // clipped, its row cursor.
  ScreenRect FrameArea;
  ScreenRect FrameClip;
  uint8_t FramePass = 5;
  uint32_t FrameRow = 0;
};
extern CanvasRecord AnimationCanvas;

// The logical screen goes where the placement rules put an image of its
// size at 0, 0; the copy of it is allocated, and the saved pixels too when
// a frame restores what was under it.
void PlaceLogicalScreen(bool restores);
// Gives up the copies.
void ReleaseCanvas();

// The frame's rectangle on the screen, the part of it that is drawn, and
// its row cursor at its first row.
void PlaceFrame(const FrameRecord& frame);
// Saves what the frame covers, for its disposal.
void SaveUnderFrame();
// Puts the frame's rectangle back as its disposal says, on the screen too.
void DisposeFrame(const FrameRecord& frame);
// A loop starts on the logical screen filled with the background colour:
// the copy filled, and drawn where the first frame does not cover it.
void StartLoopCanvas(const FrameRecord& first);

// The decoded row of the frame composed over the copy and drawn where it
// lies on the logical screen; the row cursor advanced.
void ComposeFrameRow();

}  // namespace viewer
