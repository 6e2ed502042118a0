// Oak Technology OTI-077: extension registers at 3DEh (index in bits 0-4, the
// chip version in bits 5-7) and 3DFh. Register 11h is the segment register:
// read bank in bits 0-3, write bank in bits 4-7; register 0Dh bits 6-7 give
// the memory size.
#include <memory>

#include "machine/pc/adapters/svga.h"

namespace pc {
namespace {

constexpr uint8_t kVersion = 0x05 << 5;  // OTI-077

// 51h is 640x400x256 and 58h 1024x768x256 here: the modes the program's
// table asks for.
ChipModel OakModel() {
  return {.memoryKB = 1024,
          .registers = {},
          .modes = {PackedMode(0x51, 640, 400), PlanarMode(0x52, 800, 600), PackedMode(0x53, 640, 480),
                    PackedMode(0x54, 800, 600), PlanarMode(0x56, 1024, 768), PackedMode(0x58, 1024, 768),
                    PackedMode(0x59, 1024, 768)},
          .rom = {{0x08, "OAK VGA"}},
          .maker = "Oak Technology OTI-077"};
}

class OakAdapter : public SvgaAdapter {
 public:
  OakAdapter() : SvgaAdapter(OakModel()) {}

  uint8_t ExtensionIn(uint16_t port) override {
    if (port == 0x3DE) return kVersion | index_;
    if (port != 0x3DF) return 0xFF;
    switch (index_) {
      case 0x0D: return misc_;
      case 0x11: return segment_;
      default: return 0xFF;
    }
  }

  void ExtensionOut(uint16_t port, uint8_t value) override {
    if (port == 0x3DE) index_ = value & 0x1F;
    if (port != 0x3DF) return;
    if (index_ == 0x0D) misc_ = uint8_t((misc_ & 0xC0) | (value & 0x3F));  // bits 6-7: memory size
    if (index_ != 0x11) return;
    segment_ = value;
    UpdateBanks();
  }

 protected:
  void ResetChip(const ModeInfo&, bool) override {
    segment_ = 0x00;
    UpdateBanks();
  }

 private:
  void UpdateBanks() { SetBankOffsets((segment_ & 0x0F) * 0x10000u, (segment_ >> 4) * 0x10000u); }

  uint8_t index_ = 0x00;
  uint8_t misc_ = 0x40;  // 1 MB
  uint8_t segment_ = 0x00;
};

}  // namespace

std::unique_ptr<Adapter> MakeOak() { return std::make_unique<OakAdapter>(); }

}  // namespace pc
