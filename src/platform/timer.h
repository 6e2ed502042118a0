// Waiting and the time of day.
#pragma once
#include <cstdint>

#include "platform/bios.h"

namespace platform {

void Delay(uint32_t milliseconds);

// The time-of-day BIOS, interrupt 1Ah through a register record: AH=00h
// gives CX:DX the clock's ticks since midnight (18.2 a second), AL=00h.
void Int1A(Regs& regs);

}  // namespace platform
