// The BIOS keyboard: key words with the character in the low byte and the
// scan code in the high byte (extended keys have character 0).
#pragma once
#include <cstdint>

namespace platform {

bool KeyPressed();   // a key is waiting; never blocks
void WaitForKey();   // blocks until a key is waiting; reads nothing
uint16_t ReadKey();  // blocks until a key is waiting, then takes it
// Blocks until a key is waiting or the time has passed; reads nothing. True
// when a key is waiting.
bool WaitForKey(uint32_t milliseconds);

// The break handler, hooked on the Ctrl-Break vector (INT 1Bh) and as DOS's
// Ctrl-C handler (INT 23h). While one is set, each Ctrl-Break or Ctrl-C calls
// it as the key arrives, and the key enters the buffer as key word 0000h (what
// the BIOS leaves for Ctrl-Break), so that a wait for a key ends. With none
// set (nullptr, the start), both are keys like any other: Ctrl-C 2E03h,
// Ctrl-Break 0000h.
using BreakHandler = void (*)();
void SetBreakHandler(BreakHandler handler);

}  // namespace platform
