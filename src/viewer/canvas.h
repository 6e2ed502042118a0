// The animation's copy of the logical screen: what of it lies on the display,
// kept in memory in true colours with the palette slot that shows each
// pixel, so that transparent pixels show what is under them, the disposal
// methods can put back what a frame covered, and the palette can be chosen
// from the composed frame. A frame is decoded into its own buffer and shown
// once complete: its palette loaded, then the parts of the screen that
// changed drawn, with no wait between, so that the screen never shows one
// frame's pixels in another's colours.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "viewer/frame_scan.h"
#include "viewer/median_cut.h"

namespace viewer {

// A rectangle of screen pixels, right and bottom exclusive.
struct ScreenRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Empty() const { return Left >= Right || Top >= Bottom; }
};

struct CanvasRecord {
  // The logical screen as placed from the screen's top left corner, clipped
  // to the display, or whole where a single view moves and fits it; the
  // logical screen's corner; the pixels of the display around it.
  ScreenRect Canvas;
  bool Whole = false;
  int32_t OriginLeft = 0, OriginTop = 0;
  uint32_t SurroundPixels = 0;
  // Row by row over Canvas: the colours, the slot each pixel is shown
  // through; the colours a frame of disposal 3 covered (over its rectangle).
  std::unique_ptr<Color[]> Pixels;
  std::unique_ptr<uint8_t[]> Shown;
  std::unique_ptr<Color[]> Saved;
  // The frame being drawn: its rectangle on the screen unclipped and
  // clipped, its row cursor, its decoded pixel values over the clipped
  // rectangle and which of its rows were decoded.
  ScreenRect FrameArea;
  ScreenRect FrameClip;
  uint8_t FramePass = 5;
  uint32_t FrameRow = 0;
  std::unique_ptr<uint8_t[]> Values;
  std::unique_ptr<bool[]> RowsDecoded;
  // What changed since the screen was drawn last: a disposed rectangle; or
  // all of it, the slots to be chosen again from the whole copy.
  ScreenRect Disposed;
  bool ChooseAll = false;
  bool DrawAll = true;  // the whole screen, the palette kept
};
extern CanvasRecord AnimationCanvas;

// The logical screen goes where the placement rules put an image of its
// size at 0, 0; the copy of it is allocated: whole for a single view of a
// logical screen larger than the display (WholeCanvasPixels at most), so
// that the viewport's keys can move and fit it while it plays.
constexpr size_t WholeCanvasPixels = size_t(4096) * 4096;
void PlaceLogicalScreen();
// Draws the copy as the viewport now says (moved, on its virtual screen,
// or reduced), from the copy alone.
void DrawCanvasAgain();
// Gives up the copies.
void ReleaseCanvas();

// A loop starts on the logical screen filled with the background colour.
void StartLoopCanvas();
// The rectangle of the frame just described on the screen, the part of it
// that is drawn, and its row cursor at its first row.
void PlaceFrame(const ImageDescriptorRecord& frame);
// Saves what the frame covers, for its disposal.
void SaveUnderFrame();
// Puts the frame's rectangle back as its disposal says; the screen shows it
// with the next frame.
void DisposeFrame(const FrameRecord& frame);

// Keeps the decoded row of the frame where it lies on the logical screen;
// the row cursor advanced.
void KeepFrameRow();
// The frame decoded (or as much of it as was) composed over the copy and
// shown.
void ShowFrame();

}  // namespace viewer
