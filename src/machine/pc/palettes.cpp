/*
 * Computes colours as 6-bit red, green and blue levels, by bit rules or small tables, without
 * keeping state. The CGA rule also serves the CGA-compatible table and the first 16 of the 256
 * colours, so changing it changes those too.
 */
#include "machine/pc/palettes.h"

namespace pc {

Rgb6 CgaColor(uint8_t c) {
  const uint8_t add = c & 8 ? 0x15 : 0x00;
  // Expects c from 0 to 15: 16h would miss the brown test and get green 2Ah.
  const uint8_t green = c == 6 ? 0x15 : (c & 2 ? 0x2A : 0x00);
  return {uint8_t((c & 4 ? 0x2A : 0) + add), uint8_t(green + add), uint8_t((c & 1 ? 0x2A : 0) + add)};
}

Rgb6 Ega64(uint8_t i) {
  auto gun = [i](int primary, int secondary) {
    static constexpr uint8_t kLevel[4] = {0x00, 0x15, 0x2A, 0x3F};
    // Index 14h sets primary red and secondary green, giving 2Ah, 15h, 0: brown.
    return kLevel[2 * ((i >> primary) & 1) + ((i >> secondary) & 1)];
  };
  return {gun(2, 5), gun(1, 4), gun(0, 3)};
}

Rgb6 Cga64(uint8_t i) { return CgaColor(uint8_t((i & 0x07) | ((i & 0x10) >> 1))); }

Rgb6 Mono64(uint8_t i) {
  static constexpr uint8_t kLevel[4] = {0x00, 0x2A, 0x2A, 0x3F};
  const uint8_t v = kLevel[(i >> 3) & 3];
  return {v, v, v};
}

// 00h-0Fh the text colours, 10h-1Fh a grey ramp, 20h-F7h nine rings of 24
// hues (three brightness values, each with three saturations), F8h-FFh black.
Rgb6 Vga256(uint8_t i) {
  static constexpr uint8_t kGrey[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                        0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
  static constexpr uint8_t kSteps[9][5] = {
      {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
      {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
      {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
  };
  if (i < 0x10) return CgaColor(i);
  if (i < 0x20) return {kGrey[i - 0x10], kGrey[i - 0x10], kGrey[i - 0x10]};
  // Must come before the ring lookup, as F8h would select ring 9, past the table.
  if (i >= 0xF8) return {0, 0, 0};
  const uint8_t* s = kSteps[(i - 0x20) / 24];
  const int k = (i - 0x20) % 24;
  const uint8_t low = s[0], high = s[4];
  // Each four-step leg moves one gun between low and high while the others hold; k = 12 gives
  // high, high, low: yellow.
  switch (k / 4) {
    case 0: return {s[k], low, high};
    case 1: return {high, low, s[8 - k]};
    case 2: return {high, s[k - 8], low};
    case 3: return {s[16 - k], high, low};
    case 4: return {low, high, s[k - 16]};
    default: return {low, s[24 - k], high};
  }
}

}  // namespace pc
