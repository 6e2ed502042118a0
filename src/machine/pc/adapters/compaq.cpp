// Compaq QVision 1024: found through its BIOS environment call (BF03h); GR0F
// holding 05h in bits 0-3 opens the extended graphics registers, of which
// GR45 positions the whole 64 KB window in 4 KB steps.
#include <memory>

#include "machine/pc/adapters/svga.h"
#include "platform/bios.h"

namespace pc {
namespace {

constexpr uint8_t kLockedStorage = kStorage | kLockable;

ChipModel CompaqModel() {
  return {.memoryKB = 1024,
          .registers = {{RegisterFile::Graphics, 0x0C, {kLockedStorage, 0x07, 0x30}},  // bits 3-7: QVision
                        {RegisterFile::Graphics, 0x0F, {kStorage, 0xFF, 0x00}},
                        {RegisterFile::Graphics, 0x40, {kLockedStorage, 0xFF, 0x00}},
                        {RegisterFile::Graphics, 0x45, {kLockedStorage | kWriteHook, 0xFF, 0x00}},
                        {RegisterFile::Graphics, 0x46, {kLockedStorage, 0xFF, 0x00}}},
          // The 256-colour modes have 1024-byte lines.
          .modes = {PlanarMode(0x29, 800, 600), PackedMode(0x2E, 640, 480, 1024), PackedMode(0x32, 640, 480, 1024),
                    PackedMode(0x33, 640, 400, 1024), PackedMode(0x34, 800, 600, 1024), PackedMode(0x38, 1024, 768)},
          .rom = {},
          .maker = "Compaq QVision 1024"};
}

class CompaqAdapter : public SingleBankAdapter {
 public:
  CompaqAdapter() : SingleBankAdapter(CompaqModel(), {RegisterFile::Graphics, 0x45, 0x1000, false}) {}

  bool Locked(RegisterFile, uint8_t, bool) override { return (Value(RegisterFile::Graphics, 0x0F) & 0x0F) != 0x05; }

 protected:
  // BF03h, Get Environment: AX unchanged; external monitor, no master mode,
  // chip 0Eh in CH bits 3-7; CL: extended modes, 640x480x256, 8-bit DAC.
  bool ChipBios(StandardBios&, platform::Regs& regs) override {
    if (regs.ax != 0xBF03) return false;
    regs.bx = 0x0000;
    regs.cx = 0x70C1;
    regs.dx = 0x0000;
    return true;
  }
};

}  // namespace

std::unique_ptr<Adapter> MakeCompaq() { return std::make_unique<CompaqAdapter>(); }

}  // namespace pc
