// A picture larger than the screen on a Tseng 4000 at 1024 x 768: the full
// size view of a 4000 x 3000 photo-like picture, the whole of it reduced to
// fit (Z), and a step of the view (Right) that draws it again from the new
// origin; and a step of a 1200 x 800 picture's view, which fits in video
// memory and moves by the start address alone. The fit view is measured
// against the full size one in the same run.
#include <benchmark/benchmark.h>

#include "bench_folder.h"
#include "display/display.h"
#include "gif_encoder.h"
#include "machine/pc/pc.h"
#include "support/viewer_pc.h"
#include "viewer/viewer.h"
#include "viewer/viewport.h"

namespace {

constexpr uint16_t Width = 4000, Height = 3000;
constexpr uint16_t Right = 0x4D00, Left = 0x4B00, Z = 0x2C7A;

// The pictures as drive C: for the length of the run.
struct Pictures : benchsupport::BenchFolder {
  Pictures() {
    Write("BIG.GIF", tools::PhotoFile(Width, Height, false, 4));
    Write("PANNED.GIF", tools::PhotoFile(1200, 800, false, 4));
  }
};

// A PC with the picture viewed at full size, moving keys taken.
struct ViewedPicture {
  explicit ViewedPicture(const char* path = "C:\\BIG.GIF") : machine("tseng4000") {
    machine.UseVirtualClock(true);
    pc::SetCurrent(&machine);
    testsupport::PrepareViewerPc(folder().path);
    shown =
        viewer::ViewGifFile(path, viewer::PlayUntilKey, viewer::PictureKeys::MoveAndFit) == viewer::ViewEnding::Trailer;
  }
  ~ViewedPicture() {
    display::LeaveGraphicsMode();
    pc::SetCurrent(nullptr);
  }
  static const Pictures& folder() {
    static const Pictures f;
    return f;
  }
  pc::Pc machine;
  bool shown = false;
};

void Pixels(benchmark::State& state) {
  state.counters["pixels_per_second"] =
      benchmark::Counter(double(Width) * Height, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FullSizeView(benchmark::State& state) {
  ViewedPicture view;
  for (auto _ : state) {
    if (viewer::ViewGifFile("C:\\BIG.GIF", viewer::PlayUntilKey, viewer::PictureKeys::MoveAndFit) !=
        viewer::ViewEnding::Trailer)
      state.SkipWithError("the view failed");
  }
  Pixels(state);
}
BENCHMARK(BM_FullSizeView)->Unit(benchmark::kMillisecond);

// Z twice per iteration would measure the full size view as well: each
// iteration draws the fitted picture once, from the full size view.
void BM_FitView(benchmark::State& state) {
  ViewedPicture view;
  for (auto _ : state) {
    viewer::Viewport.Fitted = false;
    if (!viewer::MovePicture(Z) || !viewer::Viewport.Fitted) state.SkipWithError("not fitted");
  }
  Pixels(state);
}
BENCHMARK(BM_FitView)->Unit(benchmark::kMillisecond);

// Right and Left by turns: every step draws the picture again.
void BM_PanStepDrawnAgain(benchmark::State& state) {
  ViewedPicture view;
  bool right = true;
  for (auto _ : state) {
    viewer::MovePicture(right ? Right : Left);
    right = !right;
  }
  if (viewer::Viewport.OriginX > 128) state.SkipWithError("the view did not move");
  Pixels(state);
}
BENCHMARK(BM_PanStepDrawnAgain)->Unit(benchmark::kMillisecond);

// The same on the picture in video memory, after the step that draws it there.
void BM_PanStepInVideoMemory(benchmark::State& state) {
  ViewedPicture view("C:\\PANNED.GIF");
  viewer::MovePicture(Right);
  if (!viewer::Viewport.OnVirtual) state.SkipWithError("not on the virtual screen");
  bool right = false;
  for (auto _ : state) {
    viewer::MovePicture(right ? Right : Left);
    right = !right;
  }
}
BENCHMARK(BM_PanStepInVideoMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
