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

namespace viewer {

namespace {

constexpr uint8_t EscCharacter = 27;

AnimationRecord& A = Animation;
FrameScanRecord& S = FrameScan;

bool UntilKey() { return A.PlayOnMs == PlayUntilKey; }

uint32_t DelayMs(const FrameRecord& frame) { return FrameDelayMs(frame.Control.Delay); }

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
      // The last frame stays; the rest of a timed wait passes on it.
      if (!UntilKey()) platform::Delay(budget);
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
  if (platform::KeyPressed()) {
    if (uint8_t(platform::ReadKey()) == EscCharacter) AbortView(false);
    // Any other key ends the playing after this frame, where a key may.
    if (UntilKey()) A.Stopped = true;
  }
  KeepFrameRow();
}

}  // namespace viewer
