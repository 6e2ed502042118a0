// Waiting.
#pragma once
#include <cstdint>

namespace platform {

void Delay(uint32_t milliseconds);

}  // namespace platform
