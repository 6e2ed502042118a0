// Cirrus Logic CL-GD 510/520 ("Eagle" extension scheme): CR1F reads the chip
// ID ECh XOR CR0C; SR06 written with the ID enables the extensions (reads
// 01h), written with the ID's nibbles swapped disables them (reads 00h). No
// bank register is documented; its extended modes fit a 64 KB plane.
#include <memory>

#include "machine/pc/adapters/svga.h"

namespace pc {
namespace {

constexpr uint8_t kEagleId = 0xEC;
constexpr uint8_t kHookedId = kPresent | kReadable | kReadHook;

ChipModel CirrusModel() {
  return {.memoryKB = 1024,
          .registers = {{RegisterFile::Sequencer, 0x06, {kHookedId | kWriteHook, 0xFF, 0x00}},
                        {RegisterFile::Crtc, 0x1F, {kHookedId, 0x00, 0x00}}},
          .modes = {PlanarMode(0x62, 640, 450), PlanarMode(0x63, 720, 540), PlanarMode(0x64, 800, 600)},
          .rom = {},
          .maker = "Cirrus Logic CL-GD 510"};
}

class CirrusAdapter : public SvgaAdapter {
 public:
  CirrusAdapter() : SvgaAdapter(CirrusModel()) {}

  uint8_t RegisterRead(RegisterFile file, uint8_t, uint8_t) override {
    if (file == RegisterFile::Crtc) return kEagleId ^ Cr(0x0C);
    return enabled_ ? 0x01 : 0x00;
  }

  void RegisterWritten(RegisterFile file, uint8_t index, uint8_t value) override {
    if (file != RegisterFile::Sequencer || index != 0x06) return;
    if (value == kEagleId) enabled_ = true;
    if (value == uint8_t(kEagleId << 4 | kEagleId >> 4)) enabled_ = false;
  }

 private:
  bool enabled_ = false;
};

}  // namespace

std::unique_ptr<Adapter> MakeCirrus() { return std::make_unique<CirrusAdapter>(); }

}  // namespace pc
