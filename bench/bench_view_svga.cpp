// A whole view of the 1024x768 photo-like picture through ViewGifFile on an
// SVGA board, detection, mode set, decoding and the banked row writer with
// its bank switches at the window crossings included: on the Tseng 4000's
// own bank registers and through a VESA BIOS's window call; and on a plain VGA
// in mode 12h, reduced to 16 colours through the planar writer. This binary also
// holds the decoder benchmarks, BM_GiflibDecode among them, for comparison
// in the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "display/display.h"
#include "gif_encoder.h"
#include "platform/dos.h"
#include "machine/pc/pc.h"
#include "support/viewer_pc.h"
#include "viewer/viewer.h"

namespace {

namespace fs = std::filesystem;

// A folder holding the picture as drive C: for the length of the run.
struct PictureFolder {
  PictureFolder() {
    std::string pattern = (fs::temp_directory_path() / "gifdesk-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
    const std::vector<uint8_t> bytes = tools::PhotoFile(1024, 768, false, 4);  // photo1k.gif
    std::ofstream(path / "PHOTO1K.GIF", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  ~PictureFolder() {
    std::error_code error;
    fs::remove_all(path, error);
  }
  fs::path path;
};

void BM_ViewGif(benchmark::State& state, const char* adapter, uint16_t chipset) {
  static const PictureFolder folder;
  pc::Pc machine(adapter);
  machine.UseVirtualClock(true);
  pc::SetCurrent(&machine);
  testsupport::PrepareViewerPc(folder.path);
  for (auto _ : state) {
    if (!viewer::ViewGifFile("C:\\PHOTO1K.GIF")) state.SkipWithError("the view failed");
    state.PauseTiming();
    display::LeaveGraphicsMode();
    state.ResumeTiming();
  }
  if (display::ChipsetId != chipset) state.SkipWithError("the board was not detected as its chipset");
  state.counters["pixels_per_second"] = benchmark::Counter(1024.0 * 768, benchmark::Counter::kIsIterationInvariantRate);
  pc::SetCurrent(nullptr);
}

BENCHMARK_CAPTURE(BM_ViewGif, tseng4000/photo1k.gif, "tseng4000", display::Tseng4000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ViewGif, vbe/photo1k.gif, "vbe", display::Vesa)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ViewGif, vga/photo1k.gif, "vga", display::StandardVga)->Unit(benchmark::kMillisecond);

}  // namespace
