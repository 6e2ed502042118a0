// The platform interfaces on the current emulated PC.
#include <algorithm>

#include "machine/pc/mouse.h"
#include "machine/pc/pc_state.h"
#include "machine/pc/vbios.h"
#include "platform/bios.h"
#include "platform/cpu.h"
#include "platform/farmem.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/multiplex.h"
#include "platform/ports.h"
#include "platform/sound.h"
#include "platform/timer.h"

namespace platform {

using pc::CurrentState;

uint8_t In8(uint16_t port) { return CurrentState().In(port); }
void Out8(uint16_t port, uint8_t value) { CurrentState().Out(port, value); }

// Two byte accesses, low byte first, recorded as one 16-bit access.
uint16_t In16(uint16_t port) {
  pc::Pc::State& s = CurrentState();
  const uint16_t v = uint16_t(s.adapter->In(port) | s.adapter->In(uint16_t(port + 1)) << 8);
  if (s.tracing) s.Record({port, 16, v, false, s.interrupts});
  return v;
}

namespace {

// Out16 with a trace running: out of the untraced path, which then needs no
// registers saved around a call.
[[gnu::noinline]] void TracedOut16(pc::Pc::State& s, uint16_t port, uint16_t value) {
  s.Record({port, 16, value, true, s.interrupts});
  s.adapter->Out16(port, value);
}

}  // namespace

void Out16(uint16_t port, uint16_t value) {
  pc::Pc::State& s = CurrentState();
  if (s.tracing) return TracedOut16(s, port, value);
  s.adapter->Out16(port, value);
}

namespace {

uint32_t Linear(uint16_t segment, uint16_t offset) { return (uint32_t(segment) * 16 + offset) & 0xFFFFF; }

}  // namespace

uint8_t ReadFar(uint16_t segment, uint16_t offset) { return CurrentState().Read(Linear(segment, offset)); }
void WriteFar(uint16_t segment, uint16_t offset, uint8_t value) {
  CurrentState().Write(Linear(segment, offset), value);
}

// The bytes up to the segment's end are one block, then the segment wraps.
void CopyToFar(uint16_t segment, uint16_t offset, const uint8_t* source, uint32_t count) {
  pc::Pc::State& s = CurrentState();
  while (count > 0) {
    const uint32_t run = std::min<uint32_t>(count, 0x10000u - offset);
    s.WriteBlock(Linear(segment, offset), source, run);
    source += run;
    count -= run;
    offset = uint16_t(offset + run);
  }
}

void CopyFromFar(uint8_t* target, uint16_t segment, uint16_t offset, uint32_t count) {
  pc::Pc::State& s = CurrentState();
  for (uint32_t i = 0; i < count; ++i) target[i] = s.Read(Linear(segment, uint16_t(offset + i)));
}

void Int10(Regs& regs) { pc::VideoBios(CurrentState(), regs); }

void DisableInterrupts() { CurrentState().interrupts = false; }
void EnableInterrupts() { CurrentState().interrupts = true; }

bool KeyPressed() {
  pc::Pc::State& s = CurrentState();
  if (s.host) s.host->Pump(s.pc, pc::WaitKind::Poll, 0);
  return !s.keys.empty();
}
void WaitForKey() { CurrentState().WaitKey(false); }
uint16_t ReadKey() { return CurrentState().WaitKey(true); }
bool WaitForKey(uint32_t milliseconds) { return CurrentState().WaitKeyFor(milliseconds); }
void SetBreakHandler(BreakHandler handler) { CurrentState().breakHandler = handler; }

void SoundOn(uint16_t hertz) { CurrentState().ToneOn(hertz); }
void SoundOff() { CurrentState().ToneOff(); }

void Delay(uint32_t milliseconds) { CurrentState().Delay(milliseconds); }

// The PC's clock counts from power-on, as if it had been switched on at
// midnight: 1193182 / 65536 ticks a second, 1800B0h ticks a day.
void Int1A(Regs& regs) {
  if (regs.ah() != 0x00) return;
  const uint32_t ticks = uint32_t(CurrentState().NowMs() * 1193182 / 65536000 % 0x1800B0);
  regs.cx = uint16_t(ticks >> 16);
  regs.dx = uint16_t(ticks);
  regs.set_al(0);
}

void Int2F(Regs& regs) {
  if (regs.ax != 0x1680) return;
  CurrentState().Idle();
  regs.set_al(0);
}

void Int33(Regs& regs) { pc::MouseService(CurrentState(), regs); }

}  // namespace platform
