// ATI VGA Wonder (28800-4): identified by its ROM ("761295520" at 0031h, "31"
// at 0040h, the extended register port 01CEh at 0010h, revision "4" at 0043h).
// Extended register B2h holds the 64 KB bank: bits 1-4 for reads and writes,
// or, with BEh bit 3 set, for writes only, the read bank then in bits 5-7
// and 0.
#include <memory>

#include "machine/pc/adapters/svga.h"

namespace pc {
namespace {

// 65h is planar here, with the BIOS pixel service: the mode the program's
// table asks for.
ChipModel VgaWonderModel() {
  return {.memoryKB = 1024,
          .registers = {},
          .modes = {PlanarMode(0x54, 800, 600), PackedMode(0x61, 640, 400), PackedMode(0x62, 640, 480),
                    PackedMode(0x63, 800, 600), PackedMode(0x64, 1024, 768), PlanarMode(0x65, 1024, 768)},
          .rom = {{0x10, std::string("\xCE\x01", 2)},
                  {0x31, "761295520"},
                  {0x40, "31"},
                  {0x42,
                   "\x11"
                   "4"}},
          .maker = "ATI VGA Wonder"};
}

class VgaWonderAdapter : public SvgaAdapter {
 public:
  VgaWonderAdapter() : SvgaAdapter(VgaWonderModel()) {
    extended_[0xB0] = 0x08;  // 1 MB
  }

  uint8_t ExtensionIn(uint16_t port) override {
    if (port == 0x1CE) return index_;
    if (port == 0x1CF) return extended_[index_];
    return 0xFF;
  }

  void ExtensionOut(uint16_t port, uint8_t value) override {
    if (port == 0x1CE) index_ = value;
    if (port != 0x1CF) return;
    extended_[index_] = value;
    if (index_ == 0xB2 || index_ == 0xBE) UpdateBanks();
  }

 protected:
  // Extended 256-colour modes set B0h bit 5; every mode starts at bank 0.
  void ResetChip(const ModeInfo& mode, bool extended) override {
    const bool packed = extended && mode.layout == Layout::Packed256;
    extended_[0xB0] = uint8_t((extended_[0xB0] & ~0x20) | (packed ? 0x20 : 0x00));
    extended_[0xB2] = 0x00;
    UpdateBanks();
  }

 private:
  void UpdateBanks() {
    const uint8_t b2 = extended_[0xB2];
    const uint32_t write = (b2 >> 1) & 0x0F;
    const uint32_t read = extended_[0xBE] & 0x08 ? ((b2 >> 5) | (b2 & 0x01) << 3) : write;
    SetBankOffsets(read * 0x10000, write * 0x10000);
  }

  uint8_t index_ = 0;
  std::array<uint8_t, 256> extended_{};
};

}  // namespace

std::unique_ptr<Adapter> MakeVgaWonder() { return std::make_unique<VgaWonderAdapter>(); }

}  // namespace pc
