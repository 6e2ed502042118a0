// gifdesk-render end to end in process, from the PC's set-up to the PNG
// written: a 320x200 photo-like picture on vga and a 1024x768 one on
// tseng4000 (the samples vga320.gif and photo1k.gif, made by the same
// encoder calls). Its goal: the 1024x768 render within twice the 320x200
// one, compare their CPU times. Beside them the PNG writer alone on each
// picture's screen. Each iteration writes a new file (the one before is
// removed outside the timing): ext4 frees a replaced file's blocks at a cost
// that depends on the disk's load, not on the picture.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/run.h"
#include "bench_folder.h"
#include "display/display.h"
#include "gif_encoder.h"
#include "host/headless/shots.h"
#include "machine/pc/pc.h"
#include "support/reset.h"
#include "support/viewer_pc.h"
#include "viewer/viewer.h"

namespace {

struct Picture {
  const char* name;
  const char* adapter;
  uint16_t width, height;
  uint32_t seed;
};
constexpr Picture kVga320{"vga320.gif", "vga", 320, 200, 1};
constexpr Picture kPhoto1k{"photo1k.gif", "tseng4000", 1024, 768, 4};

// The pictures, for the length of the run.
struct PictureFolder : benchsupport::BenchFolder {
  PictureFolder() {
    for (const Picture& p : {kVga320, kPhoto1k}) {
      Write(p.name, tools::Encode(tools::OneImage(p.width, p.height, tools::PhotoPalette(),
                                                  tools::PhotoPixels(p.width, p.height, p.seed))));
    }
  }
};

const PictureFolder& Folder() {
  static const PictureFolder folder;
  return folder;
}

int Render(const Picture& picture, const std::string& png) {
  const std::string file = (Folder().path / picture.name).string();
  const std::vector<std::string_view> args = {"--adapter", picture.adapter, file, png};
  std::ostringstream out, err;
  const int status = app::RunRender(args, out, err);
  testsupport::ResetProgramAndMachine();
  return status;
}

void BM_Render(benchmark::State& state, const Picture* picture) {
  const std::filesystem::path png = Folder().path / "render.png";
  for (auto _ : state) {
    if (Render(*picture, png.string()) != 0) return state.SkipWithError("the render failed");
    state.PauseTiming();
    std::filesystem::remove(png);
    state.ResumeTiming();
  }
}

// The picture's screen written as PNG as the render writes it: the colour
// numbers read from the PC's screen row by row while the picture is shown.
void BM_WritePng(benchmark::State& state, const Picture* picture) {
  pc::Pc machine(picture->adapter);
  machine.UseVirtualClock(true);
  pc::SetCurrent(&machine);
  testsupport::PrepareViewerPc(Folder().path);
  const std::string file = "C:\\" + std::string(picture->name);
  const bool shown = viewer::ViewGifFile(file) == viewer::ViewEnding::Trailer;
  const pc::IndexedRows screen = machine.ScanOutIndexedRows();
  const std::filesystem::path png = Folder().path / "screen.png";
  if (!shown) state.SkipWithError("the view failed");
  for (auto _ : state) {
    host::WritePng(screen, png);
    state.PauseTiming();
    state.counters["png_bytes"] = double(std::filesystem::file_size(png));
    std::filesystem::remove(png);
    state.ResumeTiming();
  }
  display::LeaveGraphicsMode();
  pc::SetCurrent(nullptr);
  testsupport::ResetProgramAndMachine();
}

}  // namespace

BENCHMARK_CAPTURE(BM_Render, vga320_on_vga, &kVga320)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, photo1k_on_tseng4000, &kPhoto1k)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WritePng, vga320_on_vga, &kVga320)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WritePng, photo1k_on_tseng4000, &kPhoto1k)->Unit(benchmark::kMillisecond);
