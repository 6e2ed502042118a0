// Scan-out of full frames, as RGB (the window, the screenshots) and as
// colour numbers (gifdesk-render): 1024x768 packed 256-colour on a 1 MB
// board, 640x480 16-colour planar (mode 12h) and the 80x25 text screen
// (720x400) on a plain VGA.
#include <benchmark/benchmark.h>

#include <memory>

#include "machine/pc/adapters/vga.h"
#include "machine/pc/pc.h"
#include "platform/bios.h"

namespace {

// A VGA with 1 MB and one extended 1024x768x256 mode, as SVGA boards have.
class MegabyteBoard : public pc::VgaAdapter {
 public:
  MegabyteBoard() : VgaAdapter(1024 * 1024) { AddExtendedMode({0x38, pc::Layout::Packed256, 1024, 768, 256, 1024}); }
};

// Scans the frame out as RGB, or as colour numbers row by row, as
// gifdesk-render reads them.
struct Rgb {
  static void Scan(const pc::Pc& machine) { benchmark::DoNotOptimize(machine.ScanOut().pixels.data()); }
};
struct Indexed {
  static void Scan(const pc::Pc& machine) {
    const pc::IndexedRows rows = machine.ScanOutIndexedRows();
    for (int y = 0; y < rows.height; ++y) benchmark::DoNotOptimize(rows.row(y));
  }
};

template <typename Kind>
void FillAndScan(benchmark::State& state, pc::Pc& machine, uint8_t mode) {
  pc::SetCurrent(&machine);
  platform::Regs r;
  r.ax = mode;
  platform::Int10(r);
  uint8_t* memory = machine.VideoMemory();
  for (uint32_t i = 0; i < machine.VideoMemorySize(); ++i) memory[i] = uint8_t(i * 2654435761u >> 24);
  for (auto _ : state) Kind::Scan(machine);
  pc::SetCurrent(nullptr);
}

template <typename Kind>
void BM_ScanOutPacked1024x768(benchmark::State& state) {
  pc::Pc machine(std::make_unique<MegabyteBoard>());
  FillAndScan<Kind>(state, machine, 0x38);
}
BENCHMARK(BM_ScanOutPacked1024x768<Rgb>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanOutPacked1024x768<Indexed>)->Unit(benchmark::kMicrosecond);

template <typename Kind>
void BM_ScanOutPlanar640x480(benchmark::State& state) {
  pc::Pc machine("vga");
  FillAndScan<Kind>(state, machine, 0x12);
}
BENCHMARK(BM_ScanOutPlanar640x480<Rgb>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanOutPlanar640x480<Indexed>)->Unit(benchmark::kMicrosecond);

template <typename Kind>
void BM_ScanOutText80x25(benchmark::State& state) {
  pc::Pc machine("vga");
  FillAndScan<Kind>(state, machine, 0x03);
}
BENCHMARK(BM_ScanOutText80x25<Rgb>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanOutText80x25<Indexed>)->Unit(benchmark::kMicrosecond);

}  // namespace
