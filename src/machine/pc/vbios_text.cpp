// The cursor (AH=01h, 02h, 03h) and the teletype (AH=0Eh), in text modes and
// drawn with the ROM font in graphics modes.
#include <cstring>

#include "machine/pc/fonts.h"
#include "machine/pc/vbios_services.h"

namespace pc {
namespace {

// FillBiosData stores the row count only for EGA and later, so CGA and MDA use a fixed 25. The
// stored byte is the last row's index: 24 gives 25 rows.
uint8_t Rows(Pc::State& s) {
  const Adapter& a = *s.adapter;
  if (a.Class() == AdapterClass::Cga || a.Class() == AdapterClass::Mda) return 25;
  return uint8_t(s.Bda8(bda::Rows) + 1);
}

// The CRTC counts character cells while CrtLen is in bytes, hence the halving. With a page length
// of 1000h and 80 columns, page 1, row 2, column 5 gives 800h + 165 = 8A5h.
uint16_t CursorAddress(Pc::State& s, uint8_t page, uint8_t row, uint8_t column) {
  return uint16_t((page * s.Bda16(bda::CrtLen)) / 2 + row * s.Bda16(bda::CrtCols) + column);
}

void MoveHardwareCursor(Pc::State& s, uint8_t page) {
  // A hidden page's position lives in the data area alone; moving the hardware cursor for it would
  // disturb the visible page.
  if (page != s.Bda8(bda::ActivePage)) return;
  const uint16_t pos = s.Bda16(CursorPosition(page));
  const uint16_t at = CursorAddress(s, page, uint8_t(pos >> 8), uint8_t(pos));
  s.adapter->SetCr(0x0E, uint8_t(at >> 8));
  s.adapter->SetCr(0x0F, uint8_t(at));
}

const uint8_t* Glyph(uint8_t height, uint8_t c) {
  switch (height) {
    case 14: return &Font8x14[c * 14];
    case 16: return &Font8x16[c * 16];
    default: return &Font8x8[c * 8];
  }
}

void DrawGlyph(Pc::State& s, uint8_t row, uint8_t column, uint8_t c, uint8_t colour) {
  const ModeInfo& m = s.adapter->Mode();
  const uint8_t height = uint8_t(s.Bda16(bda::Points) ? s.Bda16(bda::Points) : 8);
  const uint8_t* glyph = Glyph(height, c);
  // Bit 7 asks for XOR except in 256-colour modes, where it belongs to the colour. Clear glyph
  // pixels are then skipped, since writing them as 0 would erase the background.
  const bool xorDraw = (colour & 0x80) && m.layout != Layout::Packed256;
  const bool oneBit = m.layout == Layout::Cga2 || m.layout == Layout::Linear2;
  // WriteCgaPixel keeps only the low bit in these modes, so an even colour such as 2 would draw
  // nothing; ink is forced to 1 and keeps the XOR bit.
  const uint8_t ink = oneBit ? uint8_t((colour & 0x80) | 1) : colour;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool set = glyph[y] & (0x80 >> x);
      if (xorDraw && !set) continue;
      platform::Regs pixel;
      pixel.ax = uint16_t(0x0C00 | (set ? ink : 0));
      pixel.cx = uint16_t(column * 8 + x);
      pixel.dx = uint16_t(row * height + y);
      WritePixel(s, pixel);
    }
  }
}

// Moves the graphics screen up by one character row and clears the last.
void ScrollGraphics(Pc::State& s) {
  Adapter& a = *s.adapter;
  const ModeInfo& m = a.Mode();
  const uint32_t lines = uint32_t(s.Bda16(bda::Points) ? s.Bda16(bda::Points) : 8);
  const uint32_t keep = m.height - lines;
  if (m.layout == Layout::Packed256 || m.layout == Layout::Planar16) {
    // A planar row takes four bytes of adapter memory per plane byte, so 80 bytes per row become
    // 320 and one move shifts all four planes.
    const uint32_t row = m.bytesPerRow * (m.layout == Layout::Planar16 ? 4u : 1u);
    uint8_t* mem = a.Memory();
    if (row * m.height > a.MemorySize()) return;
    std::memmove(mem, mem + lines * row, keep * row);
    std::memset(mem + keep * row, 0, lines * row);
    a.NoteChange();
    return;
  }
  // Rows may alternate between two banks, so each address goes through BitRow. Going downwards
  // reads every source row before it is overwritten.
  for (uint32_t y = 0; y < m.height; ++y)
    for (uint32_t b = 0; b < 80; ++b) s.Write(BitRow(m, y) + b, y < keep ? s.Read(BitRow(m, y + lines) + b) : 0);
}

void ScrollText(Pc::State& s, uint8_t page, uint8_t attribute) {
  const uint32_t base = TextBase(*s.adapter) + page * uint32_t(s.Bda16(bda::CrtLen));
  const uint32_t stride = 2u * s.Bda16(bda::CrtCols);
  const uint32_t rows = Rows(s);
  // Ascending order keeps the overlapping copy correct: 25 rows of 160 bytes move 3840 bytes, then
  // the last 80 cells are blanked.
  for (uint32_t o = 0; o < (rows - 1) * stride; ++o) s.Write(base + o, s.Read(base + o + stride));
  for (uint32_t o = (rows - 1) * stride; o < rows * stride; o += 2) {
    s.Write(base + o, 0x20);
    s.Write(base + o + 1, attribute);
  }
}

}  // namespace

// EGA and later rescale CGA-style shapes (lines 0-7) to taller cells.
void SetCursorShape(Pc::State& s, uint8_t start, uint8_t end) {
  Adapter& a = *s.adapter;
  // The data area keeps the shape as requested, before rescaling, and ReportCursor returns it from
  // here.
  s.SetBda8(bda::CursorMode, end);
  s.SetBda8(bda::CursorMode + 1, start);
  if (!IsEgaOrLater(a)) {
    a.SetCr(0x0A, start);
    a.SetCr(0x0B, end);
    return;
  }
  uint8_t first = start & 0x1F, last = end & 0x1F;
  const uint8_t height = uint8_t(s.Bda16(bda::Points));
  // Bit 0 of Info turns rescaling off. In a 16-line cell, 6-7 becomes 13-14; a start of 0 to 2
  // stays at the top.
  if (!(s.Bda8(bda::Info) & 0x01) && height > 8 && first < 8 && last < 8) {
    if (first > 2) first = uint8_t(first + height - 9);
    last = uint8_t(last + height - 9);
  }
  a.SetCr(0x0A, uint8_t(first | (start & 0x60 ? 0x20 : 0x00)));
  a.SetCr(0x0B, last);
}

void SetCursorPosition(Pc::State& s, uint8_t page, uint16_t position) {
  // Must come first, because MoveHardwareCursor reads the position back from the data area.
  s.SetBda16(CursorPosition(page), position);
  MoveHardwareCursor(s, page);
}

void ReportCursor(Pc::State& s, platform::Regs& r) {
  const uint16_t pos = s.Bda16(CursorPosition(r.bh() & 7));
  r.dx = pos;
  r.set_ch(s.Bda8(bda::CursorMode + 1));
  r.set_cl(s.Bda8(bda::CursorMode));
}

void Teletype(Pc::State& s, uint8_t c, uint8_t page, uint8_t colour) {
  const ModeInfo& m = s.adapter->Mode();
  const bool text = m.layout == Layout::Text;
  // DrawGlyph and ScrollGraphics work on page 0 only.
  if (!text) page = 0;
  uint16_t pos = s.Bda16(CursorPosition(page));
  uint8_t row = uint8_t(pos >> 8), column = uint8_t(pos);
  const uint8_t columns = uint8_t(s.Bda16(bda::CrtCols)), rows = Rows(s);
  const uint32_t cell = TextBase(*s.adapter) + page * uint32_t(s.Bda16(bda::CrtLen)) + 2u * (row * columns + column);
  switch (c) {
    case 0x07:  // the BIOS beep
      s.ToneOn(896);
      s.Delay(500);
      s.ToneOff();
      return;
    case 0x08:
      // Backspace neither erases nor climbs to the previous row.
      if (column > 0) --column;
      break;
    case 0x0A: ++row; break;
    case 0x0D: column = 0; break;
    default:
      // Only the character byte is written, so the cell keeps its attribute and colour goes unused
      // in text modes.
      if (text) s.Write(cell, c);
      else DrawGlyph(s, row, column, c, colour);
      if (++column >= columns) {
        column = 0;
        ++row;
      }
  }
  // Reached by line feed or by wrapping on the last row. The new blank row takes its attribute
  // from the cursor's cell there, read before the scroll moves it.
  if (row >= rows) {
    row = uint8_t(rows - 1);
    if (text)
      ScrollText(
          s, page,
          s.Read(TextBase(*s.adapter) + page * uint32_t(s.Bda16(bda::CrtLen)) + 2u * (row * columns + column) + 1));
    else ScrollGraphics(s);
  }
  s.SetBda16(CursorPosition(page), uint16_t(row << 8 | column));
  MoveHardwareCursor(s, page);
}

}  // namespace pc
