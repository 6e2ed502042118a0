// Paradise / Western Digital WD90C11: the PR0A offset register (GR09) in 4 KB
// steps for the whole CPU window, the text window at B8000h included; PR0-PR4
// (GR09-GR0E) open only while PR5 (GR0F) holds 5 in bits 0-2.
#include <memory>

#include "machine/pc/adapters/svga.h"

namespace pc {
namespace {

constexpr uint8_t kLockedStorage = kStorage | kLockable;

ChipModel ParadiseModel() {
  return {.memoryKB = 1024,
          .registers = {{RegisterFile::Graphics, 0x09, {kLockedStorage | kWriteHook, 0x7F, 0x00}},  // PR0A
                        {RegisterFile::Graphics, 0x0A, {kLockedStorage, 0x7F, 0x00}},               // PR0B
                        {RegisterFile::Graphics, 0x0B, {kLockedStorage, 0x3F, 0xC0}},               // PR1: 1 MB
                        {RegisterFile::Graphics, 0x0C, {kLockedStorage, 0xFF, 0x00}},               // PR2
                        {RegisterFile::Graphics, 0x0D, {kLockedStorage, 0xFF, 0x00}},               // PR3
                        {RegisterFile::Graphics, 0x0E, {kLockedStorage, 0xFF, 0x00}},               // PR4
                        {RegisterFile::Graphics, 0x0F, {kStorage, 0x17, 0x80}}},                    // PR5
          .modes = {PlanarMode(0x58, 800, 600), PackedMode(0x5C, 800, 600), PlanarMode(0x5D, 1024, 768),
                    PackedMode(0x5E, 640, 400), PackedMode(0x5F, 640, 480)},
          .rom = {{0x7D, "VGA="}},
          .maker = "Western Digital WD90C11"};
}

class ParadiseAdapter : public SingleBankAdapter {
 public:
  ParadiseAdapter() : SingleBankAdapter(ParadiseModel(), {RegisterFile::Graphics, 0x09, 0x1000, true}) {}

  // Writes need PR5 bits 0-2 = 5; reads are refused while PR5 bit 4 is set.
  bool Locked(RegisterFile, uint8_t, bool write) override {
    const uint8_t pr5 = Value(RegisterFile::Graphics, 0x0F);
    return write ? (pr5 & 0x07) != 0x05 : (pr5 & 0x10) != 0;
  }
};

}  // namespace

std::unique_ptr<Adapter> MakeParadise() { return std::make_unique<ParadiseAdapter>(); }

}  // namespace pc
