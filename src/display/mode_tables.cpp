// The video BIOS values that set the six SVGA pseudo-modes on each chipset.
#include "display/display.h"
#include "platform/farmem.h"

namespace display {

namespace {

// F1h 640x400, F2h 640x480, F3h 800x600, F4h 800x600, F5h 1024x768, F6h 1024x768.
constexpr std::array<uint16_t, SvgaModeCount> PseudoModeColors = {256, 256, 16, 256, 16, 256};
constexpr uint16_t Absent = 0;

// A table of BIOS mode sets: AX per pseudo-mode (Absent for a missing mode)
// and BL where the chipset takes one.
constexpr SvgaModeTable BiosTable(std::array<uint16_t, SvgaModeCount> ax,
                                  std::array<uint8_t, SvgaModeCount> bl = {}) {
  SvgaModeTable table{};
  for (uint16_t k = 0; k < SvgaModeCount; ++k) {
    if (ax[k] != Absent) table[k] = {uint8_t(FirstSvgaMode + k), ax[k], bl[k], PseudoModeColors[k]};
  }
  return table;
}

// The Everex bank sequence reaches four 64 KB banks: the 256-colour modes
// above 640x400 need more and are left out, so their pictures step down to
// 640x400 or to the 16-colour mode of their size.
constexpr SvgaModeTable EverexModes =
    BiosTable({0x0070, Absent, 0x0070, Absent, 0x0070, Absent}, {0x14, 0, 0x02, 0, 0x20, 0});
constexpr SvgaModeTable AcuMosModes = BiosTable({0x0059, 0x005F, 0x0058, 0x005C, 0x005D, Absent});
constexpr SvgaModeTable ParadiseModes = BiosTable({0x005E, 0x005F, 0x0058, 0x005C, 0x005D, Absent});
constexpr SvgaModeTable Trident8800Modes = BiosTable({0x005C, 0x005D, 0x005B, 0x005E, 0x005F, Absent});
constexpr SvgaModeTable Trident8900Modes = BiosTable({0x005C, 0x005D, 0x005B, 0x005E, 0x005F, 0x0062});
constexpr SvgaModeTable Tseng3000Modes = BiosTable({0x002D, 0x002E, 0x0029, 0x0030, 0x0037, Absent});
constexpr SvgaModeTable Tseng4000Modes = BiosTable({0x002F, 0x002E, 0x0029, 0x0030, 0x0037, 0x0038});
constexpr SvgaModeTable VgaWonderModes = BiosTable({0x0061, 0x0062, 0x0054, 0x0063, 0x0065, Absent});
// Only the Ahead B's BIOS sets 63h (1024x768x256); the Ahead A takes its
// 16-colour 74h at that size instead of staying in the text mode.
constexpr SvgaModeTable AheadBModes = BiosTable({0x0060, 0x0061, 0x006A, 0x0062, 0x0074, 0x0063});
constexpr SvgaModeTable AheadAModes = BiosTable({0x0060, 0x0061, 0x006A, 0x0062, 0x0074, Absent});
constexpr SvgaModeTable OakModes = BiosTable({0x0051, 0x0053, 0x0052, 0x0054, 0x0056, 0x0058});
constexpr SvgaModeTable Video7Modes =
    BiosTable({0x6F05, 0x6F05, 0x6F05, 0x6F05, 0x6F05, 0x6F05}, {0x66, 0x67, 0x62, 0x69, 0x65, 0x6A});
constexpr SvgaModeTable CAndTModes = BiosTable({0x0078, 0x0079, 0x0070, 0x007B, 0x0072, Absent});
constexpr SvgaModeTable GenoaModes = BiosTable({0x007E, 0x005C, 0x0079, 0x005E, 0x005F, Absent});
constexpr SvgaModeTable NcrModes = BiosTable({0x005E, 0x005F, 0x0058, 0x005C, 0x005D, Absent});
// The two absent VESA entries keep their mode numbers behind a ModeId of 0.
constexpr SvgaModeTable VesaModes = {{
    {0xF1, 0x0100, 0, 256},
    {0xF2, 0x0101, 0, 256},
    {0, 0x0102, 0, 16},
    {0, 0x0103, 0, 256},
    {0xF5, 0x0104, 0, 16},
    {0xF6, 0x0105, 0, 256},
}};

// Indexed by ChipsetId; standard VGA, Cirrus, Compaq and S3 have no table.
constexpr std::array<const SvgaModeTable*, ChipsetCount> ModeTables = {
    nullptr,           // StandardVga
    nullptr,           // Cirrus
    &EverexModes,      &AcuMosModes,    &ParadiseModes, &Trident8800Modes, &Trident8900Modes,
    &Tseng3000Modes,   &Tseng4000Modes, &VgaWonderModes,
    &AheadAModes,      &AheadBModes,
    &OakModes,         &Video7Modes,    &CAndTModes,    &GenoaModes,       &NcrModes,
    nullptr,           // Compaq
    nullptr,           // S3
    &VesaModes,
};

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
  return chipset < ChipsetCount ? ModeTables[chipset] : nullptr;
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
