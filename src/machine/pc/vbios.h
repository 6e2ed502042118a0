// The standard video BIOS (INT 10h) of the emulated PC. An adapter's own
// BIOS (Adapter::Int10) answers first, but for the pixel write; it sets its
// extended modes through the StandardBios it is handed.
#pragma once
#include <cstdint>

#include "machine/pc/pc_state.h"
#include "platform/bios.h"

namespace pc {

// AH=0Ch (AL colour, BH page, CX column, DX row): the service of the mode's
// layout, chosen when the mode was set (PixelWriterFor), so that a picture
// drawn pixel by pixel through the BIOS pays no choice per call.
inline void WritePixel(Pc::State& s, const platform::Regs& regs) { s.writePixel(s, regs); }
// The AH=0Ch service of a mode (vbios_pixels.cpp).
Pc::State::PixelWriter PixelWriterFor(const ModeInfo& mode);
// Every other call.
void OtherVideoCall(Pc::State& s, platform::Regs& regs);

// The pixel write goes to the standard BIOS straight away: a chip's BIOS never
// takes it, and a picture drawn through the BIOS calls it for every pixel.
inline void VideoBios(Pc::State& s, platform::Regs& regs) {
  if (regs.ah() == 0x0C) [[likely]]
    return WritePixel(s, regs);
  OtherVideoCall(s, regs);
}

// The power-on state: BIOS data area and the initial text mode.
void PowerOnVideo(Pc::State& s);

}  // namespace pc
