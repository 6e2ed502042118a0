// Animations: files whose images are frames on one logical screen, each with
// its graphic control (disposal, transparency, delay), played in loops.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "viewer/gif_stream.h"
#include "viewer/viewer.h"

namespace viewer {

// What a graphic control extension says of the image after it.
struct FrameControl {
  uint8_t Disposal = 0;  // 0, 1: left; 2: background; 3: what was under it
  bool HasTransparency = false;
  uint8_t TransparentIndex = 0;
  uint16_t Delay = 0;  // hundredths of a second
};

// One frame as the scan of the file found it.
struct FrameRecord {
  FrameControl Control;
  uint32_t Position = 0;                              // of its image descriptor in the file
  uint16_t Left = 0, Top = 0, Width = 0, Height = 0;  // on the logical screen
};

// A rectangle of screen pixels, right and bottom exclusive.
struct ScreenRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Empty() const { return Left >= Right || Top >= Bottom; }
};

struct AnimationRecord {
  // Markers read so far: a graphic control with a delay, a looping extension.
  bool Marked = false;
  bool Looping = false;
  uint16_t LoopCount = 0;       // 0: for ever
  FrameControl PendingControl;  // the control read last, for the next image
  // The frames and the colours of all tables in one map (global entries in
  // their places, then the rest).
  bool Playing = false;
  bool Cut = false;  // the file ends before its trailer
  std::vector<FrameRecord> Frames;
  std::array<std::array<uint8_t, 3>, 256> Colors{};
  uint16_t ColorCount = 0;
  bool LocalColors = false;
  // The screen colour of each entry of Colors, and of the background.
  std::array<uint8_t, 256> ScreenColors{};
  uint8_t BackgroundColor = 0;
  // The logical screen on the display, clipped to it, and a copy of what it
  // shows (screen colour numbers, row by row); the copy of what a frame of
  // disposal 3 covered.
  ScreenRect Canvas;
  std::unique_ptr<uint8_t[]> CanvasPixels;
  std::unique_ptr<uint8_t[]> SavedPixels;
  int32_t OriginLeft = 0, OriginTop = 0;  // the logical screen's corner
  // The frame being drawn: its rectangle on the screen unclipped and
  // clipped, its colours (256 and above: transparent), its row cursor.
  size_t Frame = 0;
  ScreenRect FrameArea;
  ScreenRect FrameClip;
  std::array<uint16_t, 256> FrameColors{};
  uint8_t FramePass = 5;
  uint32_t FrameRow = 0;
  // Playing: how long after the first loop, loops done, whether a key ended
  // it, frames drawn in all.
  uint32_t PlayOnMs = PlayUntilKey;
  uint32_t LoopsDone = 0;
  bool Stopped = false;
  bool WaitPlayed = false;  // the playing went on through the caller's wait
  uint32_t FramesDrawn = 0;
};
extern AnimationRecord Animation;

// Notes what a graphic control extension says (its first sub-block read
// into block), for the next image.
void NoteGraphicControl(const SubBlock& block);
// Notes a looping application extension (its identifier sub-block read into
// block) and reads its loop count sub-block; false when the extension's
// terminator was read.
bool NoteApplication(SubBlock& block);

// At the start of a view: nothing noted, how long the view plays on.
void StartAnimationRecord(uint32_t playOnMs);
// Gives up the screen copies; at the end of a view.
void ReleaseAnimation();

// Called by the block loop at the first image (its introducer read) of a
// file marked as an animation: scans the file, readies the screen and plays
// the first loop, up to its last frame on the screen.
void PlayFirstLoop();
// Goes on playing for the caller's wait (Animation.PlayOnMs), after the
// finished picture's beep; nothing for a still picture.
void PlayOn();

// The row stepper of an animation's frames: composes the row over what the
// screen shows and draws the part of it on the logical screen.
void StepFrameRow();

}  // namespace viewer
