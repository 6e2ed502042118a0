// The internals of the emulated PC: memory map, port bus, keyboard, mouse,
// speaker, clock. The platform interfaces and the video BIOS work on the current one.
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "machine/pc/adapters/adapter.h"
#include "machine/pc/mouse.h"
#include "machine/pc/pc.h"
#include "platform/bios.h"
#include "platform/bios_data.h"
#include "platform/keyboard.h"

namespace pc {

namespace bda = platform::bda;

// The internals, which are also the standard video BIOS as a chip's own BIOS
// reaches it.
struct Pc::State final : StandardBios {
  explicit State(Pc& owner) : pc(owner) {}
  bool SetMode(uint16_t number, bool keepMemory, uint16_t dataAreaMode) override;  // vbios_mode_set.cpp

  Pc& pc;
  std::unique_ptr<Adapter> adapter;
  std::vector<uint8_t> ram = std::vector<uint8_t>(0xA0000, 0);  // conventional memory, BDA included
  Host* host = nullptr;
  std::deque<uint16_t> keys;
  MouseDriver mouse;
  uint64_t inputEvents = 0;
  platform::BreakHandler breakHandler = nullptr;
  bool virtualClock = false;
  uint64_t virtualMs = 0;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::vector<ToneRecord> tones;
  bool toneOn = false;
  bool interrupts = true;
  bool tracing = false;
  std::vector<PortAccess> trace;
  uint64_t modeChanges = 0;
  // AH=0Ch for the mode being shown, chosen at each mode set (vbios_pixels.cpp).
  using PixelWriter = void (*)(State& s, const platform::Regs& regs);
  PixelWriter writePixel = [](State&, const platform::Regs&) {};

  // Memory map: RAM below A0000h, the adapter's windows to BFFFFh, its ROM at
  // C0000h; everything else reads FFh.
  uint8_t Read(uint32_t linear) {
    if (linear < 0xA0000) return ram[linear];
    if (linear < 0xC0000) return adapter->ReadVideo(linear);
    const std::vector<uint8_t>& rom = adapter->Rom();
    return linear - 0xC0000 < rom.size() ? rom[linear - 0xC0000] : 0xFF;
  }
  void Write(uint32_t linear, uint8_t value) {
    if (linear < 0xA0000) ram[linear] = value;
    else if (linear < 0xC0000) adapter->WriteVideo(linear, value);
  }

  // A block of bytes as a string move writes them: RAM and the video windows
  // in one piece where they can, byte by byte elsewhere, wrapping at 1 MB.
  void WriteBlock(uint32_t linear, const uint8_t* source, uint32_t count);

  uint8_t In(uint16_t port) {
    const uint8_t v = adapter->In(port);
    if (tracing) Record({port, 8, v, false, interrupts});
    return v;
  }
  void Out(uint16_t port, uint8_t value) {
    if (tracing) Record({port, 8, value, true, interrupts});
    adapter->Out(port, value);
  }
  void Record(const PortAccess& access);

  // BIOS data area (segment 0040h), at the offsets of platform/bios_data.h.
  static constexpr uint32_t kBdaBase = uint32_t(bda::Segment) << 4;
  uint8_t Bda8(uint16_t offset) const { return ram[kBdaBase + offset]; }
  uint16_t Bda16(uint16_t offset) const { return uint16_t(ram[kBdaBase + offset] | ram[kBdaBase + 1 + offset] << 8); }
  void SetBda8(uint16_t offset, uint8_t v) { ram[kBdaBase + offset] = v; }
  void SetBda16(uint16_t offset, uint16_t v) {
    ram[kBdaBase + offset] = uint8_t(v);
    ram[kBdaBase + 1 + offset] = uint8_t(v >> 8);
  }

  uint64_t NowMs() const;
  void Wait(WaitKind kind, uint32_t milliseconds);
  void Delay(uint32_t milliseconds);
  bool WaitKeyFor(uint32_t milliseconds);
  void ToneOn(uint16_t hertz);
  void ToneOff();
  uint16_t WaitKey(bool take);
  void Idle();
};

constexpr uint16_t EscKeyWord = 0x011B;

// The state of the current Pc (set with SetCurrent).
extern Pc::State* currentState;
inline Pc::State& CurrentState() { return *currentState; }

}  // namespace pc
