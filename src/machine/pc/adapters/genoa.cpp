// Genoa 6400 (Genoa's own chip): SR06 is the memory segment register (read
// bank in bits 0-2, write bank in bits 3-5, bit 6 puts the register in use);
// CR2E bits 0-1 and SR05's strap bits; 512 KB (three bank bits).
#include <memory>

#include "machine/pc/adapters/svga.h"

namespace pc {
namespace {

ChipModel GenoaModel() {
  return {.memoryKB = 512,
          .registers = {{RegisterFile::Sequencer, 0x05, {kStorage, 0x80, 0x16}},  // bits 0-6 straps, read-only
                        {RegisterFile::Sequencer, 0x06, {kHooked, 0x7F, 0x00}},
                        {RegisterFile::Crtc, 0x2E, {kStorage, 0x03, 0x00}}},
          .modes = {PackedMode(0x5C, 640, 480), PackedMode(0x5E, 800, 600), PlanarMode(0x5F, 1024, 768),
                    PlanarMode(0x79, 800, 600), PackedMode(0x7E, 640, 400)},
          // The information table the word at 0037h points to: 6400/6600.
          .rom = {{0x37, std::string("\xB4\x00", 2)}, {0xB4, "\x77\x11\x99\x66"}},
          .maker = "Genoa 6400"};
}

class GenoaAdapter : public SvgaAdapter {
 public:
  GenoaAdapter() : SvgaAdapter(GenoaModel()) {}

  void RegisterWritten(RegisterFile file, uint8_t index, uint8_t) override {
    if (file == RegisterFile::Sequencer && index == 0x06) UpdateBanks();
  }

 protected:
  // Extended modes use the segment register, at bank 0.
  void ResetChip(const ModeInfo&, bool extended) override {
    Poke(RegisterFile::Sequencer, 0x06, extended ? 0x40 : 0x00);
    UpdateBanks();
  }

 private:
  // With bit 6 clear the register is not in use (the Miscellaneous Output
  // alternative for address bit 16 is not modelled).
  void UpdateBanks() {
    const uint8_t sr06 = Value(RegisterFile::Sequencer, 0x06);
    if (!(sr06 & 0x40)) {
      SetBankOffsets(0, 0);
      return;
    }
    SetBankOffsets((sr06 & 0x07) * 0x10000u, ((sr06 >> 3) & 0x07) * 0x10000u);
  }
};

}  // namespace

std::unique_ptr<Adapter> MakeGenoa() { return std::make_unique<GenoaAdapter>(); }

}  // namespace pc
