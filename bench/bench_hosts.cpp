// What a host screen costs the program at each keyboard poll while a picture
// is drawn (the row stepper polls once per row): the headless screen, and the
// window, whose presentation is rate-limited. Each iteration changes video
// memory and polls, as drawing a row does.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "host/headless/headless.h"
#include "host/window/window_host.h"
#include "machine/pc/pc.h"
#include "platform/bios.h"
#include "platform/farmem.h"
#include "platform/keyboard.h"

namespace {

void PollWhileDrawing(benchmark::State& state) {
  platform::Regs r;
  r.ax = 0x0013;
  platform::Int10(r);
  uint16_t offset = 0;
  for (auto _ : state) {
    platform::WriteFar(0xA000, offset, uint8_t(offset));
    offset = uint16_t(offset + 321);
    benchmark::DoNotOptimize(platform::KeyPressed());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PollHeadless(benchmark::State& state) {
  pc::Pc machine("vga");
  pc::SetCurrent(&machine);
  host::HeadlessHost screen("Esc");
  screen.Attach(machine);
  PollWhileDrawing(state);
  machine.SetHost(nullptr);
  pc::SetCurrent(nullptr);
}
BENCHMARK(BM_PollHeadless);

void BM_PollWindow(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  pc::Pc machine("vga");
  pc::SetCurrent(&machine);
  host::WindowHost screen(960, 720);
  machine.SetHost(&screen);
  PollWhileDrawing(state);
  machine.SetHost(nullptr);
  pc::SetCurrent(nullptr);
}
BENCHMARK(BM_PollWindow)->MinTime(1.0);

}  // namespace
