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

}  // namespace platform
