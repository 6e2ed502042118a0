// Video Seven (Headland HT208): found through its BIOS (6F00h), extended modes
// through AX=6F05h with the mode in BL. SR06 opens the extension registers
// (EAh) or closes them (AEh). In the 256-colour paging mode (SRFC bit 2) the
// bank is SRF9 bit 0, Miscellaneous Output bit 5 and SRF6 (write bank bits
// 2-3 in its bits 0-1, read bank bits 2-3 in its bits 2-3).
#include <memory>

#include "machine/pc/adapters/svga.h"
#include "platform/bios.h"

namespace pc {
namespace {

// Video 7 modes are numbered 6F00h + BL so that AH=00h does not reach them.
constexpr uint16_t kModeBase = 0x6F00;
constexpr uint8_t kExtension = kStorage | kLockable;

ChipModel Video7Model() {
  return {.memoryKB = 1024,
          .registers = {{RegisterFile::Sequencer, 0x06, {kPresent | kReadable | kReadHook | kWriteHook, 0xFF, 0x00}},
                        {RegisterFile::Sequencer, 0x8E, {kExtension, 0x00, 0x52}},  // chip revision: HT208 C/D
                        {RegisterFile::Sequencer, 0x8F, {kExtension, 0x00, 0x71}},
                        {RegisterFile::Sequencer, 0xF6, {kExtension | kWriteHook, 0xFF, 0x00}},
                        {RegisterFile::Sequencer, 0xF9, {kExtension | kWriteHook, 0x01, 0x00}},
                        {RegisterFile::Sequencer, 0xFC, {kExtension | kWriteHook, 0xFF, 0x00}}},
          .modes = {PlanarMode(kModeBase + 0x62, 800, 600), PlanarMode(kModeBase + 0x65, 1024, 768),
                    PackedMode(kModeBase + 0x66, 640, 400), PackedMode(kModeBase + 0x67, 640, 480),
                    PackedMode(kModeBase + 0x69, 800, 600), PackedMode(kModeBase + 0x6A, 1024, 768)},
          .rom = {},
          .maker = "Video Seven VRAM"};
}

class Video7Adapter : public SvgaAdapter {
 public:
  Video7Adapter() : SvgaAdapter(Video7Model()) {}

  bool Locked(RegisterFile, uint8_t, bool) override { return !enabled_; }
  uint8_t RegisterRead(RegisterFile, uint8_t, uint8_t) override { return enabled_ ? 0x01 : 0x00; }

  void RegisterWritten(RegisterFile file, uint8_t index, uint8_t value) override {
    if (file == RegisterFile::Sequencer && index == 0x06) {
      if (value == 0xEA) enabled_ = true;
      if (value == 0xAE) enabled_ = false;
      return;
    }
    UpdateBanks();  // Misc, SRF6, SRF9, SRFC
  }

 protected:
  bool ChipBios(StandardBios& bios, platform::Regs& regs) override {
    switch (regs.ax) {
      case 0x6F00: regs.bx = 0x5637; return true;
      case 0x6F07:
        regs.ax = 0x846F;  // VRAM, 4 x 256 KB
        regs.bx = uint16_t(Value(RegisterFile::Sequencer, 0x8F) << 8 | Value(RegisterFile::Sequencer, 0x8E));
        regs.cx = 0x0000;
        return true;
      case 0x6F05: {
        const uint16_t mode = regs.bl() <= 0x13 ? regs.bl() : uint16_t(kModeBase + regs.bl());
        bios.SetMode(mode, false, regs.bl());
        return true;
      }
      default: return false;
    }
  }

  // Extended 256-colour modes page through SRFC bit 2 and start at bank 0.
  void ResetChip(const ModeInfo& mode, bool extended) override {
    const bool paging = extended && mode.layout == Layout::Packed256;
    Poke(RegisterFile::Sequencer, 0xF6, 0x00);
    Poke(RegisterFile::Sequencer, 0xF9, 0x00);
    Poke(RegisterFile::Sequencer, 0xFC, paging ? 0x04 : 0x00);
    if (paging) SetMisc(Misc() & 0xDF);
    UpdateBanks();
  }

 private:
  void UpdateBanks() {
    if (!(Value(RegisterFile::Sequencer, 0xFC) & 0x04)) {
      SetBankOffsets(0, 0);
      return;
    }
    const uint8_t f6 = Value(RegisterFile::Sequencer, 0xF6);
    const uint32_t low = (Value(RegisterFile::Sequencer, 0xF9) & 0x01) | (Misc() & 0x20 ? 0x02 : 0x00);
    SetBankOffsets((low | (f6 & 0x0C)) * 0x10000, (low | (f6 & 0x03) << 2) * 0x10000);
  }

  bool enabled_ = false;
};

}  // namespace

std::unique_ptr<Adapter> MakeVideo7() { return std::make_unique<Video7Adapter>(); }

}  // namespace pc
