#include "machine/pc/adapters/vga.h"

#include <memory>

#include "machine/pc/adapters/catalog.h"

namespace pc {

// Index registers hold all 8 bits; only the documented indexes decode.
VgaAdapter::VgaAdapter(uint32_t memoryBytes) : Adapter(AdapterClass::Vga, memoryBytes) {
  DefineRange(RegisterFile::Sequencer, 0x00, 0x04, kPresent | kReadable);
  DefineRange(RegisterFile::Graphics, 0x00, 0x08, kPresent | kReadable);
  DefineRange(RegisterFile::Crtc, 0x00, 0x18, kPresent | kReadable);
  // A 32 KB option ROM: 55h AAh and its size in 512-byte blocks.
  RomBytes().assign(0x8000, 0x00);
  RomBytes()[0] = 0x55;
  RomBytes()[1] = 0xAA;
  RomBytes()[2] = 0x40;
}

std::unique_ptr<Adapter> MakeVga() { return std::make_unique<VgaAdapter>(); }

}  // namespace pc
