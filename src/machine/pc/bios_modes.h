// The register sets the video BIOS loads for its standard modes.
#pragma once
#include <array>
#include <cstdint>

#include "machine/pc/adapters/adapter.h"

namespace pc {

enum class DacTable : uint8_t { Ega64, Cga64, Vga256 };

struct StandardMode {
  ModeInfo info;
  uint16_t pageSize;  // bytes of one display page (BIOS data area 004Ch)
  // EGA/VGA
  uint8_t misc;
  std::array<uint8_t, 4> sequencer;  // SR01-SR04
  std::array<uint8_t, 9> graphics;   // GR00-GR08
  std::array<uint8_t, 25> crtc;      // CR00-CR18
  std::array<uint8_t, 21> attribute; // AR00-AR14
  DacTable dac;
  // CGA, MCGA and MDA: the 6845 registers R0-R15, mode and colour registers.
  std::array<uint8_t, 16> crtc6845;
  uint8_t modeControl;
  uint8_t colorSelect;
};

// The row for a standard mode number, or nullptr.
const StandardMode* FindStandardMode(uint16_t number);
// The standard row whose registers serve an extended mode of this layout.
const StandardMode& BaseModeFor(Layout layout);

}  // namespace pc
