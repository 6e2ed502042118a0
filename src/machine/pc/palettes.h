// The colour tables of the video BIOS and the colour rules of scan-out.
#pragma once
#include <array>
#include <cstdint>

namespace pc {

using Rgb6 = std::array<uint8_t, 3>;  // one DAC entry, 6 bits per gun

// The 16 CGA/text colours (brown has half green).
Rgb6 CgaColor(uint8_t c);
// EGA 64-colour table: bits 5..0 = r g b R G B.
Rgb6 Ega64(uint8_t i);
// CGA-compatible 64-entry table: bits 0-2 RGB, bit 4 intensity.
Rgb6 Cga64(uint8_t i);
// The monochrome 64-entry table of modes 07h and 0Fh: grey from bits 3-4.
Rgb6 Mono64(uint8_t i);
// The default 256-colour DAC table.
Rgb6 Vga256(uint8_t i);

// A 6-bit DAC entry as 0xRRGGBB.
inline uint32_t ToRgb(const uint8_t* dac) {
  auto c = [](uint8_t v) { return uint32_t((v << 2) | (v >> 4)) & 0xFF; };
  return c(dac[0]) << 16 | c(dac[1]) << 8 | c(dac[2]);
}
inline uint32_t ToRgb(const Rgb6& dac) { return ToRgb(dac.data()); }

}  // namespace pc
