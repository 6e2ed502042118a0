// Port input and output on the PC bus.
#pragma once
#include <cstdint>

namespace platform {

uint8_t In8(uint16_t port);
void Out8(uint16_t port, uint8_t value);
// A 16-bit access is two byte accesses in one bus cycle: the low byte at port,
// the high byte at port + 1, low byte first.
uint16_t In16(uint16_t port);
void Out16(uint16_t port, uint16_t value);

}  // namespace platform
