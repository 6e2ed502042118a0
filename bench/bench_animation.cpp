// Animations whose every frame brings its own full colour table and covers
// the logical screen, as common encoders write them: the first loop of a
// view through ViewGifFile, on the Tseng 4000 (640x480 and 1024x768 in 256
// colours, banked), through a VESA BIOS, and on a plain VGA in mode 12h
// (reduced to 16 colours per frame). Each frame is decoded, composed over
// the copy of the logical screen, given its palette and drawn; the
// frames_per_second counter gives the cost of one frame. And the memory an
// animation of many empty frames takes, which must not grow with the
// frames: the peak of the heap during the view (every allocation of this
// binary counted).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <string>

#include "bench_folder.h"
#include "display/display.h"
#include "gif_encoder.h"
#include "machine/pc/pc.h"
#include "platform/keyboard.h"
#include "support/viewer_pc.h"
#include "viewer/animation.h"
#include "viewer/viewer.h"

namespace {

// The heap as this binary uses it: the bytes allocated now, and the most at
// any time since the peak was last reset.
size_t HeapNow = 0;
size_t HeapPeak = 0;

void* Counted(void* block) {
  if (block) HeapPeak = std::max(HeapPeak, HeapNow += malloc_usable_size(block));
  return block;
}

}  // namespace

// Not inlined, so that the compiler sees no free of what new returned.
[[gnu::noinline]] void* operator new(size_t size) {
  void* block = Counted(malloc(size == 0 ? 1 : size));
  if (!block) throw std::bad_alloc();
  return block;
}
[[gnu::noinline]] void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return Counted(malloc(size == 0 ? 1 : size));
}
[[gnu::noinline]] void operator delete(void* block) noexcept {
  if (block) HeapNow -= malloc_usable_size(block);
  free(block);
}
[[gnu::noinline]] void operator delete(void* block, size_t) noexcept { operator delete(block); }

namespace {

constexpr int Frames = 8;
constexpr uint16_t EscKeyWord = 0x011B;

// The photo's table turned round the colour wheel by the frame's number, so
// that no two frames share their colours.
std::vector<tools::Rgb> FrameTable(int frame) {
  std::vector<tools::Rgb> table = tools::PhotoPalette();
  for (tools::Rgb& c : table) {
    const tools::Rgb was = c;
    for (int k = 0; k < 3; ++k) c[size_t(k)] = uint8_t(was[size_t((k + frame) % 3)] ^ (frame * 16));
  }
  return table;
}

tools::File Animation(uint16_t width, uint16_t height) {
  tools::File file;
  file.width = width;
  file.height = height;
  file.globalTable = FrameTable(0);
  file.blocks.emplace_back(tools::LoopingExtension(0));
  for (int frame = 0; frame < Frames; ++frame) {
    file.blocks.emplace_back(tools::GraphicControlExtension({1, 4, -1}));
    tools::File one =
        tools::OneImage(width, height, FrameTable(frame), tools::PhotoPixels(width, height, uint32_t(frame)));
    tools::Image image = std::get<tools::Image>(one.blocks[0]);
    image.localTable = FrameTable(frame);
    file.blocks.emplace_back(std::move(image));
  }
  return file;
}

// A folder holding the animations as drive C: for the length of the run.
struct AnimationFolder : benchsupport::BenchFolder {
  AnimationFolder() {
    Write("ANIM640.GIF", tools::Encode(Animation(640, 480)));
    Write("ANIM1K.GIF", tools::Encode(Animation(1024, 768)));
  }
  // An animation of count empty frames (an image descriptor of a 1x1 image
  // and no data each), 12 bytes a frame.
  std::string EmptyFrames(uint32_t count) const {
    const std::string name = std::string("E").append(std::to_string(count / 1000)).append("K.GIF");
    tools::File file;
    file.width = 320;
    file.height = 200;
    file.globalTable = FrameTable(0);
    file.blocks.emplace_back(tools::LoopingExtension(1));
    std::vector<uint8_t> bytes = tools::Encode(file);
    bytes.pop_back();  // the trailer
    const uint8_t frame[] = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 0};
    bytes.reserve(bytes.size() + size_t(count) * sizeof frame + 1);
    for (uint32_t i = 0; i < count; ++i) bytes.insert(bytes.end(), std::begin(frame), std::end(frame));
    bytes.push_back(0x3B);
    Write(name, bytes);
    return "C:\\" + name;
  }
};

// Lets every frame have its time on the virtual clock and stops the playing
// at the finished picture's beep, after the first loop.
class FirstLoop : public pc::Host {
 public:
  void Pump(pc::Pc&, pc::WaitKind, uint32_t) override {}
  void ToneOn(pc::Pc& pc, uint16_t) override { pc.PushKey(EscKeyWord); }
};

void BM_AnimationFrames(benchmark::State& state, const char* adapter, uint16_t chipset, const char* file) {
  static const AnimationFolder folder;
  pc::Pc machine(adapter);
  machine.UseVirtualClock(true);
  FirstLoop loop;
  machine.SetHost(&loop);
  pc::SetCurrent(&machine);
  testsupport::PrepareViewerPc(folder.path);
  for (auto _ : state) {
    if (viewer::ViewGifFile(file) != viewer::ViewEnding::Trailer || viewer::Animation.FramesDrawn != Frames) {
      state.SkipWithError("the view failed");
      break;
    }
    state.PauseTiming();
    display::LeaveGraphicsMode();
    while (platform::KeyPressed()) platform::ReadKey();
    state.ResumeTiming();
  }
  if (display::ChipsetId != chipset) state.SkipWithError("the board was not detected as its chipset");
  state.counters["frames_per_second"] = benchmark::Counter(Frames, benchmark::Counter::kIsIterationInvariantRate);
  machine.SetHost(nullptr);
  pc::SetCurrent(nullptr);
}

// The first loop of the empty frames, on the virtual clock.
void BM_EmptyFramesMemory(benchmark::State& state) {
  static const AnimationFolder folder;
  const uint32_t count = uint32_t(state.range(0));
  const std::string file = folder.EmptyFrames(count);
  pc::Pc machine("vga");
  machine.UseVirtualClock(true);
  FirstLoop loop;
  machine.SetHost(&loop);
  pc::SetCurrent(&machine);
  testsupport::PrepareViewerPc(folder.path);
  size_t peak = 0;
  for (auto _ : state) {
    const size_t before = HeapPeak = HeapNow;
    const bool viewed = viewer::ViewGifFile(file) == viewer::ViewEnding::Trailer;
    peak = HeapPeak - before;
    if (!viewed || viewer::Animation.FramesDrawn != count) {
      state.SkipWithError(
          ("the view failed after " + std::to_string(viewer::Animation.FramesDrawn) + " frames").c_str());
      break;
    }
    state.PauseTiming();
    display::LeaveGraphicsMode();
    while (platform::KeyPressed()) platform::ReadKey();
    state.ResumeTiming();
  }
  state.counters["peak_heap_KB"] = double(peak) / 1024;
  state.counters["frames_per_second"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
  machine.SetHost(nullptr);
  pc::SetCurrent(nullptr);
}
BENCHMARK(BM_EmptyFramesMemory)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(5'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

constexpr const char* Anim640 = "C:\\ANIM640.GIF";
constexpr const char* Anim1k = "C:\\ANIM1K.GIF";
BENCHMARK_CAPTURE(BM_AnimationFrames, tseng4000 / 640x480, "tseng4000", display::Tseng4000, Anim640)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AnimationFrames, tseng4000 / 1024x768, "tseng4000", display::Tseng4000, Anim1k)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AnimationFrames, vbe / 1024x768, "vbe", display::Vesa, Anim1k)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AnimationFrames, vga / 640x480, "vga", display::StandardVga, Anim640)
    ->Unit(benchmark::kMillisecond);

}  // namespace
