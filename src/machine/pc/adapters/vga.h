// The plain IBM VGA. SVGA chips derive from it and add their extensions.
#pragma once
#include <cstdint>

#include "machine/pc/adapters/adapter.h"

namespace pc {

class VgaAdapter : public Adapter {
 public:
  explicit VgaAdapter(uint32_t memoryBytes = 256 * 1024);
};

}  // namespace pc
