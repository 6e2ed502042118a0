// NCR 77C22E: SR05 bit 0 opens the extension registers (SR08 and up); with
// extended memory enabled (SR1E bit 4, set by the BIOS in its extended modes)
// the host offsets SR18:SR19 (primary) and SR1C:SR1D (secondary, for reads
// when SR1E bit 2 is set) place the window, one SR18 step being 16 KB.
#include <memory>

#include "machine/pc/adapters/svga.h"

namespace pc {
namespace {

constexpr uint8_t kExtension = kStorage | kLockable;

ChipModel NcrModel() {
  return {.memoryKB = 1024,
          .registers = {{RegisterFile::Sequencer, 0x05, {kStorage, 0xFF, 0x00}},
                        {RegisterFile::Sequencer, 0x08, {kExtension, 0x00, 0x20}},  // version: 77C22E
                        {RegisterFile::Sequencer, 0x10, {kExtension, 0xFF, 0x00}},
                        {RegisterFile::Sequencer, 0x18, {kExtension | kWriteHook, 0xFF, 0x00}},
                        {RegisterFile::Sequencer, 0x19, {kExtension | kWriteHook, 0xFF, 0x00}},
                        {RegisterFile::Sequencer, 0x1C, {kExtension | kWriteHook, 0xFF, 0x00}},
                        {RegisterFile::Sequencer, 0x1D, {kExtension | kWriteHook, 0xFF, 0x00}},
                        {RegisterFile::Sequencer, 0x1E, {kExtension | kWriteHook, 0xFF, 0x02}}},
          .modes = {PlanarMode(0x58, 800, 600), PackedMode(0x5C, 800, 600), PlanarMode(0x5D, 1024, 768),
                    PackedMode(0x5E, 640, 400), PackedMode(0x5F, 640, 480), PackedMode(0x62, 1024, 768)},
          .rom = {},
          .maker = "NCR 77C22E"};
}

class NcrAdapter : public SvgaAdapter {
 public:
  NcrAdapter() : SvgaAdapter(NcrModel()) {}

  bool Locked(RegisterFile, uint8_t, bool) override { return !(Value(RegisterFile::Sequencer, 0x05) & 0x01); }
  void RegisterWritten(RegisterFile file, uint8_t, uint8_t) override {
    if (file == RegisterFile::Sequencer) UpdateBanks();
  }

 protected:
  // Extended modes leave the extensions open and extended memory enabled.
  void ResetChip(const ModeInfo&, bool extended) override {
    for (uint8_t index : {0x18, 0x19, 0x1C, 0x1D}) Poke(RegisterFile::Sequencer, index, 0x00);
    const uint8_t sr1e = Value(RegisterFile::Sequencer, 0x1E) & 0xEF;
    Poke(RegisterFile::Sequencer, 0x1E, extended ? sr1e | 0x10 : sr1e);
    if (extended) Poke(RegisterFile::Sequencer, 0x05, Value(RegisterFile::Sequencer, 0x05) | 0x01);
    UpdateBanks();
  }

 private:
  // A host offset counts 32-bit plane addresses in steps of 16: 64 bytes.
  uint32_t Offset(uint8_t high) {
    return (Value(RegisterFile::Sequencer, high) << 8 | Value(RegisterFile::Sequencer, uint8_t(high + 1))) * 64u;
  }

  void UpdateBanks() {
    const uint8_t sr1e = Value(RegisterFile::Sequencer, 0x1E);
    if (!(sr1e & 0x10)) {
      SetBankOffsets(0, 0);
      return;
    }
    SetBankOffsets(Offset(sr1e & 0x04 ? 0x1C : 0x18), Offset(0x18));
  }
};

}  // namespace

std::unique_ptr<Adapter> MakeNcr() { return std::make_unique<NcrAdapter>(); }

}  // namespace pc
