// The row writers, the viewer's inner loop, on the emulated PC: one whole
// screen of rows per iteration.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "display/display.h"
#include "machine/pc/pc.h"
#include "support/reset.h"
#include "toolkit/screen.h"

namespace {

// Selects the mode for a picture of the screen's size, enters it, and draws
// full-width rows over the whole screen.
void DrawScreens(benchmark::State& state, const char* adapter, uint16_t chipset, uint16_t width, uint16_t height) {
  std::unique_ptr<pc::Pc> board;
  try {
    board = std::make_unique<pc::Pc>(adapter);
  } catch (const std::invalid_argument& unknown) {
    state.SkipWithError(unknown.what());
    return;
  }
  pc::Pc& machine = *board;
  pc::SetCurrent(&machine);
  testsupport::ResetProgramAndMachine();
  toolkit::ReReadScreenState();
  display::ForceChipset(chipset);
  display::ColorMaps[0].MaxIndex = 255;
  const uint8_t mode = display::SelectDisplayMode(width, height);
  display::EnterGraphicsMode(mode);
  display::ImageWindow = {0, display::DisplayState.ScreenWidth, 0, int16_t(display::DisplayState.ScreenHeight)};
  for (size_t k = 0; k < display::RowBuffer.size(); ++k) display::RowBuffer[k] = uint8_t(k * 7 % 251);
  const display::RowWriter writer = display::DisplayState.ActiveRowWriter;
  for (auto _ : state) {
    for (uint16_t row = 0; row < display::DisplayState.ScreenHeight; ++row) writer(row);
  }
  const int64_t pixels = int64_t(display::DisplayState.ScreenWidth) * display::DisplayState.ScreenHeight;
  state.SetItemsProcessed(int64_t(state.iterations()) * pixels);
  state.counters["pixels_per_second"] =
      benchmark::Counter(double(state.iterations()) * double(pixels), benchmark::Counter::kIsRate);
  pc::SetCurrent(nullptr);
}

void BM_WriteRowPlanar(benchmark::State& state) { DrawScreens(state, "vga", display::StandardVga, 640, 480); }
BENCHMARK(BM_WriteRowPlanar)->Unit(benchmark::kMicrosecond);

void BM_WriteRowLinear(benchmark::State& state) { DrawScreens(state, "vga", display::StandardVga, 320, 200); }
BENCHMARK(BM_WriteRowLinear)->Unit(benchmark::kMicrosecond);

void BM_WriteRowCga2(benchmark::State& state) { DrawScreens(state, "cga", display::StandardVga, 640, 200); }
BENCHMARK(BM_WriteRowCga2)->Unit(benchmark::kMicrosecond);

// 1024x768 in 256 colours: twelve banks, a crossing every 64 rows.
void BM_WriteRowBanked(benchmark::State& state) { DrawScreens(state, "tseng4000", display::Tseng4000, 1024, 768); }
BENCHMARK(BM_WriteRowBanked)->Unit(benchmark::kMicrosecond);

}  // namespace
