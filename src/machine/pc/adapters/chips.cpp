// Chips & Technologies 82C452: found through its BIOS (5F00h). Its extension
// registers (index 3D6h, data 3D7h; 3B6h/3B7h when 103h bit 6 is set) answer
// once setup mode (46E8h bit 4) has set 103h bit 7. Extension register 10h
// places the window in 16 KB steps in 256-colour modes, 4 KB otherwise.
#include <memory>

#include "machine/pc/adapters/svga.h"
#include "platform/bios.h"

namespace pc {
namespace {

ChipModel ChipsModel() {
  return {.memoryKB = 1024,
          .registers = {},
          .modes = {PlanarMode(0x70, 800, 600), PlanarMode(0x72, 1024, 768), PackedMode(0x78, 640, 400),
                    PackedMode(0x79, 640, 480), PackedMode(0x7B, 800, 600)},
          .rom = {},
          .maker = "Chips and Technologies 82C452"};
}

class ChipsAdapter : public SvgaAdapter {
 public:
  ChipsAdapter() : SvgaAdapter(ChipsModel()) {
    extended_[0x00] = 0x10;  // version: 82C452
  }

  uint8_t ExtensionIn(uint16_t port) override {
    if (port == 0x0104 && setup_) return 0xA5;
    if (port == 0x0103 && setup_) return enable_;
    if (!ExtensionPort(port)) return 0xFF;
    return port & 1 ? extended_[index_] : index_;
  }

  void ExtensionOut(uint16_t port, uint8_t value) override {
    if (port == 0x46E8) setup_ = value & 0x10;
    if (port == 0x0103 && setup_) enable_ = value;
    if (!ExtensionPort(port)) return;
    if (!(port & 1)) {
      index_ = value;
      return;
    }
    if (index_ == 0x00) return;  // the version is read-only
    extended_[index_] = value;
    if (index_ == 0x10) UpdateBanks();
  }

 protected:
  bool ChipBios(StandardBios&, platform::Regs& regs) override {
    if (regs.ax != 0x5F00) return false;
    regs.set_al(0x5F);
    regs.bx = uint16_t(0x0200 | extended_[0x00]);  // 1 MB; chip and revision
    regs.cx = 0x0010;                              // extended graphics modes
    return true;
  }

  void ResetChip(const ModeInfo&, bool) override {
    extended_[0x10] = 0x00;
    UpdateBanks();
  }

 private:
  bool ExtensionPort(uint16_t port) const {
    const uint16_t base = enable_ & 0x40 ? 0x3B6 : 0x3D6;
    return (enable_ & 0x80) && !setup_ && (port == base || port == base + 1);
  }

  void UpdateBanks() {
    const uint32_t unit = Mode().layout == Layout::Packed256 ? 0x4000 : 0x1000;
    const uint32_t offset = (extended_[0x10] & 0x3F) * unit;
    SetBankOffsets(offset, offset);
  }

  bool setup_ = false;
  uint8_t enable_ = 0x00;
  uint8_t index_ = 0x00;
  std::array<uint8_t, 256> extended_{};
};

}  // namespace

std::unique_ptr<Adapter> MakeChipsAndTech() { return std::make_unique<ChipsAdapter>(); }

}  // namespace pc
