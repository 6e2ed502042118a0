// The video ROM's character fonts, code page 437, one byte per glyph row
// (bit 7 the leftmost pixel).
#pragma once
#include <array>
#include <cstdint>

namespace pc {

extern const std::array<uint8_t, 256 * 8> Font8x8;
extern const std::array<uint8_t, 256 * 14> Font8x14;
extern const std::array<uint8_t, 256 * 16> Font8x16;

}  // namespace pc
