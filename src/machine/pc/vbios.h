// The standard video BIOS (INT 10h) of the emulated PC. An adapter's own
// BIOS (Adapter::Int10) answers first; it sets its extended modes through the
// StandardBios it is handed.
#pragma once
#include <cstdint>

#include "machine/pc/pc_state.h"
#include "platform/bios.h"

namespace pc {

void VideoBios(Pc::State& s, platform::Regs& regs);

// The power-on state: BIOS data area and the initial text mode.
void PowerOnVideo(Pc::State& s);

}  // namespace pc
