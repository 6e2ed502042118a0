// Real-mode memory at segment:offset (linear address segment * 16 + offset).
#pragma once
#include <cstdint>

namespace platform {

uint8_t ReadFar(uint16_t segment, uint16_t offset);
void WriteFar(uint16_t segment, uint16_t offset, uint8_t value);
// Block copies as a string move does them: byte by byte from offset upwards,
// the offset wrapping within the segment. count may be up to 65536.
void CopyToFar(uint16_t segment, uint16_t offset, const uint8_t* source, uint32_t count);
void CopyFromFar(uint8_t* target, uint16_t segment, uint16_t offset, uint32_t count);

}  // namespace platform
