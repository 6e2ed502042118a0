// The standard video BIOS (INT 10h) of the emulated PC. An adapter's own
// BIOS (Adapter::Int10) answers first, but for the pixel write; it sets its
// extended modes through the StandardBios it is handed.
#pragma once
#include <cstdint>

#include "machine/pc/pc_state.h"
#include "platform/bios.h"

namespace pc {

// AH=0Ch (vbios_pixels.cpp).
void WritePixel(Pc::State& s, uint8_t page, uint16_t x, uint16_t y, uint8_t colour);
// Every other call.
void OtherVideoCall(Pc::State& s, platform::Regs& regs);

// The pixel write goes to the standard BIOS straight away: a chip's BIOS never
// takes it, and a picture drawn through the BIOS calls it for every pixel.
inline void VideoBios(Pc::State& s, platform::Regs& regs) {
  if (regs.ah() == 0x0C) return WritePixel(s, regs.bh(), regs.cx, regs.dx, regs.al());
  OtherVideoCall(s, regs);
}

// The power-on state: BIOS data area and the initial text mode.
void PowerOnVideo(Pc::State& s);

}  // namespace pc
