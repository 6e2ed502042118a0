#include <memory>

#include "machine/pc/adapters/adapter.h"
#include "machine/pc/adapters/catalog.h"

namespace pc {
namespace {

// The IBM MCGA: 64 KB at A0000h (and its first 32 KB at B8000h), a readable
// CRTC, the CGA mode and colour registers, and a DAC; no sequencer, graphics
// or attribute controller. Its BIOS lives in the system ROM, so C000h is empty.
class McgaAdapter : public Adapter {
 public:
  McgaAdapter() : Adapter(AdapterClass::Mcga, 64 * 1024) {
    DefineRange(RegisterFile::Crtc, 0x00, 0x11, kPresent | kReadable);
  }
};

}  // namespace

std::unique_ptr<Adapter> MakeMcga() { return std::make_unique<McgaAdapter>(); }

}  // namespace pc
