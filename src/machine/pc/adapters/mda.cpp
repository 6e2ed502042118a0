#include <memory>

#include "machine/pc/adapters/adapter.h"
#include "machine/pc/adapters/catalog.h"

namespace pc {
namespace {

// The IBM MDA: 4 KB of text memory at B0000h (repeated to B7FFFh), a 6845
// CRTC at 3B4h/3B5h and the mode register 3B8h.
class MdaAdapter : public Adapter {
 public:
  MdaAdapter() : Adapter(AdapterClass::Mda, 4 * 1024) {
    DefineRange(RegisterFile::Crtc, 0x00, 0x11, kPresent);
    DefineRange(RegisterFile::Crtc, 0x0E, 0x0F, kPresent | kReadable);
  }
};

}  // namespace

std::unique_ptr<Adapter> MakeMda() { return std::make_unique<MdaAdapter>(); }

}  // namespace pc
