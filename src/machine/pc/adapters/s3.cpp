// S3 86C928: CR38 = 48h opens the extension registers CR30-CR3F (CR30 reads
// the chip ID); with CR31 bit 0 set, CR35 bits 0-3 select the 64 KB bank for
// reads and writes; CR31 bits 4-5 extend the start address. No chipset probe
// finds it.
#include <memory>

#include "machine/pc/adapters/svga.h"

namespace pc {
namespace {

constexpr uint8_t kExtension = kStorage | kLockable;

ChipModel S3Model() {
  return {.memoryKB = 1024,
          .registers = {{RegisterFile::Crtc, 0x30, {kExtension, 0x00, 0x90}},
                        {RegisterFile::Crtc, 0x31, {kExtension | kWriteHook, 0xFF, 0x00}},
                        {RegisterFile::Crtc, 0x35, {kExtension | kWriteHook, 0x0F, 0x00}},
                        {RegisterFile::Crtc, 0x38, {kStorage, 0xFF, 0x00}},
                        {RegisterFile::Crtc, 0x39, {kStorage, 0xFF, 0x00}}},
          .modes = {},
          .rom = {},
          .maker = "S3 86C928"};
}

class S3Adapter : public SvgaAdapter {
 public:
  S3Adapter() : SvgaAdapter(S3Model()) {}

  bool Locked(RegisterFile, uint8_t, bool) override { return Value(RegisterFile::Crtc, 0x38) != 0x48; }
  // CR31 bits 4-5 are start address bits 16-17.
  uint32_t StartAddressHigh() const override { return uint32_t(Cr(0x31) & 0x30) << 12; }
  void RegisterWritten(RegisterFile file, uint8_t, uint8_t) override {
    if (file == RegisterFile::Crtc) UpdateBanks();
  }

 protected:
  void ResetChip(const ModeInfo&, bool) override {
    Poke(RegisterFile::Crtc, 0x35, 0x00);
    Poke(RegisterFile::Crtc, 0x31, Value(RegisterFile::Crtc, 0x31) & 0xCF);
    UpdateBanks();
  }

 private:
  void UpdateBanks() {
    const uint32_t bank = Value(RegisterFile::Crtc, 0x31) & 0x01 ? Value(RegisterFile::Crtc, 0x35) & 0x0Fu : 0u;
    SetBankOffsets(bank * 0x10000, bank * 0x10000);
  }
};

}  // namespace

std::unique_ptr<Adapter> MakeS3() { return std::make_unique<S3Adapter>(); }

}  // namespace pc
