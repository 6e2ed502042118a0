// Playing an animation. The frames are read as the file holds them: the scan
// (frame_scan) finds the next frame one ahead of the frame drawn, which is
// composed over the copy of the logical screen (canvas) and shown in its own
// colours (frame_colors), each for its delay, in loops.
#include "viewer/animation.h"

#include <algorithm>

#include "display/display.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "viewer/canvas.h"
#include "viewer/frame_colors.h"
#include "viewer/lzw_decoder.h"
#include "viewer/view.h"
#include "viewer/viewport.h"

namespace viewer {

namespace {

constexpr uint8_t EscCharacter = 27;

AnimationRecord& A = Animation;
FrameScanRecord& S = FrameScan;

bool UntilKey() { return A.PlayOnMs == PlayUntilKey; }

uint32_t DelayMs(const FrameRecord& frame) { return FrameDelayMs(frame.Control.Delay); }

// The time of day in milliseconds, from the clock's ticks.
uint32_t ClockMs() {
  platform::Regs regs;  // AH=00h: the ticks since midnight
  platform::Int1A(regs);
  return uint32_t((uint64_t(regs.cx) << 16 | regs.dx) * 10000 / 182);
}

// Waits up to ms for a key (PlayUntilKey: for as long as it takes); true
// when one came. While the animation is movable, the viewport's keys move
// it and the wait goes on for what is left of it; the first other key is
// read and held for the caller.
bool WaitForKeyMoving(uint32_t ms) {
  if (!Viewport.Movable) return platform::WaitForKey(ms);
  const uint32_t start = ClockMs();
  for (;;) {
    const uint32_t spent = ClockMs() - start;
    if (ms == PlayUntilKey) {
      platform::WaitForKey();
    } else if (spent >= ms || !platform::WaitForKey(ms - spent)) {
      return false;
    }
    if (!TakePlayingKey(platform::ReadKey())) return true;
  }
}

// Shows frame for its delay less what it was shown already, or for what is
// left of budget; false when the playing is to end (a key, or the budget
// spent).
bool ShowFor(const FrameRecord& frame, uint32_t& budget, uint32_t shownMs = 0) {
  const uint32_t ms = DelayMs(frame) - std::min(DelayMs(frame), shownMs);
  if (UntilKey()) {
    A.Stopped = WaitForKeyMoving(ms);
    return !A.Stopped;
  }
  const uint32_t shown = std::min(ms, budget);
  platform::Delay(shown);
  budget -= shown;
  return budget > 0;
}

// Finds the frame after this one, then reads this one's descriptor and
// draws it.
void DrawFrame(const FrameRecord& frame) {
  ScanPastFrame();
  GoToFrame(frame);
  ReadImageDescriptor();
  A.Frame = frame;
  SetFrameColors(frame.Control);
  PlaceFrame(ImageDescriptor);
  if (frame.Control.Disposal == DisposalMethod::Previous) SaveUnderFrame();
  try {
    if (DecodeImage() != DecodeDone) AbortView(true);
  } catch (const FileEndedSignal&) {
    ShowFrame();  // as far as the file holds it
    throw;
  }
  ShowFrame();
  ++A.FramesDrawn;
}

// Whether the animation plays once more: a loop count of n repeats it n
// times after the first, 0 for ever; without a looping extension it plays once.
bool LoopsAgain() {
  ++A.LoopsDone;
  return S.Looping && (S.LoopCount == 0 || A.LoopsDone <= S.LoopCount);
}

// From the first loop's last frame on, for the caller's wait.
void PlayThroughWait() {
  uint32_t budget = A.PlayOnMs;
  // The first loop's last frame has been on the screen for the finished
  // picture's beep.
  for (uint32_t shown = BeepMs;; shown = 0) {
    if (!ShowFor(A.Frame, budget, shown)) return;
    FrameRecord next;
    if (S.Next) {
      DisposeFrame(A.Frame);
      next = *S.Next;
    } else if (LoopsAgain()) {
      RestartFrameScan();
      StartLoopCanvas();
      next = S.First;
    } else {
      // The last frame stays; the rest of a timed wait passes on it, and
      // a movable one moves until another key.
      if (!UntilKey()) platform::Delay(budget);
      if (UntilKey() && Viewport.Movable) WaitForKeyMoving(PlayUntilKey);
      return;
    }
    DrawFrame(next);
    if (A.Stopped) return;
  }
}

}  // namespace

AnimationRecord Animation{};

void StartAnimationRecord(uint32_t playOnMs) {
  FrameScan = {};
  AnimationColors = {};
  AnimationCanvas = {};
  Animation = {};
  Animation.PlayOnMs = playOnMs;
}

void ReleaseAnimation() {
  ReleaseCanvas();
  AnimationColors.Cut.reset();
}

bool PlayedThroughWait() { return A.WaitPlayed; }

void PlayFirstLoop() {
  A.Playing = true;
  StartFrameScan();
  StartFrameColors();
  PlaceLogicalScreen();
  display::DrawOverScreen(CurrentMode);
  RowStepper = StepFrameRow;
  StartLoopCanvas();
  uint32_t budget = PlayUntilKey;
  DrawFrame(S.First);
  while (!A.Stopped && S.Next) {
    if (!ShowFor(A.Frame, budget)) return;
    DisposeFrame(A.Frame);
    DrawFrame(FrameRecord(*S.Next));
  }
  // Its frames drawn, a file cut short ends as one does.
  if (S.Cut && !A.Stopped) throw FileEndedSignal{};
}

void PlayOn() {
  if (!A.Playing) return;
  if (!A.Stopped) PlayThroughWait();
  A.WaitPlayed = true;
}

void StepFrameRow() {
  KeepFrameRow();
  if (!platform::KeyPressed()) return;
  const uint16_t key = platform::ReadKey();
  if (uint8_t(key) == EscCharacter) AbortView(false);
  // A moving key moves a movable animation at once (the frame decoded so
  // far is in its own buffer, the copy untouched); any other key ends the
  // playing after this frame, where a key may.
  if (Viewport.Movable && MovePicture(key)) return;
  if (UntilKey()) A.Stopped = true;
}

}  // namespace viewer
