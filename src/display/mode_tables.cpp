// The mode table of the chipset in use, as far as its BIOS offers the modes.
#include "display/display.h"
#include "platform/farmem.h"

namespace display {

namespace {

uint16_t Word(uint16_t segment, uint16_t offset) {
  return uint16_t(platform::ReadFar(segment, offset) | platform::ReadFar(segment, uint16_t(offset + 1)) << 8);
}

// Whether the VESA BIOS lists the mode in its controller information: the
// list that the far pointer at bytes 14 to 17 of VesaInfo names, ended by
// FFFFh. A BIOS without a list is taken to offer every mode.
bool VesaOffers(uint16_t mode) {
  const uint16_t offset = uint16_t(VesaInfo[0x0E] | VesaInfo[0x0F] << 8);
  const uint16_t segment = uint16_t(VesaInfo[0x10] | VesaInfo[0x11] << 8);
  if (segment == 0 && offset == 0) return true;
  constexpr uint16_t MaxListed = 256;
  for (uint16_t k = 0; k < MaxListed; ++k) {
    const uint16_t listed = Word(segment, uint16_t(offset + 2 * k));
    if (listed == mode) return true;
    if (listed == 0xFFFF) return false;
  }
  return false;
}

}  // namespace

const SvgaModeTable* ModeTableOf(uint16_t chipset) {
  if (chipset >= ChipsetCount || !Chipsets[chipset].Modes) return nullptr;
  return &*Chipsets[chipset].Modes;
}

// A VESA BIOS lists only the modes that its board's memory holds (a 512 KB
// board has no 1024x768x256): a mode it does not list counts as absent, so
// that the picture steps down instead of staying on the text screen.
void SelectModeTable() {
  const SvgaModeTable* table = ModeTableOf(ChipsetId);
  ActiveModeTable = table ? *table : SvgaModeTable{};
  if (ChipsetId != Vesa) return;
  for (SvgaModeEntry& entry : ActiveModeTable) {
    if (!VesaOffers(entry.SetModeValue)) entry.ModeId = 0;
  }
}

}  // namespace display
