// A picture larger than the screen on a Tseng 4000 at 1024 x 768: the full
// size view of a 4000 x 3000 photo-like picture, the whole of it reduced to
// fit (Z), and a step of the view (Right) that draws it again from the new
// origin; and a step of a 1200 x 800 picture's view, which fits in video
// memory and moves by the start address alone. The fit view is measured
// against the full size one in the same run. And a step of the view of an
// animation as it plays: 1600 x 1200 drawn again from the copy of its
// logical screen, 1200 x 800 on the virtual screen.
#include <benchmark/benchmark.h>

#include "bench_folder.h"
#include "display/display.h"
#include "gif_encoder.h"
#include "machine/pc/pc.h"
#include "support/viewer_pc.h"
#include "viewer/animation.h"
#include "viewer/viewer.h"
#include "viewer/viewport.h"

namespace {

constexpr uint16_t Width = 4000, Height = 3000;
constexpr uint16_t Right = 0x4D00, Left = 0x4B00, Z = 0x2C7A, Space = 0x3920;

// Two photo-like frames over the whole logical screen, looping for ever.
std::vector<uint8_t> AnimationFile(uint16_t width, uint16_t height) {
  tools::File file;
  file.width = width;
  file.height = height;
  file.globalTable = tools::PhotoPalette();
  file.blocks.emplace_back(tools::LoopingExtension(0));
  for (uint32_t frame = 1; frame <= 2; ++frame) {
    const tools::File one = tools::OneImage(width, height, file.globalTable, tools::PhotoPixels(width, height, frame));
    file.blocks.emplace_back(tools::GraphicControlExtension({1, 10, -1}));
    file.blocks.push_back(one.blocks[0]);
  }
  return tools::Encode(file);
}

// The pictures as drive C: for the length of the run.
struct Pictures : benchsupport::BenchFolder {
  Pictures() {
    Write("BIG.GIF", tools::PhotoFile(Width, Height, false, 4));
    Write("PANNED.GIF", tools::PhotoFile(1200, 800, false, 4));
    Write("ANIM.GIF", AnimationFile(1600, 1200));
    Write("ANIMVM.GIF", AnimationFile(1200, 800));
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

// ---- An animation larger than the screen, moved while it plays ----------------

// Runs the benchmark's loop while the animation plays: at its first frame's
// wait, each iteration one step of the view, Right and Left by turns; then
// Space ends the playing.
class StepsWhilePlaying : public pc::Host {
 public:
  explicit StepsWhilePlaying(benchmark::State& state) : state_(state) {}
  void Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t) override {
    if (kind != pc::WaitKind::Timed || stepped_) return;
    stepped_ = true;
    bool right = true;
    for (auto _ : state_) {
      viewer::MovePicture(right ? Right : Left);
      right = !right;
    }
    onVirtual = viewer::Viewport.OnVirtual;
    pc.PushKey(Space);
  }
  bool stepped_ = false, onVirtual = false;

 private:
  benchmark::State& state_;
};

void BM_AnimationPanStep(benchmark::State& state, const char* path, bool inVideoMemory) {
  pc::Pc machine("tseng4000");
  machine.UseVirtualClock(true);
  StepsWhilePlaying steps(state);
  machine.SetHost(&steps);
  pc::SetCurrent(&machine);
  testsupport::PrepareViewerPc(ViewedPicture::folder().path);
  viewer::ViewGifFile(path, viewer::PlayUntilKey, viewer::PictureKeys::MoveAndFit);
  if (!steps.stepped_) state.SkipWithError("it did not play");
  if (steps.onVirtual != inVideoMemory) state.SkipWithError("not moved as planned");
  display::LeaveGraphicsMode();
  machine.SetHost(nullptr);
  pc::SetCurrent(nullptr);
}
// 1600 x 1200 is drawn again from the copy of the logical screen for every
// step; 1200 x 800 lies on the virtual screen, after the first step.
BENCHMARK_CAPTURE(BM_AnimationPanStep, drawn_again, "C:\\ANIM.GIF", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AnimationPanStep, in_video_memory, "C:\\ANIMVM.GIF", true)->Unit(benchmark::kMicrosecond);

}  // namespace
