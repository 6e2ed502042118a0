// The DOS multiplex interrupt 2Fh through a register record. AX=1680h gives
// the processor away until something happens (the program's idle call in its
// input loops, as DOS programs make it under a multitasker); AL=00h when the
// call is supported.
#pragma once

#include "platform/bios.h"

namespace platform {

void Int2F(Regs& regs);

}  // namespace platform
