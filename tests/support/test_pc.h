// TestPc: a fresh emulated PC for one test.
//
//   testsupport::TestPc machine;           // a plain VGA
//   testsupport::TestPc ega("ega");        // any name Pc accepts
//   testsupport::TestPc own(std::make_unique<MyBoard>());
//   platform::Out8(...); machine->ScanOut(); machine.Bios(0x0013);
//
// It is the current Pc for the platform interfaces while it lives, runs on
// the virtual clock (time moves only through delays) and has no host, so a
// blocking key wait on an empty buffer receives Esc. When it goes away while
// current, no Pc is current any more.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "machine/pc/pc.h"
#include "platform/bios.h"

namespace testsupport {

class TestPc {
 public:
  explicit TestPc(const std::string& adapter = "vga");
  explicit TestPc(std::unique_ptr<pc::Adapter> adapter);
  TestPc(const TestPc&) = delete;
  TestPc& operator=(const TestPc&) = delete;

  pc::Pc& operator*() { return pc_; }
  pc::Pc* operator->() { return &pc_; }

  // INT 10h with AX and BX, CX, DX and a buffer at ES:DI; returns the
  // registers as the call left them.
  platform::Regs Bios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, void* buffer = nullptr);

 private:
  void Start();
  pc::Pc pc_;
};

// INT 33h (the mouse driver) with AX to DX on the current Pc; the registers
// as the call left them.
platform::Regs MouseCall(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0);
// The idle call (INT 2Fh AX=1680h): the program waits for a key or the mouse.
void IdleCall();

}  // namespace testsupport
