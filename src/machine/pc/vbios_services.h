// The services of the standard video BIOS, a file each, behind the one
// dispatcher of INT 10h (vbios.cpp).
#pragma once
#include <cstdint>

#include "machine/pc/adapters/adapter.h"
#include "machine/pc/bios_modes.h"
#include "machine/pc/pc_state.h"
#include "machine/pc/vbios.h"
#include "platform/bios.h"

namespace pc {

inline constexpr uint16_t kMonoText = 0x07;

inline bool IsEgaOrLater(const Adapter& a) {
  return a.Class() == AdapterClass::Ega || a.Class() == AdapterClass::Vga || a.Class() == AdapterClass::Mcga;
}

inline uint32_t TextBase(const Adapter& a) { return a.Mode().number == kMonoText ? 0xB0000 : 0xB8000; }

// The data area word of a page's cursor position.
inline uint16_t CursorPosition(uint8_t page) { return uint16_t(bda::CursorPosn + 2 * page); }

// ---- mode set and the data area (vbios_mode_set.cpp) ----------------------

// AH=00h: sets a standard mode or one of the adapter's extended modes, loads
// the default palettes, clears video memory unless keepMemory, fills the BIOS
// data area. False (and nothing changed) when the adapter has no such mode.
bool SetVideoMode(Pc::State& s, uint16_t mode, bool keepMemory, uint16_t dataAreaMode);

// AH=0Fh: the mode, its columns and the active page.
void ReportVideoMode(Pc::State& s, platform::Regs& r);

// AH=12h BL=10h and AH=1Ah AL=00h: what the adapter and its display are.
void EgaInformation(Pc::State& s, platform::Regs& r);
void DisplayCombination(Pc::State& s, platform::Regs& r);

// ---- pixels (vbios_pixels.cpp) --------------------------------------------

// Where a row of a 2- or 1-bit mode starts.
uint32_t BitRow(const ModeInfo& m, uint32_t y);

// AH=0Dh; AH=0Ch is WritePixel (vbios.h).
uint8_t ReadPixel(Pc::State& s, uint8_t page, uint16_t x, uint16_t y);

// ---- text and teletype (vbios_text.cpp) -----------------------------------

// AH=01h, AH=02h, AH=03h: the cursor's shape and a page's cursor position.
void SetCursorShape(Pc::State& s, uint8_t start, uint8_t end);
void SetCursorPosition(Pc::State& s, uint8_t page, uint16_t position);
void ReportCursor(Pc::State& s, platform::Regs& r);

// AH=0Eh.
void Teletype(Pc::State& s, uint8_t c, uint8_t page, uint8_t colour);

// ---- palette and DAC (vbios_palette.cpp) ----------------------------------

// A mode's default DAC table.
void LoadDac(Adapter& a, DacTable table);

// AH=10h.
void PaletteService(Pc::State& s, platform::Regs& r);

}  // namespace pc
