// Trident TVGA 8800CS and 8900C. Reading SR0B (the chip version) switches
// SR0D/SR0E to their "new mode" meaning, writing SR0B back to "old mode". The
// new-mode SR0E holds the 64 KB bank for reads and writes; the chip inverts
// bit 1 of what is written to it (reads return the stored value). The old-mode
// registers are kept but their 128 KB paging is not modelled.
#include <memory>

#include "machine/pc/adapters/svga.h"

namespace pc {
namespace {

constexpr uint8_t kHookedBoth = kPresent | kReadable | kReadHook | kWriteHook;

// The two boards differ in their version and in the 8900's 1024x768x256 mode.
ChipModel TridentModel(uint8_t version, bool mode62) {
  ChipModel model{.memoryKB = 1024,
                  .registers = {{RegisterFile::Sequencer, 0x0B, {kHookedBoth, 0x00, version}},
                                {RegisterFile::Sequencer, 0x0D, {kHookedBoth, 0xFF, 0x00}},
                                {RegisterFile::Sequencer, 0x0E, {kHookedBoth, 0xFF, 0x00}},
                                {RegisterFile::Crtc, 0x1F, {kStorage, 0xFF, 0x03}}},  // bits 0-1: 1 MB
                  .modes = {PlanarMode(0x5B, 800, 600), PackedMode(0x5C, 640, 400), PackedMode(0x5D, 640, 480),
                            PackedMode(0x5E, 800, 600), PlanarMode(0x5F, 1024, 768)},
                  .rom = {},
                  .maker = mode62 ? "Trident TVGA 8900C" : "Trident TVGA 8800CS"};
  if (mode62) model.modes.push_back(PackedMode(0x62, 1024, 768));
  return model;
}

class TridentAdapter : public SvgaAdapter {
 public:
  TridentAdapter(uint8_t version, bool mode62) : SvgaAdapter(TridentModel(version, mode62)) {}

  uint8_t RegisterRead(RegisterFile, uint8_t index, uint8_t stored) override {
    switch (index) {
      case 0x0B: newMode_ = true; return stored;
      case 0x0D: return control_[newMode_][0];
      default: return control_[newMode_][1];
    }
  }

  void RegisterWritten(RegisterFile file, uint8_t index, uint8_t value) override {
    if (file != RegisterFile::Sequencer) return;
    switch (index) {
      case 0x0B: newMode_ = false; return;
      case 0x0D: control_[newMode_][0] = value; return;
      case 0x0E:
        control_[newMode_][1] = newMode_ ? uint8_t(value ^ 0x02) : value;
        UpdateBanks();
        return;
      default: return;
    }
  }

 protected:
  void ResetChip(const ModeInfo&, bool) override {
    control_[true][1] = 0x00;
    UpdateBanks();
  }

 private:
  void UpdateBanks() {
    const uint32_t offset = (control_[true][1] & 0x0F) * 0x10000u;
    SetBankOffsets(offset, offset);
  }

  bool newMode_ = false;
  uint8_t control_[2][2] = {};  // [old, new] x [SR0D, SR0E]
};

}  // namespace

std::unique_ptr<Adapter> MakeTrident8800() { return std::make_unique<TridentAdapter>(0x02, false); }
std::unique_ptr<Adapter> MakeTrident8900() { return std::make_unique<TridentAdapter>(0x04, true); }

}  // namespace pc
