#include <memory>

#include "machine/pc/adapters/adapter.h"
#include "machine/pc/adapters/catalog.h"

namespace pc {
namespace {

// The IBM CGA: 16 KB at B8000h, a 6845 CRTC whose cursor registers alone
// read back, the mode (3D8h) and colour (3D9h) registers.
class CgaAdapter : public Adapter {
 public:
  CgaAdapter() : Adapter(AdapterClass::Cga, 16 * 1024) {
    DefineRange(RegisterFile::Crtc, 0x00, 0x11, kPresent);
    DefineRange(RegisterFile::Crtc, 0x0E, 0x0F, kPresent | kReadable);
  }
};

}  // namespace

std::unique_ptr<Adapter> MakeCga() { return std::make_unique<CgaAdapter>(); }

}  // namespace pc
