// Scan-out: the current mode's picture as RGB, the way the adapter's display
// path turns video memory into colours, or as the colour numbers that path
// starts from with the colour each number shows. One walker per organisation
// serves both: it hands each pixel's colour number to Shown, which stores the
// colour or the number.
#include <algorithm>
#include <array>
#include <memory>
#include <type_traits>
#include <vector>

#include "machine/pc/fonts.h"
#include "machine/pc/palettes.h"
#include "machine/pc/pc_state.h"

namespace pc {
namespace {

// The colours a mode's colour numbers show, 0xRRGGBB, and how many numbers
// it has.
struct ColourTable {
  std::array<uint32_t, 256> rgb{};
  int count = 0;
};

// What a frame's pixel holds for a colour number: the colour it shows (RGB
// frames) or the number itself (indexed frames).
template <typename Pixel>
struct Shown {
  const ColourTable& colours;
  Pixel operator()(uint8_t number) const {
    if constexpr (std::is_same_v<Pixel, uint8_t>) return number;
    else return colours.rgb[number];
  }
};

// What the CRT controller shows and where it finds it in memory, read from
// its registers as the display does.
struct Raster {
  int width = 0, height = 0;  // pixels (text: character cells times cell size)
  int cellWidth = 8;          // text: 8 or 9 dots
  int cellLines = 1;          // text: scan lines of a character row
  uint32_t start = 0;         // first byte in the organisation's addressing
  uint32_t pitch = 0;         // bytes from one character row to the next
  int rowsPerCell = 1;        // graphics: distinct memory rows in a character row
  uint32_t bank[4] = {};      // graphics: offset of each of those rows (CGA banks)
};

// The 200-line modes on an EGA: the monitor shows palette values the CGA way.
bool ShowsCgaWay(const Adapter& a, const Raster& r) {
  return a.Class() == AdapterClass::Ega && (a.Gr(0x06) & 0x01) && r.height <= 200;
}

// Graphics rows in a character row: with CR17 bit 0 (bit 1) clear, row scan
// bit 0 (the next one) picks the 8 KB (16 KB) bank, as CGA modes have it; the
// other scan lines of a character row repeat the one before.
void SplitCharacterRow(Raster& r, int cellLines, uint8_t modeControl, uint32_t firstBank) {
  uint32_t banks[2];
  int count = 0;
  if (!(modeControl & 0x01)) banks[count++] = firstBank;
  if (!(modeControl & 0x02)) banks[count++] = firstBank * 2;
  r.rowsPerCell = 1;
  while (r.rowsPerCell * 2 <= cellLines && r.rowsPerCell < (1 << count)) r.rowsPerCell *= 2;
  for (int row = 0; row < r.rowsPerCell; ++row) {
    r.bank[row] = 0;
    for (int bit = 0; bit < count; ++bit)
      if (row & (1 << bit)) r.bank[row] += banks[bit];
  }
}

// EGA and VGA: display end (CR01), displayed lines (CR12 and its overflow
// bits), double scan and character cell (CR09), 8/9 dots (SR01), start
// (CR0C/CR0D and the chip's bits) and offset (CR13) in the addressing unit
// of CR14/CR17, pixels per character clock from GR05 and AR10.
Raster CrtcRaster(const Adapter& a) {
  const bool vga = a.Class() == AdapterClass::Vga;
  const uint8_t overflow = a.Cr(0x07), maxScan = a.Cr(0x09);
  int lines = (a.Cr(0x12) | (overflow & 0x02) << 7 | (vga ? (overflow & 0x40) << 3 : 0)) + 1;
  if (vga && (maxScan & 0x80)) lines /= 2;
  const int cellLines = (maxScan & 0x1F) + 1;
  const uint32_t unit = a.Cr(0x14) & 0x40 ? 4 : a.Cr(0x17) & 0x40 ? 1 : 2;
  const int chars = a.Cr(0x01) + 1;
  Raster r;
  r.start = ((uint32_t(a.Cr(0x0C)) << 8 | a.Cr(0x0D)) + a.StartAddressHigh()) * unit;
  r.pitch = a.Cr(0x13) * 2u * unit;
  if (!(a.Gr(0x06) & 0x01)) {
    r.cellWidth = a.Sr(0x01) & 0x01 ? 8 : 9;
    r.cellLines = cellLines;
    r.width = chars * r.cellWidth;
    r.height = std::max(1, lines / cellLines) * cellLines;
    return r;
  }
  // 256-colour shift (GR05 bit 6) with the 8-bit pixel clock (AR10 bit 6):
  // two dots a pixel, unless the chip's own path sends one a dot.
  const bool halved = (a.Gr(0x05) & 0x40) && (a.Ar(0x10) & 0x40) && !a.FullRatePixels();
  r.width = chars * (halved ? 4 : 8);
  SplitCharacterRow(r, cellLines, a.Cr(0x17), 0x2000);
  r.height = std::max(1, lines / (cellLines / r.rowsPerCell));
  return r;
}

// CGA and MDA: the 6845's displayed characters (R1) and rows (R6), the
// character cell (R9); graphics (3D8h bit 1) at 8 or 16 pixels a character
// (bit 4), the second scan line of each row in the 8 KB bank. A count of 0
// shows one character, so that a frame is never empty.
Raster Crtc6845Raster(const Adapter& a) {
  const int chars = std::max(1, int(a.Cr(0x01))), rows = std::max(1, int(a.Cr(0x06)));
  const int cellLines = (a.Cr(0x09) & 0x1F) + 1;
  Raster r;
  r.start = (uint32_t(a.Cr(0x0C)) << 8 | a.Cr(0x0D)) * 2;
  r.pitch = chars * 2u;
  if (a.Class() == AdapterClass::Mda || !(a.CgaMode() & 0x02)) {
    r.cellWidth = a.Class() == AdapterClass::Mda ? 9 : 8;
    r.cellLines = cellLines;
    r.width = chars * r.cellWidth;
    r.height = rows * cellLines;
    return r;
  }
  r.width = chars * (a.CgaMode() & 0x10 ? 16 : 8);
  SplitCharacterRow(r, cellLines, 0x02, 0x2000);
  r.height = rows * r.rowsPerCell;
  return r;
}

// The MCGA's own CRTC is not modelled register by register: its modes show
// at the geometry the BIOS chose.
Raster McgaRaster(const Adapter& a) {
  const ModeInfo& m = a.Mode();
  Raster r;
  r.start = (uint32_t(a.Cr(0x0C)) << 8 | a.Cr(0x0D)) * 2;
  if (m.layout == Layout::Text) {
    r.cellLines = 16;
    r.width = m.width * 8;
    r.height = m.height * 16;
    r.pitch = m.width * 2u;
    return r;
  }
  r.width = m.width;
  r.height = m.height;
  r.pitch = m.bytesPerRow;
  if (m.layout == Layout::Packed256 || m.layout == Layout::Linear2) {
    r.start = 0;
    return r;
  }
  r.pitch = 80;
  r.rowsPerCell = 2;
  r.bank[1] = 0x2000;
  r.height = m.height;
  return r;
}

Raster RasterOf(const Adapter& a) {
  if (a.HasGraphicsController()) return CrtcRaster(a);
  if (a.Class() == AdapterClass::Mcga) return McgaRaster(a);
  return Crtc6845Raster(a);
}

// The memory row behind a graphics scan line of the frame.
uint32_t RowAddress(const Raster& r, int y) {
  return r.start + uint32_t(y / r.rowsPerCell) * r.pitch + r.bank[y % r.rowsPerCell];
}

// A 4-bit pixel value through the attribute palette and, on a VGA, the DAC
// (colour plane enable, palette register, colour select, PEL mask).
ColourTable AttributePalette(const Adapter& a, bool cgaWay) {
  ColourTable out{.count = 16};
  for (uint8_t p = 0; p < 16; ++p) {
    const uint8_t v = a.Ar(p & a.Ar(0x12) & 0x0F);
    if (a.Class() == AdapterClass::Ega) {
      out.rgb[p] = ToRgb(cgaWay ? Cga64(v) : Ega64(v));
      continue;
    }
    const uint8_t high = a.Ar(0x10) & 0x80 ? uint8_t((a.Ar(0x14) & 0x03) << 4) : uint8_t(v & 0x30);
    const uint8_t index = uint8_t(((v & 0x0F) | high | (a.Ar(0x14) & 0x0C) << 4) & a.PelMask());
    out.rgb[p] = ToRgb(a.Dac(index));
  }
  return out;
}

// The 16 colours of a CGA-family board (MCGA: through its DAC).
ColourTable DirectPalette(const Adapter& a) {
  ColourTable out{.count = 16};
  for (uint8_t c = 0; c < 16; ++c)
    out.rgb[c] = a.Class() == AdapterClass::Mcga ? ToRgb(a.Dac(c & a.PelMask())) : ToRgb(CgaColor(c));
  return out;
}

ColourTable ColourPalette(const Adapter& a, const Raster& r) {
  return a.HasGraphicsController() ? AttributePalette(a, ShowsCgaWay(a, r)) : DirectPalette(a);
}

bool BlinkEnabled(const Adapter& a) { return a.HasGraphicsController() ? (a.Ar(0x10) & 0x08) : (a.CgaMode() & 0x20); }

// Characters blink at 16 frames on and 16 off, the cursor twice as fast.
bool BlinkPhase(uint64_t ms, int frames) { return ((ms * 70 / 1000) / frames) % 2 == 0; }

// The ROM font of a cell height: 8x16, 8x14 or 8x8; a taller cell shows the
// glyph in its first lines.
struct Font {
  const uint8_t* glyphs;
  int height;
};

Font FontFor(int cellLines) {
  if (cellLines >= 16) return {Font8x16.data(), 16};
  if (cellLines >= 14) return {Font8x14.data(), 14};
  return {Font8x8.data(), 8};
}

bool CursorShown(const Adapter& a) {
  const uint8_t start = a.Cr(0x0A), end = a.Cr(0x0B) & 0x1F;
  const bool off =
      a.Class() == AdapterClass::Cga || a.Class() == AdapterClass::Mda ? (start & 0x60) == 0x20 : (start & 0x20) != 0;
  return !off && (start & 0x1F) <= end;
}

// A cell's colour numbers.
struct CellColours {
  uint8_t fg, bg;
  bool underline;
};

// The monochrome display's colour numbers and what they show.
enum MonoColour : uint8_t { MonoBlack, MonoNormal, MonoBright };
constexpr ColourTable kMonoColours{{0x000000, 0xAAAAAA, 0xFFFFFF}, 3};

// Monochrome attributes: reverse, invisible, bright, underline.
CellColours MonoColours(uint8_t attribute, bool blinkEnabled) {
  const uint8_t kind = attribute & 0x77;
  if (kind == 0x70) return {MonoBlack, (!blinkEnabled && (attribute & 0x80)) ? MonoBright : MonoNormal, false};
  if (kind == 0x00) return {MonoBlack, MonoBlack, false};
  return {attribute & 0x08 ? MonoBright : MonoNormal, MonoBlack, kind == 0x01};
}

// The scan line that underlines: the MDA's second-to-last, or on EGA/VGA the
// underline location (CR14) when the attribute controller emulates a
// monochrome display (AR10 bit 1); -1 for none.
int UnderlineLine(const Adapter& a, const Raster& r) {
  if (a.Class() == AdapterClass::Mda) return r.cellLines - 2;
  if (a.HasGraphicsController() && (a.Ar(0x10) & 0x02)) return a.Cr(0x14) & 0x1F;
  return -1;
}

// The text cells shown: columns and rows, and how far apart rows lie.
struct TextLayout {
  int columns, rows;
  uint32_t start, stride;  // in cells
};

TextLayout TextLayoutOf(const Raster& r) {
  return {r.width / r.cellWidth, r.height / r.cellLines, r.start / 2, std::max<uint32_t>(r.pitch / 2, 1)};
}

// One scan line of a cell, leftmost dot in the highest of Width bits; a
// constant width lets the compiler unroll it.
template <int Width, typename Pixel>
void PutCellLine(Pixel* out, uint16_t bits, Pixel fg, Pixel bg) {
  for (int x = 0; x < Width; ++x) out[x] = (bits >> (Width - 1 - x)) & 1 ? fg : bg;
}

template <typename Pixel>
void ScanText(const Pc::State& s, const Raster& r, Shown<Pixel> shown, Pixel* pixels) {
  const Adapter& a = *s.adapter;
  const TextLayout t = TextLayoutOf(r);
  const Font font = FontFor(r.cellLines);
  const bool blink = BlinkEnabled(a);
  const uint64_t now = s.NowMs();
  const bool charsOn = BlinkPhase(now, 16), cursorOn = BlinkPhase(now, 8);
  const int64_t cursorCell = CursorShown(a) ? int64_t(uint32_t(a.Cr(0x0E)) << 8 | a.Cr(0x0F)) - t.start : -1;
  const bool lineGraphics = a.Class() == AdapterClass::Mda || (a.Ar(0x10) & 0x04);
  const bool mono = a.Class() == AdapterClass::Mda;
  const int underline = UnderlineLine(a, r);
  // Locals, so that the pixel stores need not reload them.
  const int cw = r.cellWidth, cellLines = r.cellLines, width = r.width;
  const int cursorFirst = a.Cr(0x0A) & 0x1F, cursorLast = a.Cr(0x0B) & 0x1F;
  for (int row = 0; row < t.rows; ++row) {
    for (int col = 0; col < t.columns; ++col) {
      const int64_t cell = int64_t(row) * t.stride + col;
      const uint32_t at = uint32_t(t.start + cell) * 2;
      const uint8_t c = a.CpuByte(at), attr = a.CpuByte(at + 1);
      const CellColours colours = mono ? MonoColours(attr, blink)
                                       : CellColours{uint8_t(attr & 0x0F), uint8_t((attr >> 4) & (blink ? 0x07 : 0x0F)),
                                                     underline >= 0 && (attr & 0x77) == 0x01};
      const Pixel fg = shown(colours.fg), bg = shown(colours.bg);
      const bool hidden = blink && (attr & 0x80) && !charsOn;
      const uint8_t* glyph = font.glyphs + c * font.height;
      const bool extend = cw == 9 && lineGraphics && c >= 0xC0 && c <= 0xDF;
      const bool cursorHere = cell == cursorCell && cursorOn;
      for (int y = 0; y < cellLines; ++y) {
        const uint8_t line = y < font.height ? glyph[y] : 0;
        uint16_t bits = uint16_t(line << 1 | (extend ? line & 1 : 0));
        if (cw == 8) bits >>= 1;
        if (hidden) bits = 0;
        if (colours.underline && y == underline) bits = 0x1FF;
        if (cursorHere && y >= cursorFirst && y <= cursorLast) bits = 0x1FF;
        Pixel* out = pixels + size_t(row * cellLines + y) * width + col * cw;
        if (cw == 9) PutCellLine<9>(out, bits, fg, bg);
        else PutCellLine<8>(out, bits, fg, bg);
      }
    }
  }
}

// The colour number a CGA-family board shows for a 2- or 1-bit pixel.
std::array<uint8_t, 4> CgaColourNumbers(const Adapter& a, int bits) {
  const uint8_t select = a.CgaColor();
  if (bits == 1) return {0, uint8_t(select & 0x0F), 0, 0};
  const uint8_t bright = select & 0x10 ? 8 : 0;
  if (a.CgaMode() & 0x04)
    return {uint8_t(select & 0x0F), uint8_t(3 + bright), uint8_t(4 + bright), uint8_t(7 + bright)};
  if (select & 0x20) return {uint8_t(select & 0x0F), uint8_t(3 + bright), uint8_t(5 + bright), uint8_t(7 + bright)};
  return {uint8_t(select & 0x0F), uint8_t(2 + bright), uint8_t(4 + bright), uint8_t(6 + bright)};
}

// The colours of a CGA mode's 2- or 1-bit pixel values: through the
// attribute palette on EGA and VGA, as the board's colour numbers on the
// CGA family.
ColourTable CgaColours(const Adapter& a, const Raster& r, int bits) {
  const ColourTable palette = ColourPalette(a, r);
  const std::array<uint8_t, 4> numbers = CgaColourNumbers(a, bits);
  ColourTable colours{.count = 1 << bits};
  for (int v = 0; v < colours.count; ++v) colours.rgb[v] = palette.rgb[a.HasGraphicsController() ? v : numbers[v]];
  return colours;
}

// 2 or 1 bits per pixel as the CPU addresses them (CGA, MCGA, and the EGA
// and VGA in odd/even with the CGA shift).
template <typename Pixel>
void ScanCga(const Adapter& a, const Raster& r, int bits, Shown<Pixel> shown, Pixel* pixels) {
  const int width = r.width;
  for (int y = 0; y < r.height; ++y) {
    const uint32_t row = RowAddress(r, y);
    Pixel* out = pixels + size_t(y) * width;
    for (int x = 0; x < width; ++x) {
      const uint8_t byte = a.CpuByte(row + x * bits / 8);
      const int shift = 8 - bits - (x * bits) % 8;
      out[x] = shown(uint8_t((byte >> shift) & ((1 << bits) - 1)));
    }
  }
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

// Four planes, a pixel's bit in each at its plane offset.
template <typename Pixel>
void ScanPlanar(const Adapter& a, const Raster& r, Shown<Pixel> shown, Pixel* pixels) {
  const std::array<uint64_t, 256>& spread = PlaneSpread();
  const uint8_t* mem = a.Memory();
  const uint32_t planeSize = a.MemorySize() / 4;
  const int width = r.width, bytes = r.width / 8;  // locals: the pixel stores need not reload them
  for (int y = 0; y < r.height; ++y) {
    Pixel* out = pixels + size_t(y) * width;
    const uint32_t row = RowAddress(r, y) % planeSize;
    const bool wraps = row + bytes > planeSize;  // past the end the CRTC starts again at plane offset 0
    for (int xb = 0; xb < bytes; ++xb) {
      const uint8_t* p = &mem[(wraps ? (row + xb) % planeSize : row + xb) * 4];
      const uint64_t eight = spread[p[0]] | spread[p[1]] << 1 | spread[p[2]] << 2 | spread[p[3]] << 3;
      for (int x = 0; x < 8; ++x) out[xb * 8 + x] = shown(uint8_t(eight >> (8 * x)));
    }
  }
}

// One byte per pixel: chained (chain-4, CPU address a is memory byte a) or,
// with chain-4 off, pixel x in plane x mod 4 at its row's plane offset plus
// x / 4 -- memory byte offset * 4 + x either way. A row lies in memory as it
// is shown unless it wraps around the end, when it is gathered into line.
const uint8_t* PackedRow(const Adapter& a, const Raster& r, int y, uint8_t* line) {
  const uint8_t* mem = a.Memory();
  const uint32_t size = a.MemorySize();
  const bool chained = !a.HasGraphicsController() || (a.Sr(0x04) & 0x08);
  const uint32_t row = chained ? RowAddress(r, y) : RowAddress(r, y) * 4;
  if (row + uint32_t(r.width) <= size) return mem + row;
  for (int x = 0; x < r.width; ++x) line[x] = mem[(row + uint32_t(x)) % size];
  return line;
}

template <typename Pixel>
void ScanPacked(const Adapter& a, const Raster& r, Shown<Pixel> shown, Pixel* pixels) {
  std::vector<uint8_t> line(size_t(r.width));
  const int width = r.width;  // a local: the pixel stores need not reload it
  for (int y = 0; y < r.height; ++y) {
    Pixel* out = pixels + size_t(y) * width;
    const uint8_t* in = PackedRow(a, r, y, line.data());
    for (int x = 0; x < width; ++x) out[x] = shown(in[x]);
  }
}

// The DAC through the PEL mask: the colour of each byte.
ColourTable DacColours(const Adapter& a) {
  ColourTable colours{.count = 256};
  for (int i = 0; i < 256; ++i) colours.rgb[i] = ToRgb(a.Dac(uint8_t(i & a.PelMask())));
  return colours;
}

// How video memory becomes pixels: the graphics controller's alphanumeric
// and shift bits on EGA/VGA, the mode register on the CGA family.
enum class Organisation { Text, Cga4, Cga2, Planar, Packed };

Organisation OrganisationOf(const Adapter& a) {
  if (a.HasGraphicsController()) {
    if (!(a.Gr(0x06) & 0x01)) return Organisation::Text;
    if (a.Gr(0x05) & 0x40) return Organisation::Packed;
    if (a.Gr(0x05) & 0x20) return Organisation::Cga4;
    return Organisation::Planar;
  }
  switch (a.Mode().layout) {
    case Layout::Text: return Organisation::Text;
    case Layout::Cga4: return Organisation::Cga4;
    case Layout::Packed256: return Organisation::Packed;
    default: return Organisation::Cga2;
  }
}

ColourTable ColoursOf(const Adapter& a, const Raster& r, Organisation organisation) {
  switch (organisation) {
    case Organisation::Text: return a.Class() == AdapterClass::Mda ? kMonoColours : ColourPalette(a, r);
    case Organisation::Cga4: return CgaColours(a, r, 2);
    case Organisation::Cga2: return CgaColours(a, r, 1);
    case Organisation::Planar: return ColourPalette(a, r);
    case Organisation::Packed: return DacColours(a);
  }
  return {};
}

// The screen's pixels, row by row, as Shown makes them; the colours are
// those of its colour numbers.
template <typename Pixel>
std::vector<Pixel> ScanPixels(const Pc::State& s, const Raster& r, Organisation organisation,
                              const ColourTable& colours) {
  const Adapter& a = *s.adapter;
  std::vector<Pixel> pixels(size_t(r.width) * size_t(r.height));
  const Shown<Pixel> shown{colours};
  switch (organisation) {
    case Organisation::Text: ScanText(s, r, shown, pixels.data()); break;
    case Organisation::Cga4: ScanCga(a, r, 2, shown, pixels.data()); break;
    case Organisation::Cga2: ScanCga(a, r, 1, shown, pixels.data()); break;
    case Organisation::Planar: ScanPlanar(a, r, shown, pixels.data()); break;
    case Organisation::Packed: ScanPacked(a, r, shown, pixels.data()); break;
  }
  return pixels;
}

}  // namespace

Frame Pc::ScanOut() const {
  const Adapter& a = *state_->adapter;
  const Raster r = RasterOf(a);
  const Organisation organisation = OrganisationOf(a);
  return {r.width, r.height, ScanPixels<uint32_t>(*state_, r, organisation, ColoursOf(a, r, organisation))};
}

// A packed mode's rows straight from memory; any other organisation's from
// its indexed frame, scanned out now.
IndexedRows Pc::ScanOutIndexedRows() const {
  const Adapter& a = *state_->adapter;
  const Raster r = RasterOf(a);
  const Organisation organisation = OrganisationOf(a);
  const ColourTable colours = ColoursOf(a, r, organisation);
  IndexedRows rows{
      r.width, r.height, std::vector<uint32_t>(colours.rgb.begin(), colours.rgb.begin() + colours.count), {}};
  if (organisation == Organisation::Packed) {
    rows.row = [&a, r, line = std::vector<uint8_t>(size_t(r.width))](int y) mutable {
      return PackedRow(a, r, y, line.data());
    };
  } else {
    rows.row = [width = size_t(r.width), pixels = std::make_shared<const std::vector<uint8_t>>(
                                             ScanPixels<uint8_t>(*state_, r, organisation, colours))](int y) {
      return pixels->data() + size_t(y) * width;
    };
  }
  return rows;
}

TextScreen Pc::Text() const {
  const Adapter& a = *state_->adapter;
  TextScreen t;
  if (a.Mode().layout != Layout::Text || OrganisationOf(a) != Organisation::Text) return t;
  const TextLayout l = TextLayoutOf(RasterOf(a));
  t.columns = l.columns;
  t.rows = l.rows;
  t.cells.resize(size_t(l.columns) * l.rows);
  for (int row = 0; row < l.rows; ++row)
    for (int col = 0; col < l.columns; ++col) {
      const uint32_t at = (l.start + uint32_t(row) * l.stride + col) * 2;
      t.cells[size_t(row) * l.columns + col] = {a.CpuByte(at), a.CpuByte(at + 1)};
    }
  // A cursor address outside the page shows no cursor (row and column 0).
  const int64_t cursor = int64_t(uint32_t(a.Cr(0x0E)) << 8 | a.Cr(0x0F)) - l.start;
  const int64_t row = cursor / l.stride, column = cursor % l.stride;
  const bool onPage = cursor >= 0 && row < l.rows && column < l.columns;
  t.cursorRow = onPage ? int(row) : 0;
  t.cursorColumn = onPage ? int(column) : 0;
  t.cursorVisible = onPage && CursorShown(a);
  t.blinkEnabled = BlinkEnabled(a);
  return t;
}

}  // namespace pc
