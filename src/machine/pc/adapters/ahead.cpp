// Ahead Systems V5000 A and B: GR0F bit 5 opens the extension registers and
// its bits 0-3 read the version (0 = A, 1 = B). In enhanced mode (GR0C bit 5,
// set by the BIOS in its extended modes) GR0D selects the 64 KB bank: on the
// B its bits 0-3 read and 4-7 write; on the A its bits 0-2 hold bank bits 1-3
// with Miscellaneous Output bit 5 as bank bit 0, and port 3D0h reaches the
// same register at any time.
#include <memory>

#include "machine/pc/adapters/svga.h"

namespace pc {
namespace {

constexpr uint8_t kExtension = kStorage | kLockable;

ChipModel AheadModel(bool b) {
  ChipModel model{.memoryKB = 1024,
                  .registers = {{RegisterFile::Graphics, 0x0C, {kExtension | kWriteHook, 0xFF, 0x00}},
                                {RegisterFile::Graphics, 0x0D, {kExtension | kWriteHook, 0xFF, 0x00}},
                                {RegisterFile::Graphics, 0x0F, {kStorage, 0xF0, uint8_t(b ? 0x01 : 0x00)}},
                                {RegisterFile::Graphics, 0x1F, {kExtension, 0x00, 0x03}}},  // 1 MB
                  .modes = {PackedMode(0x60, 640, 400), PackedMode(0x61, 640, 480), PackedMode(0x62, 800, 600),
                            PlanarMode(0x6A, 800, 600), PlanarMode(0x71, 800, 600), PlanarMode(0x74, 1024, 768)},
                  .rom = {{0x25, "AHEAD"}},
                  .maker = b ? "Ahead Systems V5000B" : "Ahead Systems V5000A"};
  if (b) model.modes.push_back(PackedMode(0x63, 1024, 768));
  return model;
}

class AheadAdapter : public SvgaAdapter {
 public:
  explicit AheadAdapter(bool b) : SvgaAdapter(AheadModel(b)), b_(b) {}

  bool Locked(RegisterFile, uint8_t, bool) override { return !(Value(RegisterFile::Graphics, 0x0F) & 0x20); }
  void RegisterWritten(RegisterFile, uint8_t, uint8_t) override { UpdateBanks(); }  // GR0C, GR0D, Misc

  uint8_t ExtensionIn(uint16_t port) override {
    return port == 0x3D0 && !b_ ? Value(RegisterFile::Graphics, 0x0D) : uint8_t(0xFF);
  }
  void ExtensionOut(uint16_t port, uint8_t value) override {
    if (port != 0x3D0 || b_) return;
    Poke(RegisterFile::Graphics, 0x0D, value);
    UpdateBanks();
  }

 protected:
  void ResetChip(const ModeInfo&, bool extended) override {
    const uint8_t gr0c = Value(RegisterFile::Graphics, 0x0C) & 0xDF;
    Poke(RegisterFile::Graphics, 0x0C, extended ? gr0c | 0x20 : gr0c);
    Poke(RegisterFile::Graphics, 0x0D, 0x00);
    if (extended && !b_) SetMisc(Misc() & 0xDF);
    UpdateBanks();
  }

 private:
  void UpdateBanks() {
    const uint8_t gr0d = Value(RegisterFile::Graphics, 0x0D);
    if (!(Value(RegisterFile::Graphics, 0x0C) & 0x20)) {
      SetBankOffsets(0, 0);
    } else if (b_) {
      SetBankOffsets((gr0d & 0x0F) * 0x10000u, (gr0d >> 4) * 0x10000u);
    } else {
      const uint32_t bank = (Misc() & 0x20 ? 1u : 0u) | (gr0d & 0x07u) << 1;
      SetBankOffsets(bank * 0x10000, bank * 0x10000);
    }
  }

  bool b_;
};

}  // namespace

std::unique_ptr<Adapter> MakeAheadA() { return std::make_unique<AheadAdapter>(false); }
std::unique_ptr<Adapter> MakeAheadB() { return std::make_unique<AheadAdapter>(true); }

}  // namespace pc
