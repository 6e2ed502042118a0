// A whole view of the 1024x768 photo-like picture through ViewGifFile on an
// SVGA board, detection, mode set, decoding and the banked row writer with
// its bank switches at the window crossings included: on the Tseng 4000's
// own bank registers and through a VESA BIOS's window call; and on a plain VGA
// in mode 12h, reduced to 16 colours through the planar writer. This binary also
// holds the decoder benchmarks, BM_GiflibDecode among them, for comparison
// in the same run. The same photo as the one frame of an animation measures
// what the animation's path (the scan of the file, the frame composed over
// the copy of the logical screen) costs over a still picture's.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "display/display.h"
#include "gif_encoder.h"
#include "machine/pc/pc.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "support/viewer_pc.h"
#include "viewer/viewer.h"

namespace {

namespace fs = std::filesystem;

// A folder holding the pictures as drive C: for the length of the run.
struct PictureFolder {
  PictureFolder() {
    std::string pattern = (fs::temp_directory_path() / "gifdesk-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
    tools::File photo = tools::OneImage(1024, 768, tools::PhotoPalette(), tools::PhotoPixels(1024, 768, 4));
    Write("PHOTO1K.GIF", tools::Encode(photo));  // photo1k.gif
    tools::File animation = photo;
    animation.blocks.clear();
    animation.blocks.reserve(2);
    animation.blocks.emplace_back(tools::GraphicControlExtension({1, 10, -1}));
    animation.blocks.emplace_back(std::move(photo.blocks[0]));
    Write("ANIM1K.GIF", tools::Encode(animation));
  }
  void Write(const char* name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(path / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  ~PictureFolder() {
    std::error_code error;
    fs::remove_all(path, error);
  }
  fs::path path;
};

void BM_ViewGif(benchmark::State& state, const char* adapter, uint16_t chipset, const char* file) {
  static const PictureFolder folder;
  pc::Pc machine(adapter);
  machine.UseVirtualClock(true);
  pc::SetCurrent(&machine);
  testsupport::PrepareViewerPc(folder.path);
  for (auto _ : state) {
    if (!viewer::ViewGifFile(file)) state.SkipWithError("the view failed");
    state.PauseTiming();
    display::LeaveGraphicsMode();
    while (platform::KeyPressed()) platform::ReadKey();  // the key that stopped an animation
    state.ResumeTiming();
  }
  if (display::ChipsetId != chipset) state.SkipWithError("the board was not detected as its chipset");
  state.counters["pixels_per_second"] = benchmark::Counter(1024.0 * 768, benchmark::Counter::kIsIterationInvariantRate);
  pc::SetCurrent(nullptr);
}

constexpr const char* Photo = "C:\\PHOTO1K.GIF";
constexpr const char* Animation = "C:\\ANIM1K.GIF";  // the timed wait after its frame gets Esc: no host
BENCHMARK_CAPTURE(BM_ViewGif, tseng4000 / photo1k.gif, "tseng4000", display::Tseng4000, Photo)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ViewGif, vbe / photo1k.gif, "vbe", display::Vesa, Photo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ViewGif, vga / photo1k.gif, "vga", display::StandardVga, Photo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ViewGif, tseng4000 / animated photo1k.gif, "tseng4000", display::Tseng4000, Animation)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ViewGif, vga / animated photo1k.gif, "vga", display::StandardVga, Animation)
    ->Unit(benchmark::kMillisecond);

}  // namespace
