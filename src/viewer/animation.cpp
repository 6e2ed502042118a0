// Playing an animation. The file is scanned once from its first frame to the
// trailer (frame_scan); then the frames are read again, composed over the
// copy of the logical screen (canvas) and shown in their own colours
// (frame_colors), each for its delay, in loops.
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
const std::vector<FrameRecord>& Frames = FrameScan.Frames;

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

// Reads the frame's descriptor and draws it.
void DrawFrame(size_t index) {
  const FrameRecord& frame = Frames[index];
  GoToFrame(frame);
  ReadImageDescriptor();
  A.Frame = index;
  SetFrameColors(frame.Control);
  PlaceFrame(frame);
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
  return FrameScan.Looping && (FrameScan.LoopCount == 0 || A.LoopsDone <= FrameScan.LoopCount);
}

// From the first loop's last frame on, for the caller's wait.
void PlayThroughWait() {
  uint32_t budget = A.PlayOnMs;
  // The first loop's last frame has been on the screen for the finished
  // picture's beep.
  for (size_t i = A.Frame, shown = BeepMs;; shown = 0) {
    if (!ShowFor(Frames[i], budget, uint32_t(shown))) return;
    if (i + 1 < Frames.size()) {
      DisposeFrame(Frames[i]);
      ++i;
    } else if (LoopsAgain()) {
      StartLoopCanvas();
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

void StartAnimationRecord(uint32_t playOnMs) {
  FrameScan = {};
  AnimationColors = {};
  AnimationCanvas = {};
  Animation = {};
  Animation.PlayOnMs = playOnMs;
}

void ReleaseAnimation() { ReleaseCanvas(); }

bool PlayedThroughWait() { return A.WaitPlayed; }

void PlayFirstLoop() {
  A.Playing = true;
  ScanAnimation();
  StartFrameColors();
  PlaceLogicalScreen();
  display::DrawOverScreen(CurrentMode);
  RowStepper = StepFrameRow;
  StartLoopCanvas();
  uint32_t budget = PlayUntilKey;
  for (size_t i = 0; i < Frames.size(); ++i) {
    if (i > 0) {
      if (!ShowFor(Frames[i - 1], budget)) return;
      DisposeFrame(Frames[i - 1]);
    }
    DrawFrame(i);
    if (A.Stopped) return;
  }
  // Its frames drawn, a file cut short ends as one does.
  if (FrameScan.Cut) throw FileEndedSignal{};
}

void PlayOn() {
  if (!A.Playing) return;
  if (!A.Stopped && !Frames.empty()) PlayThroughWait();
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
