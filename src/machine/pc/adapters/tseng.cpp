// Tseng Labs ET3000 and ET4000: the segment select register at 3CDh (write
// bank and read bank), the ET4000's key at 3BFh/3D8h that opens 3CDh and its
// extended CRT registers, CR33 (ET4000: extended start address) and CR25
// (ET3000).
#include <memory>

#include "machine/pc/adapters/svga.h"

namespace pc {
namespace {

constexpr uint32_t k64K = 0x10000;

ChipModel Et4000Model() {
  return {.memoryKB = 1024,
          .registers = {{RegisterFile::Sequencer, 0x06, {kStorage, 0xFF, 0x00}},
                        {RegisterFile::Sequencer, 0x07, {kStorage, 0xFF, 0x00}},
                        {RegisterFile::Crtc, 0x33, {kStorage, 0x0F, 0x00}},
                        {RegisterFile::Crtc, 0x34, {kStorage | kLockable, 0xFF, 0x00}},
                        {RegisterFile::Crtc, 0x35, {kStorage, 0xFF, 0x00}},
                        {RegisterFile::Crtc, 0x36, {kStorage | kLockable, 0xFF, 0x53}},
                        {RegisterFile::Crtc, 0x37, {kStorage | kLockable, 0xFF, 0x0B}}},  // 256K x 32-bit: 1 MB
          .modes = {PlanarMode(0x25, 640, 480), PackedMode(0x2D, 640, 350), PackedMode(0x2E, 640, 480),
                    PackedMode(0x2F, 640, 400), PlanarMode(0x29, 800, 600), PackedMode(0x30, 800, 600),
                    PlanarMode(0x37, 1024, 768), PackedMode(0x38, 1024, 768)},
          .rom = {},
          .maker = "Tseng Labs ET4000"};
}

// 2Dh is 640x400 here: the mode the program's ET3000 table asks for.
ChipModel Et3000Model() {
  return {.memoryKB = 512,
          .registers = {{RegisterFile::Sequencer, 0x06, {kStorage, 0xFF, 0x00}},
                        {RegisterFile::Sequencer, 0x07, {kStorage, 0xFF, 0x00}},
                        {RegisterFile::Crtc, 0x25, {kStorage, 0x9F, 0x00}}},
          .modes = {PlanarMode(0x25, 640, 480), PackedMode(0x2D, 640, 400), PackedMode(0x2E, 640, 480),
                    PlanarMode(0x29, 800, 600), PackedMode(0x30, 800, 600), PlanarMode(0x37, 1024, 768)},
          .rom = {},
          .maker = "Tseng Labs ET3000"};
}

class TsengAdapter : public SvgaAdapter {
 public:
  explicit TsengAdapter(bool et4000) : SvgaAdapter(et4000 ? Et4000Model() : Et3000Model()), et4000_(et4000) {}

  uint8_t ExtensionIn(uint16_t port) override {
    if (port == 0x3CD && SegmentOpen()) return segment_;
    return 0xFF;
  }

  void ExtensionOut(uint16_t port, uint8_t value) override {
    switch (port) {
      case 0x3BF:
        hercules_ = value;
        if (value != 0x03) keyed_ = false;
        break;
      case 0x3B8:
      case 0x3D8: keyed_ = hercules_ == 0x03 && value == 0xA0; break;
      case 0x3CD:
        if (!SegmentOpen()) break;
        segment_ = value;
        UpdateBanks();
        break;
      default: break;
    }
  }

  // The extended CRT registers behind the key (all but CR33 and CR35).
  bool Locked(RegisterFile, uint8_t, bool) override { return !keyed_; }

  // ET4000: CR33 bits 0-1 are start address bits 16-17.
  uint32_t StartAddressHigh() const override { return et4000_ ? uint32_t(Cr(0x33) & 0x03) << 16 : 0; }

 protected:
  void ResetChip(const ModeInfo&, bool) override {
    if (et4000_) Poke(RegisterFile::Crtc, 0x33, 0x00);
    segment_ = et4000_ ? 0x00 : 0x40;
    UpdateBanks();
  }

 private:
  bool SegmentOpen() const { return !et4000_ || keyed_; }

  // ET4000: write bank in bits 0-3, read bank in bits 4-7. ET3000: write bank
  // in bits 0-2, read bank in bits 3-5, bits 6-7 the segment size (0: 128 KB,
  // else 64 KB; the linear 1 MB configuration is not modelled).
  void UpdateBanks() {
    if (et4000_) {
      SetBankOffsets((segment_ >> 4) * k64K, (segment_ & 0x0F) * k64K);
      return;
    }
    const uint32_t unit = (segment_ >> 6) == 0 ? 2 * k64K : k64K;
    SetBankOffsets(((segment_ >> 3) & 7) * unit, (segment_ & 7) * unit);
  }

  bool et4000_;
  bool keyed_ = false;
  uint8_t hercules_ = 0x00;
  uint8_t segment_ = 0x00;
};

}  // namespace

std::unique_ptr<Adapter> MakeTseng4000() { return std::make_unique<TsengAdapter>(true); }
std::unique_ptr<Adapter> MakeTseng3000() { return std::make_unique<TsengAdapter>(false); }

}  // namespace pc
