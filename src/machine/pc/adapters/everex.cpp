// Everex Viewpoint: found through its BIOS (7000h, Return Emulation Status);
// extended modes through AX=0070h with the mode in BL. The two-bit bank is
// SR08 bit 7 (bank bit 0) and Miscellaneous Output bit 5, which selects banks
// 0 and 1 when set (bank bit 1 inverted, as the program's bank sequence has it).
#include <memory>

#include "machine/pc/adapters/svga.h"
#include "platform/bios.h"

namespace pc {
namespace {

// Everex modes are numbered 7000h + BL so that AH=00h does not reach them.
constexpr uint16_t kModeBase = 0x7000;

ChipModel EverexModel() {
  return {.memoryKB = 1024,
          .registers = {{RegisterFile::Sequencer, 0x08, {kHooked, 0xFF, 0x00}}},
          .modes = {PackedMode(kModeBase + 0x14, 640, 400), PackedMode(kModeBase + 0x30, 640, 480),
                    PlanarMode(kModeBase + 0x02, 800, 600), PackedMode(kModeBase + 0x31, 800, 600),
                    PlanarMode(kModeBase + 0x20, 1024, 768), PackedMode(kModeBase + 0x32, 1024, 768)},
          .rom = {},
          .maker = "Everex Viewpoint"};
}

class EverexAdapter : public SvgaAdapter {
 public:
  EverexAdapter() : SvgaAdapter(EverexModel()) {}

  void RegisterWritten(RegisterFile file, uint8_t index, uint8_t) override {
    if (file == RegisterFile::Misc || (file == RegisterFile::Sequencer && index == 0x08)) UpdateBanks();
  }

 protected:
  bool ChipBios(StandardBios& bios, platform::Regs& regs) override {
    if (regs.ax == 0x7000 && regs.bx == 0x0000) {
      regs.set_al(0x70);
      regs.cx = 0x8006;  // 1 MB; SuperVGA monitor
      regs.dx = 0x6780;  // board 678h, revision 0
      regs.di = 0x0100;
      return true;
    }
    if (regs.ax != 0x0070) return false;
    bios.SetMode(uint16_t(kModeBase + regs.bl()), false, regs.bl());
    return true;
  }

  void ResetChip(const ModeInfo&, bool) override {
    Poke(RegisterFile::Sequencer, 0x08, Value(RegisterFile::Sequencer, 0x08) & 0x7F);
    UpdateBanks();
  }

 private:
  void UpdateBanks() {
    const uint32_t bank = (Value(RegisterFile::Sequencer, 0x08) >> 7) | (Misc() & 0x20 ? 0 : 2);
    SetBankOffsets(bank * 0x10000, bank * 0x10000);
  }
};

}  // namespace

std::unique_ptr<Adapter> MakeEverex() { return std::make_unique<EverexAdapter>(); }

}  // namespace pc
