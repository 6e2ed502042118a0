#include <memory>

#include "machine/pc/adapters/adapter.h"
#include "machine/pc/adapters/catalog.h"

namespace pc {
namespace {

// The IBM EGA: the VGA's sequencer, graphics controller and attribute
// controller without a DAC, and write-only but for the CRTC cursor registers.
class EgaAdapter : public Adapter {
 public:
  EgaAdapter() : Adapter(AdapterClass::Ega, 256 * 1024) {
    DefineRange(RegisterFile::Sequencer, 0x00, 0x04, kPresent);
    DefineRange(RegisterFile::Graphics, 0x00, 0x08, kPresent);
    DefineRange(RegisterFile::Crtc, 0x00, 0x18, kPresent);
    DefineRange(RegisterFile::Crtc, 0x0C, 0x0F, kPresent | kReadable);
    RomBytes().assign(0x4000, 0x00);
    RomBytes()[0] = 0x55;
    RomBytes()[1] = 0xAA;
    RomBytes()[2] = 0x20;
  }
};

}  // namespace

std::unique_ptr<Adapter> MakeEga() { return std::make_unique<EgaAdapter>(); }

}  // namespace pc
