// The register sets each adapter class's own BIOS loads for its standard
// modes, and the BIOS data area values it records with them.
#pragma once
#include <array>
#include <cstdint>

#include "machine/pc/adapters/adapter.h"

namespace pc {

enum class DacTable : uint8_t { Ega64, Cga64, Mono64, Vga256 };

struct StandardMode {
  ModeInfo info;
  uint16_t pageSize;   // bytes of one display page (BIOS data area 004Ch)
  uint8_t charHeight;  // scan lines of a character cell (0085h on EGA and later)
  // EGA/VGA
  uint8_t misc = 0;
  std::array<uint8_t, 4> sequencer{};   // SR01-SR04
  std::array<uint8_t, 9> graphics{};    // GR00-GR08
  std::array<uint8_t, 25> crtc{};       // CR00-CR18
  std::array<uint8_t, 21> attribute{};  // AR00-AR14
  DacTable dac = DacTable::Vga256;
  // CGA, MCGA and MDA: the 6845 registers R0-R15, mode and colour registers
  // (on EGA/VGA only the BIOS data area copies 0065h and 0066h).
  std::array<uint8_t, 16> crtc6845{};
  uint8_t modeControl = 0;
  uint8_t colorSelect = 0;
};

// The row for a standard mode of an adapter class, or nullptr when that
// class's BIOS has no such mode.
const StandardMode* FindStandardMode(AdapterClass adapterClass, uint16_t number);
// An SVGA chip's extended mode as its BIOS programs it: the sequencer,
// graphics and attribute values of the VGA's 16- or 256-colour modes, and
// CRTC and Misc for the mode's own timing (the industry timing of its size),
// pitch and addressing; no double scan. The chip sets its own extension
// registers after it (Adapter::AfterModeSet).
StandardMode ExtendedMode(const ModeInfo& mode);

}  // namespace pc
