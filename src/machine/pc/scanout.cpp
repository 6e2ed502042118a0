// Scan-out: the current mode's picture as RGB, the way the adapter's display
// path turns video memory into colours.
#include <array>

#include "machine/pc/fonts.h"
#include "machine/pc/palettes.h"
#include "machine/pc/pc_state.h"

namespace pc {
namespace {

using Palette16 = std::array<uint32_t, 16>;

bool ShowsCgaWay(const Adapter& a) {
  return a.Class() == AdapterClass::Ega && a.Mode().layout != Layout::Text && a.Mode().height <= 200;
}

// A 4-bit pixel value through the attribute palette and, on a VGA, the DAC
// (colour plane enable, palette register, colour select, PEL mask).
Palette16 AttributePalette(const Adapter& a) {
  Palette16 out{};
  for (uint8_t p = 0; p < 16; ++p) {
    const uint8_t v = a.Ar(p & a.Ar(0x12) & 0x0F);
    if (a.Class() == AdapterClass::Ega) {
      out[p] = ToRgb(ShowsCgaWay(a) ? Cga64(v) : Ega64(v));
      continue;
    }
    const uint8_t high = a.Ar(0x10) & 0x80 ? uint8_t((a.Ar(0x14) & 0x03) << 4) : uint8_t(v & 0x30);
    const uint8_t index = uint8_t(((v & 0x0F) | high | (a.Ar(0x14) & 0x0C) << 4) & a.PelMask());
    out[p] = ToRgb(a.Dac(index));
  }
  return out;
}

// The 16 colours of a CGA-family board (MCGA: through its DAC).
Palette16 DirectPalette(const Adapter& a) {
  Palette16 out{};
  for (uint8_t c = 0; c < 16; ++c)
    out[c] = a.Class() == AdapterClass::Mcga ? ToRgb(a.Dac(c & a.PelMask())) : ToRgb(CgaColor(c));
  return out;
}

Palette16 ColourPalette(const Adapter& a) {
  return a.HasGraphicsController() ? AttributePalette(a) : DirectPalette(a);
}

uint32_t StartAddress(const Adapter& a) { return uint32_t(a.Cr(0x0C)) << 8 | a.Cr(0x0D); }

bool BlinkEnabled(const Adapter& a) {
  return a.HasGraphicsController() ? (a.Ar(0x10) & 0x08) : (a.CgaMode() & 0x20);
}

// Characters blink at 16 frames on and 16 off, the cursor twice as fast.
bool BlinkPhase(uint64_t ms, int frames) { return ((ms * 70 / 1000) / frames) % 2 == 0; }

struct TextGeometry {
  int cellWidth, cellHeight;
  const uint8_t* font;
};

TextGeometry GeometryOf(const Adapter& a) {
  switch (a.Class()) {
    case AdapterClass::Mda: return {9, 14, Font8x14.data()};
    case AdapterClass::Cga: return {8, 8, Font8x8.data()};
    case AdapterClass::Ega: return {8, 14, Font8x14.data()};
    case AdapterClass::Mcga: return {8, 16, Font8x16.data()};
    default: return {a.Sr(0x01) & 0x01 ? 8 : 9, 16, Font8x16.data()};
  }
}

bool CursorShown(const Adapter& a) {
  const uint8_t start = a.Cr(0x0A), end = a.Cr(0x0B) & 0x1F;
  const bool off = a.Class() == AdapterClass::Cga || a.Class() == AdapterClass::Mda ? (start & 0x60) == 0x20
                                                                                    : (start & 0x20) != 0;
  return !off && (start & 0x1F) <= end;
}

struct CellColours {
  uint32_t fg, bg;
  bool underline;
};

// Monochrome attributes: reverse, invisible, bright, underline.
CellColours MonoColours(uint8_t attribute, bool blinkEnabled) {
  const uint32_t normal = 0xAAAAAA, bright = 0xFFFFFF;
  const uint8_t kind = attribute & 0x77;
  if (kind == 0x70) return {0x000000, (!blinkEnabled && (attribute & 0x80)) ? bright : normal, false};
  if (kind == 0x00) return {0x000000, 0x000000, false};
  return {attribute & 0x08 ? bright : normal, 0x000000, kind == 0x01};
}

Frame ScanText(const Pc::State& s) {
  const Adapter& a = *s.adapter;
  const ModeInfo& m = a.Mode();
  const TextGeometry g = GeometryOf(a);
  const Palette16 palette = ColourPalette(a);
  const bool blink = BlinkEnabled(a);
  const uint64_t now = s.NowMs();
  const bool charsOn = BlinkPhase(now, 16), cursorOn = BlinkPhase(now, 8);
  const uint32_t start = StartAddress(a);
  const int cursorCell = CursorShown(a) ? int((uint32_t(a.Cr(0x0E)) << 8 | a.Cr(0x0F)) - start) : -1;
  const bool lineGraphics = a.Class() == AdapterClass::Mda || (a.Ar(0x10) & 0x04);
  Frame f;
  f.width = m.width * g.cellWidth;
  f.height = m.height * g.cellHeight;
  f.pixels.resize(size_t(f.width) * f.height);
  for (int row = 0; row < m.height; ++row) {
    for (int col = 0; col < m.width; ++col) {
      const int cell = row * m.width + col;
      const uint8_t c = a.CpuByte((start + cell) * 2), attr = a.CpuByte((start + cell) * 2 + 1);
      CellColours colours = a.Class() == AdapterClass::Mda
                                ? MonoColours(attr, blink)
                                : CellColours{palette[attr & 0x0F], palette[(attr >> 4) & (blink ? 0x07 : 0x0F)], false};
      const bool hidden = blink && (attr & 0x80) && !charsOn;
      const uint8_t* glyph = g.font + c * g.cellHeight;
      const bool extend = g.cellWidth == 9 && lineGraphics && c >= 0xC0 && c <= 0xDF;
      for (int y = 0; y < g.cellHeight; ++y) {
        uint16_t bits = uint16_t(glyph[y] << 1 | (extend ? glyph[y] & 1 : 0));
        if (g.cellWidth == 8) bits >>= 1;
        if (hidden) bits = 0;
        if (colours.underline && y == g.cellHeight - 2) bits = 0x1FF;
        if (cell == cursorCell && cursorOn && y >= (a.Cr(0x0A) & 0x1F) && y <= (a.Cr(0x0B) & 0x1F)) bits = 0x1FF;
        uint32_t* out = &f.pixels[size_t(row * g.cellHeight + y) * f.width + col * g.cellWidth];
        for (int x = 0; x < g.cellWidth; ++x) out[x] = (bits >> (g.cellWidth - 1 - x)) & 1 ? colours.fg : colours.bg;
      }
    }
  }
  return f;
}

// The colour number a CGA-family board shows for a 2- or 1-bit pixel.
std::array<uint8_t, 4> CgaColourNumbers(const Adapter& a, Layout layout) {
  const uint8_t select = a.CgaColor();
  if (layout != Layout::Cga4) return {0, uint8_t(select & 0x0F), 0, 0};
  const uint8_t bright = select & 0x10 ? 8 : 0;
  if (a.CgaMode() & 0x04) return {uint8_t(select & 0x0F), uint8_t(3 + bright), uint8_t(4 + bright), uint8_t(7 + bright)};
  if (select & 0x20) return {uint8_t(select & 0x0F), uint8_t(3 + bright), uint8_t(5 + bright), uint8_t(7 + bright)};
  return {uint8_t(select & 0x0F), uint8_t(2 + bright), uint8_t(4 + bright), uint8_t(6 + bright)};
}

Frame ScanCga(const Adapter& a) {
  const ModeInfo& m = a.Mode();
  const Palette16 palette = ColourPalette(a);
  std::array<uint32_t, 4> colours{};
  const std::array<uint8_t, 4> numbers = CgaColourNumbers(a, m.layout);
  for (int v = 0; v < 4; ++v) colours[v] = a.HasGraphicsController() ? palette[v] : palette[numbers[v]];
  const int bits = m.layout == Layout::Cga4 ? 2 : 1;
  const uint32_t start = StartAddress(a) * 2;
  Frame f{m.width, m.height, std::vector<uint32_t>(size_t(m.width) * m.height)};
  for (int y = 0; y < m.height; ++y) {
    const uint32_t row = m.layout == Layout::Linear2 ? start + uint32_t(y) * m.bytesPerRow
                                                     : start + (y & 1) * 0x2000u + (y >> 1) * uint32_t(m.bytesPerRow);
    uint32_t* out = &f.pixels[size_t(y) * m.width];
    for (int x = 0; x < m.width; ++x) {
      const uint8_t byte = a.CpuByte(row + x * bits / 8);
      const int shift = 8 - bits - (x * bits) % 8;
      out[x] = colours[(byte >> shift) & ((1 << bits) - 1)];
    }
  }
  return f;
}

// Spreads the 8 bits of a plane byte into the 8 bytes of a word, leftmost
// pixel in the lowest byte, so four planes combine with three shifts and ORs.
const std::array<uint64_t, 256>& PlaneSpread() {
  static const std::array<uint64_t, 256> table = [] {
    std::array<uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b)
      for (int x = 0; x < 8; ++x)
        if (b & (0x80 >> x)) t[b] |= uint64_t(1) << (8 * x);
    return t;
  }();
  return table;
}

Frame ScanPlanar(const Adapter& a) {
  const ModeInfo& m = a.Mode();
  const Palette16 palette = ColourPalette(a);
  const std::array<uint64_t, 256>& spread = PlaneSpread();
  const uint8_t* mem = a.Memory();
  const uint32_t planeSize = a.MemorySize() / 4;
  const uint32_t start = StartAddress(a);
  Frame f{m.width, m.height, std::vector<uint32_t>(size_t(m.width) * m.height)};
  for (int y = 0; y < m.height; ++y) {
    uint32_t* out = &f.pixels[size_t(y) * m.width];
    for (int xb = 0; xb < m.width / 8; ++xb) {
      const uint8_t* p = &mem[((start + uint32_t(y) * m.bytesPerRow + xb) % planeSize) * 4];
      const uint64_t pixels = spread[p[0]] | spread[p[1]] << 1 | spread[p[2]] << 2 | spread[p[3]] << 3;
      for (int x = 0; x < 8; ++x) out[xb * 8 + x] = palette[(pixels >> (8 * x)) & 0x0F];
    }
  }
  return f;
}

Frame ScanPacked(const Adapter& a) {
  const ModeInfo& m = a.Mode();
  std::array<uint32_t, 256> colours;
  for (int i = 0; i < 256; ++i) colours[i] = ToRgb(a.Dac(uint8_t(i & a.PelMask())));
  const uint8_t* mem = a.Memory();
  const uint32_t size = a.MemorySize();
  const uint32_t start = a.HasGraphicsController() ? StartAddress(a) * 4 : 0;
  Frame f{m.width, m.height, std::vector<uint32_t>(size_t(m.width) * m.height)};
  for (int y = 0; y < m.height; ++y) {
    uint32_t* out = &f.pixels[size_t(y) * m.width];
    const uint32_t row = start + uint32_t(y) * m.bytesPerRow;
    if (row + m.width <= size) {
      const uint8_t* in = mem + row;
      for (int x = 0; x < m.width; ++x) out[x] = colours[in[x]];
    } else {
      for (int x = 0; x < m.width; ++x) out[x] = colours[mem[(row + x) % size]];
    }
  }
  return f;
}

}  // namespace

Frame Pc::ScanOut() const {
  const Adapter& a = *state_->adapter;
  switch (a.Mode().layout) {
    case Layout::Text: return ScanText(*state_);
    case Layout::Cga4:
    case Layout::Cga2:
    case Layout::Linear2: return ScanCga(a);
    case Layout::Planar16: return ScanPlanar(a);
    case Layout::Packed256: return ScanPacked(a);
  }
  return {};
}

TextScreen Pc::Text() const {
  const Adapter& a = *state_->adapter;
  const ModeInfo& m = a.Mode();
  TextScreen t;
  if (m.layout != Layout::Text) return t;
  t.columns = m.width;
  t.rows = m.height;
  const uint32_t start = StartAddress(a);
  t.cells.resize(size_t(m.width) * m.height);
  for (size_t i = 0; i < t.cells.size(); ++i)
    t.cells[i] = {a.CpuByte(uint32_t((start + i) * 2)), a.CpuByte(uint32_t((start + i) * 2 + 1))};
  // A cursor address outside the page shows no cursor (row and column 0).
  const int cursor = int((uint32_t(a.Cr(0x0E)) << 8 | a.Cr(0x0F)) - start);
  const bool onPage = cursor >= 0 && cursor < m.width * m.height;
  t.cursorRow = onPage ? cursor / m.width : 0;
  t.cursorColumn = onPage ? cursor % m.width : 0;
  t.cursorVisible = onPage && CursorShown(a);
  t.blinkEnabled = BlinkEnabled(a);
  return t;
}

}  // namespace pc
