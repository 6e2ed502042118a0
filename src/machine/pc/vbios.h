// The standard video BIOS (INT 10h) of the emulated PC. An adapter's own
// BIOS (Adapter::Int10) answers first; SVGA chips call SetVideoMode for their
// extended mode sets.
#pragma once
#include <cstdint>

#include "platform/bios.h"
#include "machine/pc/pc_state.h"

namespace pc {

void VideoBios(Pc::State& s, platform::Regs& regs);

// AH=00h: sets a standard mode or one of the adapter's extended modes, loads
// the default palettes, clears video memory unless keepMemory, fills the BIOS
// data area. False (and nothing changed) when the adapter has no such mode.
bool SetVideoMode(Pc::State& s, uint16_t mode, bool keepMemory);

// The power-on state: BIOS data area and the initial text mode.
void PowerOnVideo(Pc::State& s);

}  // namespace pc
