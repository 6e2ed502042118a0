// Turns a colour map into DAC values, palette registers and the
// PaletteMap through which the decoder translates every pixel; on 16-colour
// screens the colours are reduced to the 16 most used EGA colours.
#include <algorithm>

#include "display/display.h"

namespace display {

namespace {

using Rgb = std::array<uint8_t, 3>;

// The video BIOS's 256-colour table: the 16 text colours, a grey ramp, nine
// rings of 24 hues (three brightnesses, three saturations each), then black.
constexpr std::array<Rgb, 256> MakeDefaultDac() {
  std::array<Rgb, 256> dac{};
  for (int i = 0; i < 16; ++i) {
    const uint8_t low = (i & 8) ? 0x15 : 0;
    const uint8_t high = 0x2A;
    dac[i] = {uint8_t(low + ((i & 4) ? high : 0)), uint8_t(low + ((i & 2) ? high : 0)),
              uint8_t(low + ((i & 1) ? high : 0))};
  }
  dac[6][1] = 0x15;  // brown
  constexpr std::array<uint8_t, 16> Grey = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                            0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
  for (int i = 0; i < 16; ++i) dac[16 + i] = {Grey[i], Grey[i], Grey[i]};
  // Per ring: the five steps from its low component up to its value.
  constexpr std::array<std::array<uint8_t, 5>, 9> Rings = {{
      {0x00, 0x10, 0x1F, 0x2F, 0x3F},
      {0x1F, 0x27, 0x2F, 0x37, 0x3F},
      {0x2D, 0x31, 0x36, 0x3A, 0x3F},
      {0x00, 0x07, 0x0E, 0x15, 0x1C},
      {0x0E, 0x11, 0x15, 0x18, 0x1C},
      {0x14, 0x16, 0x18, 0x1A, 0x1C},
      {0x00, 0x04, 0x08, 0x0C, 0x10},
      {0x08, 0x0A, 0x0C, 0x0E, 0x10},
      {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
  }};
  for (int r = 0; r < 9; ++r) {
    const auto& s = Rings[r];
    const uint8_t l = s[0], v = s[4];
    for (int k = 0; k < 24; ++k) {
      Rgb c{};
      if (k < 4) c = {s[k], l, v};
      else if (k < 8) c = {v, l, s[8 - k]};
      else if (k < 12) c = {v, s[k - 8], l};
      else if (k < 16) c = {s[16 - k], v, l};
      else if (k < 20) c = {l, v, s[k - 16]};
      else c = {l, s[24 - k], v};
      dac[32 + r * 24 + k] = c;
    }
  }
  return dac;
}

// The EGA bits that a component level 0..3 sets, for red, green and blue.
constexpr std::array<std::array<uint8_t, 4>, 3> LevelBits = {{
    {0x00, 0x20, 0x04, 0x24},
    {0x00, 0x10, 0x02, 0x12},
    {0x00, 0x08, 0x01, 0x09},
}};

// The level 0..3 of one component of an EGA colour.
int ComponentLevel(uint8_t color, int component) {
  const std::array<uint8_t, 4>& bits = LevelBits[component];
  return ((color & bits[1]) ? 1 : 0) + ((color & bits[2]) ? 2 : 0);
}

int EgaDistance(uint8_t a, uint8_t b) {
  int sum = 0;
  for (int component = 0; component < 3; ++component) {
    const int d = ComponentLevel(a, component) - ComponentLevel(b, component);
    sum += d * d;
  }
  return sum;
}

// The register whose colour is nearest to c (the first of equals).
uint8_t NearestEgaRegister(uint8_t c) {
  uint8_t best = 0;
  for (uint8_t reg = 1; reg < 16; ++reg) {
    if (EgaDistance(EgaPalette[reg], c) < EgaDistance(EgaPalette[best], c)) best = reg;
  }
  return best;
}

// The 16 most used EGA colours of the map into registers 0 to 15, chosen in
// the exact selection order (equal counts never swap).
void PickMostUsedColors(const ColorMap& map) {
  std::array<uint16_t, 64> colorUse{};
  std::array<uint8_t, 64> colorOrder{};
  for (int k = 0; k < 64; ++k) colorOrder[k] = uint8_t(k);
  for (uint16_t i = 0; i <= map.MaxIndex; ++i) ++colorUse[EgaColorOf(map.Rgb[i])];
  for (int a = 0; a < 16; ++a) {
    for (int b = a; b < 64; ++b) {
      if (colorUse[b] > colorUse[a]) {
        std::swap(colorUse[a], colorUse[b]);
        std::swap(colorOrder[a], colorOrder[b]);
      }
    }
  }
  std::copy_n(colorOrder.begin(), 16, EgaPalette.begin());
}

}  // namespace

namespace {
constexpr std::array<uint8_t, 17> EgaDefaults = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63, 0};
constexpr std::array<Rgb, 256> DacDefaults = MakeDefaultDac();
}  // namespace

const std::array<uint8_t, 17> DefaultEgaPalette = EgaDefaults;
const std::array<Rgb, 256> DefaultDacPalette = DacDefaults;

// Before the first build: the identity map and the BIOS default palettes.
std::array<uint8_t, 256> PaletteMap = [] {
  std::array<uint8_t, 256> map{};
  for (int i = 0; i < 256; ++i) map[i] = uint8_t(i);
  return map;
}();
std::array<Rgb, 256> DacPalette = DacDefaults;
std::array<uint8_t, 17> EgaPalette = EgaDefaults;
uint16_t PaletteEntries = InitialPaletteEntries;

uint8_t EgaColorOf(const Rgb& rgb) {
  return uint8_t(LevelBits[0][rgb[0] >> 6] | LevelBits[1][rgb[1] >> 6] | LevelBits[2][rgb[2] >> 6]);
}

void MatchEgaRegister(const ColorMap& map, uint16_t entry) {
  const uint8_t c = EgaColorOf(map.Rgb[entry]);
  for (uint8_t variant = 0; variant < 4; ++variant) {
    const uint8_t wanted = uint8_t((c + 16 * variant) & 0x3F);
    const auto* found = std::find(EgaPalette.begin(), EgaPalette.begin() + 16, wanted);
    if (found != EgaPalette.begin() + 16) {
      PaletteMap[entry] = uint8_t(found - EgaPalette.begin());
      return;
    }
  }
  // No variant is a register: take the previous entry's register; entry 0,
  // which has none before it, takes the register nearest to its colour.
  PaletteMap[entry] = entry > 0 ? PaletteMap[entry - 1] : NearestEgaRegister(c);
}

void BuildPalette(const ColorMap& map) {
  const uint16_t highest = map.MaxIndex;
  PaletteEntries = uint16_t(highest + 1);
  EgaPalette = DefaultEgaPalette;
  for (uint16_t i = 0; i <= highest; ++i) {
    for (int component = 0; component < 3; ++component) {
      DacPalette[i][component] = uint8_t(map.Rgb[i][component] >> 2);
    }
    PaletteMap[i] = uint8_t(i);
  }
  if (DisplayState.ColorCount >= 256) return;
  if (highest <= 15) {
    for (uint16_t i = 0; i <= highest; ++i) EgaPalette[i] = EgaColorOf(map.Rgb[i]);
    return;
  }
  PickMostUsedColors(map);
  for (uint16_t i = 0; i <= highest; ++i) MatchEgaRegister(map, i);
}

void IdentityPaletteMap() {
  const uint16_t highest = ColorMaps[0].MaxIndex;
  PaletteEntries = uint16_t(highest + 1);
  for (uint16_t i = 0; i <= highest; ++i) PaletteMap[i] = uint8_t(i);
}

}  // namespace display
