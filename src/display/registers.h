// Indexed VGA and chipset registers: an index port with its data port at
// index port + 1.
#pragma once
#include <cstdint>

#include "platform/ports.h"

namespace display {

// Reads an indexed register: the index to the index port, then a byte from
// the data port.
inline uint8_t ReadIndexed(uint16_t port, uint8_t index) {
  platform::Out8(port, index);
  return platform::In8(uint16_t(port + 1));
}

// Writes an indexed register in one 16-bit write: the index in the low byte,
// the value in the high byte.
inline void WriteIndexed(uint16_t port, uint8_t index, uint8_t value) {
  platform::Out16(port, uint16_t(value << 8 | index));
}

}  // namespace display
