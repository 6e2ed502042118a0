// Chooses the display mode for a picture's logical screen size and fills
// DisplayState with its geometry, colour count and row writer.
#include <algorithm>

#include "display/display.h"
#include "toolkit/screen.h"

namespace display {

namespace {

using toolkit::CgaClass;
using toolkit::EgaClass;
using toolkit::VgaClass;

// The geometry that each mode gives DisplayState.
struct ModeGeometry {
  uint8_t Mode;
  uint16_t Width;
  uint16_t Height;
  uint16_t Colors;
  uint16_t BytesPerRow;
  RowWriter Writer;
};

constexpr std::array<ModeGeometry, 12> Geometries = {{
    {0x05, 320, 200, 16, 80, WriteRowCga4},
    {0x06, 640, 200, 16, 80, WriteRowCga2},
    {0x0D, 320, 200, 16, 40, WriteRowPlanar},
    {0x10, 640, 350, 16, 80, WriteRowPlanar},
    {0x12, 640, 480, 16, 80, WriteRowPlanar},
    {0x13, 320, 200, 256, 80, WriteRowLinear},
    {0xF1, 640, 400, 256, 80, WriteRowBanked},
    {0xF2, 640, 480, 256, 80, WriteRowBanked},
    {0xF3, 800, 600, 16, 80, WriteRowBanked},
    {0xF4, 800, 600, 256, 80, WriteRowBanked},
    {0xF5, 1024, 768, 16, 80, WriteRowBanked},
    {0xF6, 1024, 768, 256, 80, WriteRowBanked},
}};

void ApplyGeometry(uint8_t mode) {
  const ModeGeometry& g =
      *std::find_if(Geometries.begin(), Geometries.end(), [mode](const ModeGeometry& m) { return m.Mode == mode; });
  DisplayState.ScreenWidth = g.Width;
  DisplayState.ScreenHeight = g.Height;
  DisplayState.ColorCount = g.Colors;
  DisplayState.BytesPerRow = g.BytesPerRow;
  DisplayState.ActiveRowWriter = g.Writer;
}

constexpr uint8_t ClassBit(uint8_t adapterClass) { return uint8_t(1u << adapterClass); }
constexpr uint8_t EgaOrVga = ClassBit(EgaClass) | ClassBit(VgaClass);

// One rule of the standard (non-SVGA) table: the adapters it applies to, its
// size condition and the mode it gives.
struct ModeRule {
  uint8_t Adapters;
  bool (*Applies)(uint16_t width, uint16_t height);
  uint8_t Mode;
};

bool TwoColorMap() { return ColorMaps[0].MaxIndex < 2; }

// Mode 12h is a VGA mode: an EGA's BIOS does not set it, so on an EGA the
// pictures of rules 1 and 3 take the EGA's largest mode, 10h (rule 7).
// Rule 1, tested before the SVGA rule.
constexpr ModeRule OddSizeRule = {ClassBit(VgaClass), [](uint16_t w, uint16_t h) { return w == 378 && h == 240; },
                                  0x12};
// Rules 3 to 9.
constexpr std::array<ModeRule, 7> StandardRules = {{
    {ClassBit(VgaClass), [](uint16_t, uint16_t h) { return h > 350; }, 0x12},
    {EgaOrVga, [](uint16_t w, uint16_t h) { return h <= 200 && w <= 640 && TwoColorMap(); }, 0x06},
    {ClassBit(VgaClass), [](uint16_t w, uint16_t h) { return h <= 200 && w <= 320; }, 0x13},
    {ClassBit(EgaClass), [](uint16_t w, uint16_t h) { return h <= 200 && w <= 320; }, 0x0D},
    {EgaOrVga, [](uint16_t, uint16_t) { return true; }, 0x10},
    {ClassBit(CgaClass), [](uint16_t w, uint16_t) { return w > 320; }, 0x06},
    {ClassBit(CgaClass), [](uint16_t, uint16_t) { return true; }, 0x05},
}};

bool RuleApplies(const ModeRule& rule, uint8_t adapterClass, uint16_t width, uint16_t height) {
  return adapterClass < 8 && (rule.Adapters & ClassBit(adapterClass)) && rule.Applies(width, height);
}

// The starting pseudo-mode by height; 0x13 for small pictures.
uint8_t StartingSvgaMode(uint16_t width, uint16_t height) {
  if (height >= 601 && height <= 32767) return 0xF6;
  if (height >= 481 && height <= 600) return 0xF4;
  if (height >= 401 && height <= 480) return 0xF2;
  if (height >= 201 && height <= 400) return 0xF1;
  return width > 320 ? 0xF1 : 0x13;
}

// The SVGA rule. Returns 0 when the chipset has no mode table and the picture
// is larger than 320x200: such a chipset takes the standard VGA rules.
uint8_t SelectSvgaMode(uint16_t width, uint16_t height) {
  SelectModeTable();
  uint8_t mode = StartingSvgaMode(width, height);
  if (mode == 0x13) {
    ApplyGeometry(0x13);
    return mode;
  }
  if (!ModeTableOf(ChipsetId)) return 0;
  DisplayState.CurrentBank = 0;
  while (mode > FirstSvgaMode && ActiveModeTable[mode - FirstSvgaMode].ModeId == 0) --mode;
  ApplyGeometry(mode);
  DisplayState.ColorCount = ActiveModeTable[mode - FirstSvgaMode].Colors;
  if (DisplayState.ColorCount == 16 && DisplayState.ScreenHeight > 480) {
    DisplayState.ActiveRowWriter = WriteRowBiosPixel;
  }
  return mode;
}

void SetDefaults() {
  DisplayState.BytesPerRow = 80;
  DisplayState.ColorCount = 16;
  DisplayState.ScreenWidth = 640;
  DisplayState.ActiveRowWriter = WriteRowPlanar;
}

}  // namespace

uint8_t SelectDisplayMode(uint16_t width, uint16_t height) {
  DetectChipset();
  SetDefaults();
  const uint8_t adapterClass = toolkit::Screen.AdapterClass;
  if (RuleApplies(OddSizeRule, adapterClass, width, height)) {
    ApplyGeometry(OddSizeRule.Mode);
    return OddSizeRule.Mode;
  }
  if (adapterClass == VgaClass && ChipsetId > 0) {
    if (uint8_t mode = SelectSvgaMode(width, height)) return mode;
  }
  for (const ModeRule& rule : StandardRules) {
    if (RuleApplies(rule, adapterClass, width, height)) {
      ApplyGeometry(rule.Mode);
      return rule.Mode;
    }
  }
  toolkit::WriteLine("** Unsupported video system detected **");
  return 0;
}

}  // namespace display
