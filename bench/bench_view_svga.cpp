// A whole view of the 1024x768 photo-like picture through ViewGifFile on
// every board the program knows, detection, mode set, decoding and the row
// writer of the board's mode included: banked writes with their bank
// switches, a VESA BIOS's window call, the planar writer of a 16-colour mode
// or the BIOS's write-pixel call. This binary also holds the decoder
// benchmarks, BM_GiflibDecode among them, for comparison in the same run. The
// same photo as the one frame of an animation measures what the animation's
// path (the scan of the file, the frame composed over the copy of the logical
// screen) costs over a still picture's.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_folder.h"
#include "display/display.h"
#include "gif_encoder.h"
#include "machine/pc/pc.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "support/viewer_pc.h"
#include "viewer/viewer.h"

namespace {

// A folder holding the pictures as drive C: for the length of the run.
struct PictureFolder : benchsupport::BenchFolder {
  PictureFolder() {
    tools::File photo = tools::OneImage(1024, 768, tools::PhotoPalette(), tools::PhotoPixels(1024, 768, 4));
    Write("PHOTO1K.GIF", tools::Encode(photo));  // photo1k.gif
    tools::File animation = photo;
    animation.blocks.clear();
    animation.blocks.reserve(2);
    animation.blocks.emplace_back(tools::GraphicControlExtension({1, 10, -1}));
    animation.blocks.emplace_back(std::move(photo.blocks[0]));
    Write("ANIM1K.GIF", tools::Encode(animation));
  }
};

// A whole view on the board of that name.
void BM_ViewGif(benchmark::State& state, const std::string& adapter, const char* file) {
  static const PictureFolder folder;
  pc::Pc machine(adapter);
  machine.UseVirtualClock(true);
  pc::SetCurrent(&machine);
  testsupport::PrepareViewerPc(folder.path);
  for (auto _ : state) {
    if (viewer::ViewGifFile(file) != viewer::ViewEnding::Trailer) {
      state.SkipWithError("the view failed");
      break;
    }
    state.PauseTiming();
    display::LeaveGraphicsMode();
    while (platform::KeyPressed()) platform::ReadKey();  // the key that stopped an animation
    state.ResumeTiming();
  }
  state.counters["pixels_per_second"] = benchmark::Counter(1024.0 * 768, benchmark::Counter::kIsIterationInvariantRate);
  pc::SetCurrent(nullptr);
}

constexpr const char* Photo = "C:\\PHOTO1K.GIF";
constexpr const char* Animation = "C:\\ANIM1K.GIF";  // the timed wait after its frame gets Esc: no host

// The photo on every board but the monochrome adapter and the MCGA, on which
// the program shows no pictures (it names the video system unsupported); the
// animation on two.
const bool registered = [] {
  for (const auto& [name, description] : pc::Pc::AdapterNames()) {
    if (name == "mda" || name == "mcga") continue;
    benchmark::RegisterBenchmark(("BM_ViewGif/" + name + "/photo1k.gif").c_str(), BM_ViewGif, name, Photo)
        ->Unit(benchmark::kMillisecond);
  }
  for (const char* name : {"tseng4000", "vga"}) {
    benchmark::RegisterBenchmark((std::string("BM_ViewGif/") + name + "/animated photo1k.gif").c_str(), BM_ViewGif,
                                 std::string(name), Animation)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
