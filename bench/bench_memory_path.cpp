// The emulated PC's inner loop as the row writers drive it: a planar row of
// 640 pixels (bit mask word, latch read, write per pixel) and a 1024-byte
// packed row copied into the window in one block; and a BIOS mode set, whose
// clearing of video memory dominates short views.
#include <benchmark/benchmark.h>

#include <vector>

#include "machine/pc/pc.h"
#include "platform/bios.h"
#include "platform/farmem.h"
#include "platform/ports.h"

namespace {

void SetMode(uint16_t ax) {
  platform::Regs r;
  r.ax = ax;
  platform::Int10(r);
}

void BM_PlanarRowPerPixel(benchmark::State& state) {
  pc::Pc machine("vga");
  pc::SetCurrent(&machine);
  SetMode(0x0012);
  platform::Out16(0x3CE, 0x1803);
  platform::Out16(0x3CE, 0x0205);
  for (auto _ : state) {
    uint16_t offset = 0;
    uint8_t mask = 0x80;
    for (int x = 0; x < 640; ++x) {
      platform::Out16(0x3CE, uint16_t(mask << 8 | 0x08));
      platform::ReadFar(0xA000, offset);
      platform::WriteFar(0xA000, offset, uint8_t(x));
      mask = uint8_t(mask >> 1 | mask << 7);
      if (mask == 0x80) ++offset;
    }
  }
  state.SetItemsProcessed(state.iterations() * 640);
  pc::SetCurrent(nullptr);
}
BENCHMARK(BM_PlanarRowPerPixel);

void BM_PackedRowBlockCopy(benchmark::State& state) {
  pc::Pc machine("vga");
  pc::SetCurrent(&machine);
  SetMode(0x0013);
  std::vector<uint8_t> row(320, 7);
  for (auto _ : state) platform::CopyToFar(0xA000, 320 * 100, row.data(), uint32_t(row.size()));
  state.SetBytesProcessed(state.iterations() * int64_t(row.size()));
  pc::SetCurrent(nullptr);
}
BENCHMARK(BM_PackedRowBlockCopy);

// Each iteration sets the mode anew, so that its memory is cleared every time.
void BM_ModeSet(benchmark::State& state, const char* adapter, uint16_t mode) {
  pc::Pc machine(adapter);
  pc::SetCurrent(&machine);
  for (auto _ : state) SetMode(mode);
  pc::SetCurrent(nullptr);
}
BENCHMARK_CAPTURE(BM_ModeSet, vga / text03h, "vga", 0x0003)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ModeSet, vga / planar12h, "vga", 0x0012)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ModeSet, tseng4000 / text03h, "tseng4000", 0x0003)->Unit(benchmark::kMicrosecond);

}  // namespace
