// AcuMOS AVGA: SR06 holding 12h opens SR09, SR0A and the GR09/GR0A offset
// registers; GR09 moves the whole CPU window in 4 KB steps, the text window
// at B8000h included.
#include <memory>

#include "machine/pc/adapters/svga.h"

namespace pc {
namespace {

constexpr uint8_t kKey = 0x12;
constexpr uint8_t kLockedStorage = kStorage | kLockable;

ChipModel AcuMosModel() {
  return {.memoryKB = 1024,
          .registers = {{RegisterFile::Sequencer, 0x06, {kStorage | kReadHook, 0xFF, 0x00}},
                        {RegisterFile::Sequencer, 0x09, {kLockedStorage, 0xFF, 0x00}},
                        {RegisterFile::Sequencer, 0x0A, {kLockedStorage, 0xFF, 0x02}},  // bits 0-1: 1 MB
                        {RegisterFile::Graphics, 0x09, {kLockedStorage | kWriteHook, 0xFF, 0x00}},
                        {RegisterFile::Graphics, 0x0A, {kLockedStorage, 0xFF, 0x00}}},
          // 59h is 640x400 here: the mode the program's AcuMOS table asks for.
          .modes = {PlanarMode(0x58, 800, 600), PackedMode(0x59, 640, 400), PackedMode(0x5C, 800, 600),
                    PlanarMode(0x5D, 1024, 768), PackedMode(0x5E, 640, 400), PackedMode(0x5F, 640, 480)},
          .rom = {},
          .maker = "AcuMOS AVGA2"};
}

class AcuMosAdapter : public SingleBankAdapter {
 public:
  AcuMosAdapter() : SingleBankAdapter(AcuMosModel(), {RegisterFile::Graphics, 0x09, 0x1000, true}) {}

  bool Locked(RegisterFile, uint8_t, bool) override { return Value(RegisterFile::Sequencer, 0x06) != kKey; }
  // SR06 reads 12h while open and 0Fh while locked.
  uint8_t RegisterRead(RegisterFile, uint8_t, uint8_t stored) override { return stored == kKey ? kKey : 0x0F; }
};

}  // namespace

std::unique_ptr<Adapter> MakeAcuMos() { return std::make_unique<AcuMosAdapter>(); }

}  // namespace pc
