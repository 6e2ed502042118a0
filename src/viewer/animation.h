// Animations: files whose images are frames on one logical screen, each with
// its graphic control (disposal, transparency, delay), played in loops.
#pragma once
#include <cstdint>

#include "viewer/frame_scan.h"
#include "viewer/viewer.h"

namespace viewer {

struct AnimationRecord {
  bool Playing = false;
  // The frame on the screen.
  FrameRecord Frame;
  // Playing: how long after the first loop, loops done, whether a key ended
  // it, frames drawn in all.
  uint32_t PlayOnMs = PlayUntilKey;
  uint32_t LoopsDone = 0;
  bool Stopped = false;
  bool WaitPlayed = false;  // the playing went on through the caller's wait
  uint32_t FramesDrawn = 0;
};
extern AnimationRecord Animation;

// At the start of a view: nothing noted, how long the view plays on.
void StartAnimationRecord(uint32_t playOnMs);
// Gives up the screen copies; at the end of a view.
void ReleaseAnimation();

// Called by the block loop at the first image (its introducer read) of a
// file marked as an animation: readies the screen and plays the first loop,
// up to its last frame on the screen.
void PlayFirstLoop();
// Goes on playing for the caller's wait (Animation.PlayOnMs), after the
// finished picture's beep; nothing for a still picture.
void PlayOn();

// The row stepper of an animation's frames: polls the keys and keeps the row
// for the frame's showing.
void StepFrameRow();

}  // namespace viewer
