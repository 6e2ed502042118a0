#include "machine/pc/vbios.h"

#include <cstring>
#include <optional>
#include <vector>

#include "machine/pc/bios_modes.h"
#include "machine/pc/fonts.h"
#include "machine/pc/palettes.h"

namespace pc {
namespace {

bool IsEgaOrLater(const Adapter& a) {
  return a.Class() == AdapterClass::Ega || a.Class() == AdapterClass::Vga || a.Class() == AdapterClass::Mcga;
}

constexpr uint16_t kMonoText = 0x07;

uint32_t TextBase(const Adapter& a) { return a.Mode().number == kMonoText ? 0xB0000 : 0xB8000; }

uint8_t Columns(const ModeInfo& m) { return uint8_t(m.layout == Layout::Text ? m.width : m.width / 8); }

uint8_t Rows(Pc::State& s) {
  const Adapter& a = *s.adapter;
  if (a.Class() == AdapterClass::Cga || a.Class() == AdapterClass::Mda) return 25;
  return uint8_t(s.Bda8(0x84) + 1);
}

// The 64-entry tables load DAC entries 0-63 and leave the others as they were.
void LoadDac(Adapter& a, DacTable table) {
  const int count = table == DacTable::Vga256 ? 256 : 64;
  for (int i = 0; i < count; ++i) {
    const uint8_t n = uint8_t(i);
    Rgb6 c;
    switch (table) {
      case DacTable::Ega64: c = Ega64(n); break;
      case DacTable::Cga64: c = Cga64(n); break;
      case DacTable::Mono64: c = Mono64(n); break;
      case DacTable::Vga256: c = Vga256(n); break;
    }
    a.SetDac(n, c[0], c[1], c[2]);
  }
}

void ProgramGraphicsAdapter(Pc::State& s, const StandardMode& base) {
  Adapter& a = *s.adapter;
  a.SetCr(0x11, 0x00);  // lift the CR00-CR07 write protection first
  a.SetMisc(base.misc);
  a.SetSr(0x00, 0x03);
  for (int i = 0; i < 4; ++i) a.SetSr(uint8_t(i + 1), base.sequencer[i]);
  for (int i = 0; i < 9; ++i) a.SetGr(uint8_t(i), base.graphics[i]);
  for (int i = 0; i < 25; ++i) a.SetCr(uint8_t(i), base.crtc[i]);
  const bool loadPalette = !(s.Bda8(0x89) & 0x08);
  if (loadPalette)
    for (int i = 0; i < 21; ++i) a.SetAr(uint8_t(i), base.attribute[i]);
  if (a.HasDac()) {
    a.SetPelMask(0xFF);
    if (loadPalette) LoadDac(a, base.dac);
  }
}

void ProgramCgaFamily(Pc::State& s, const StandardMode& base) {
  Adapter& a = *s.adapter;
  for (int i = 0; i < 16; ++i) a.SetCr(uint8_t(i), base.crtc6845[i]);
  a.SetCgaMode(base.modeControl);
  a.SetCgaColor(base.colorSelect);
  if (a.HasDac()) {
    a.SetPelMask(0xFF);
    LoadDac(a, DacTable::Vga256);
  }
}

void ClearMemory(Pc::State& s, const ModeInfo& m) {
  Adapter& a = *s.adapter;
  std::memset(a.Memory(), 0, a.MemorySize());
  a.NoteChange();
  if (m.layout != Layout::Text) return;
  const uint32_t base = TextBase(a);
  const uint32_t size = a.Class() == AdapterClass::Mda ? 0x1000 : a.Class() == AdapterClass::Cga ? 0x4000 : 0x8000;
  static const std::vector<uint8_t> blanks = [] {
    std::vector<uint8_t> cells(0x8000);
    for (size_t o = 0; o < cells.size(); o += 2) {
      cells[o] = 0x20;
      cells[o + 1] = 0x07;
    }
    return cells;
  }();
  s.WriteBlock(base, blanks.data(), size);
}

uint16_t CursorAddress(Pc::State& s, uint8_t page, uint8_t row, uint8_t column) {
  return uint16_t((page * s.Bda16(0x4C)) / 2 + row * s.Bda16(0x4A) + column);
}

void MoveHardwareCursor(Pc::State& s, uint8_t page) {
  if (page != s.Bda8(0x62)) return;
  const uint16_t pos = s.Bda16(0x50 + 2 * page);
  const uint16_t at = CursorAddress(s, page, uint8_t(pos >> 8), uint8_t(pos));
  s.adapter->SetCr(0x0E, uint8_t(at >> 8));
  s.adapter->SetCr(0x0F, uint8_t(at));
}

// AH=01h. EGA and later rescale CGA-style shapes (lines 0-7) to taller cells.
void SetCursorShape(Pc::State& s, uint8_t start, uint8_t end) {
  Adapter& a = *s.adapter;
  s.SetBda8(0x60, end);
  s.SetBda8(0x61, start);
  if (!IsEgaOrLater(a)) {
    a.SetCr(0x0A, start);
    a.SetCr(0x0B, end);
    return;
  }
  uint8_t first = start & 0x1F, last = end & 0x1F;
  const uint8_t height = uint8_t(s.Bda16(0x85));
  if (!(s.Bda8(0x87) & 0x01) && height > 8 && first < 8 && last < 8) {
    if (first > 2) first = uint8_t(first + height - 9);
    last = uint8_t(last + height - 9);
  }
  a.SetCr(0x0A, uint8_t(first | (start & 0x60 ? 0x20 : 0x00)));
  a.SetCr(0x0B, last);
}

void FillBiosData(Pc::State& s, const StandardMode& base, bool keep, uint16_t dataAreaMode) {
  const Adapter& a = *s.adapter;
  const ModeInfo& m = base.info;
  const bool mono = a.Class() == AdapterClass::Mda || (a.HasGraphicsController() && !(base.misc & 0x01));
  if (dataAreaMode <= 0xFF) s.SetBda8(0x49, uint8_t(dataAreaMode));
  s.SetBda16(0x4A, Columns(m));
  s.SetBda16(0x4C, base.pageSize);
  s.SetBda16(0x4E, 0);
  for (int p = 0; p < 8; ++p) s.SetBda16(uint16_t(0x50 + 2 * p), 0);
  s.SetBda8(0x62, 0);
  s.SetBda16(0x63, mono ? 0x3B4 : 0x3D4);
  s.SetBda8(0x65, base.modeControl);
  s.SetBda8(0x66, base.colorSelect);
  const uint8_t height = base.charHeight;
  if (IsEgaOrLater(a)) {
    s.SetBda8(0x84, uint8_t((m.layout == Layout::Text ? m.height : m.height / height) - 1));
    s.SetBda16(0x85, height);
  }
  if (a.HasGraphicsController()) s.SetBda8(0x87, uint8_t((keep ? 0x80 : 0x00) | 0x60 | (s.Bda8(0x87) & 0x7F & ~0x60)));
}

// The registers and data area values of a mode: a standard mode's row of the
// adapter class's BIOS, or one of the adapter's extended modes.
std::optional<StandardMode> FindMode(const Adapter& a, uint16_t number) {
  if (const StandardMode* row = FindStandardMode(a.Class(), number)) return *row;
  for (const ModeInfo& m : a.ExtendedModes())
    if (m.number == number) return ExtendedMode(m);
  return std::nullopt;
}

// ---- pixels ---------------------------------------------------------------

// Where a row of a 2- or 1-bit mode starts: even and odd rows in two banks
// at B8000h, or (MCGA 640x480) one row after another at A0000h.
uint32_t BitRow(const ModeInfo& m, uint32_t y) {
  if (m.layout == Layout::Linear2) return 0xA0000 + y * m.bytesPerRow;
  return 0xB8000 + (y & 1) * 0x2000u + (y >> 1) * 80u;
}

void WriteCgaPixel(Pc::State& s, const ModeInfo& m, uint16_t x, uint16_t y, uint8_t colour) {
  const int bits = m.layout == Layout::Cga4 ? 2 : 1;
  const int perByte = 8 / bits;
  const uint32_t at = BitRow(m, y) + x / perByte;
  const int shift = (perByte - 1 - x % perByte) * bits;
  const uint8_t mask = uint8_t(((1 << bits) - 1) << shift);
  const uint8_t value = uint8_t((colour << shift) & mask);
  const uint8_t old = s.Read(at);
  s.Write(at, colour & 0x80 ? uint8_t(old ^ value) : uint8_t((old & ~mask) | value));
}

// The 16-colour service as the BIOS does it: bit mask, set/reset, a latch read
// and a write at the plane offset itself, so memory beyond the 64 KB window
// is reached without banking. It writes in write mode 0 and gives the graphics
// mode register back as it found it; GR01, GR03 and GR08 end at 00h, 00h, FFh.
void WritePlanarPixel(Pc::State& s, const ModeInfo& m, uint8_t page, uint16_t x, uint16_t y, uint8_t colour) {
  Adapter& a = *s.adapter;
  const uint32_t offset = page * uint32_t(s.Bda16(0x4C)) + uint32_t(y) * m.bytesPerRow + x / 8;
  const uint8_t graphicsMode = a.Gr(0x05);
  a.SetGr(0x08, uint8_t(0x80 >> (x & 7)));
  a.SetGr(0x00, colour & 0x0F);
  a.SetGr(0x01, 0x0F);
  a.SetGr(0x03, colour & 0x80 ? 0x18 : 0x00);
  a.SetGr(0x05, graphicsMode & 0xFC);
  a.ReadPlanes(offset, 0);
  a.WritePlanes(offset, 0x0F, 0xFF);
  a.SetGr(0x05, graphicsMode);
  a.SetGr(0x08, 0xFF);
  a.SetGr(0x01, 0x00);
  a.SetGr(0x03, 0x00);
}

void WritePixel(Pc::State& s, uint8_t page, uint16_t x, uint16_t y, uint8_t colour) {
  Adapter& a = *s.adapter;
  const ModeInfo& m = a.Mode();
  if (!m.pixelService) return;
  switch (m.layout) {
    case Layout::Cga4:
    case Layout::Cga2:
    case Layout::Linear2: WriteCgaPixel(s, m, x, y, colour); break;
    case Layout::Planar16: WritePlanarPixel(s, m, page, x, y, colour); break;
    case Layout::Packed256:
      a.Memory()[(uint32_t(y) * m.bytesPerRow + x) % a.MemorySize()] = colour;
      a.NoteChange();
      break;
    case Layout::Text: break;
  }
}

// AH=0Dh. CGA modes read the pixel's bit field; planar modes read each plane
// through read mode 0 and the read map select, giving both back as found.
uint8_t ReadCgaPixel(Pc::State& s, const ModeInfo& m, uint16_t x, uint16_t y) {
  const int bits = m.layout == Layout::Cga4 ? 2 : 1;
  const int perByte = 8 / bits;
  const uint32_t at = BitRow(m, y) + x / perByte;
  return uint8_t((s.Read(at) >> (perByte - 1 - x % perByte) * bits) & ((1 << bits) - 1));
}

uint8_t ReadPlanarPixel(Pc::State& s, const ModeInfo& m, uint8_t page, uint16_t x, uint16_t y) {
  Adapter& a = *s.adapter;
  const uint32_t offset = page * uint32_t(s.Bda16(0x4C)) + uint32_t(y) * m.bytesPerRow + x / 8;
  const uint8_t graphicsMode = a.Gr(0x05), mapSelect = a.Gr(0x04);
  a.SetGr(0x05, graphicsMode & 0xF7);
  uint8_t colour = 0;
  for (uint8_t plane = 0; plane < 4; ++plane) {
    a.SetGr(0x04, plane);
    if (a.ReadPlanes(offset, a.Gr(0x04)) & (0x80 >> (x & 7))) colour |= uint8_t(1 << plane);
  }
  a.SetGr(0x04, mapSelect);
  a.SetGr(0x05, graphicsMode);
  return colour;
}

uint8_t ReadPixel(Pc::State& s, uint8_t page, uint16_t x, uint16_t y) {
  Adapter& a = *s.adapter;
  const ModeInfo& m = a.Mode();
  switch (m.layout) {
    case Layout::Cga4:
    case Layout::Cga2:
    case Layout::Linear2: return ReadCgaPixel(s, m, x, y);
    case Layout::Planar16: return ReadPlanarPixel(s, m, page, x, y);
    case Layout::Packed256: return a.Memory()[(uint32_t(y) * m.bytesPerRow + x) % a.MemorySize()];
    case Layout::Text: break;
  }
  return 0;
}

// ---- teletype -------------------------------------------------------------

const uint8_t* Glyph(uint8_t height, uint8_t c) {
  switch (height) {
    case 14: return &Font8x14[c * 14];
    case 16: return &Font8x16[c * 16];
    default: return &Font8x8[c * 8];
  }
}

void DrawGlyph(Pc::State& s, uint8_t row, uint8_t column, uint8_t c, uint8_t colour) {
  const ModeInfo& m = s.adapter->Mode();
  const uint8_t height = uint8_t(s.Bda16(0x85) ? s.Bda16(0x85) : 8);
  const uint8_t* glyph = Glyph(height, c);
  const bool xorDraw = (colour & 0x80) && m.layout != Layout::Packed256;
  const bool oneBit = m.layout == Layout::Cga2 || m.layout == Layout::Linear2;
  const uint8_t ink = oneBit ? uint8_t((colour & 0x80) | 1) : colour;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool set = glyph[y] & (0x80 >> x);
      if (xorDraw && !set) continue;
      WritePixel(s, 0, uint16_t(column * 8 + x), uint16_t(row * height + y), set ? ink : uint8_t(0));
    }
  }
}

// Moves the graphics screen up by one character row and clears the last.
void ScrollGraphics(Pc::State& s) {
  Adapter& a = *s.adapter;
  const ModeInfo& m = a.Mode();
  const uint32_t lines = uint32_t(s.Bda16(0x85) ? s.Bda16(0x85) : 8);
  const uint32_t keep = m.height - lines;
  if (m.layout == Layout::Packed256 || m.layout == Layout::Planar16) {
    const uint32_t row = m.bytesPerRow * (m.layout == Layout::Planar16 ? 4u : 1u);
    uint8_t* mem = a.Memory();
    if (row * m.height > a.MemorySize()) return;
    std::memmove(mem, mem + lines * row, keep * row);
    std::memset(mem + keep * row, 0, lines * row);
    a.NoteChange();
    return;
  }
  for (uint32_t y = 0; y < m.height; ++y)
    for (uint32_t b = 0; b < 80; ++b) s.Write(BitRow(m, y) + b, y < keep ? s.Read(BitRow(m, y + lines) + b) : 0);
}

void ScrollText(Pc::State& s, uint8_t page, uint8_t attribute) {
  const uint32_t base = TextBase(*s.adapter) + page * uint32_t(s.Bda16(0x4C));
  const uint32_t stride = 2u * s.Bda16(0x4A);
  const uint32_t rows = Rows(s);
  for (uint32_t o = 0; o < (rows - 1) * stride; ++o) s.Write(base + o, s.Read(base + o + stride));
  for (uint32_t o = (rows - 1) * stride; o < rows * stride; o += 2) {
    s.Write(base + o, 0x20);
    s.Write(base + o + 1, attribute);
  }
}

void Teletype(Pc::State& s, uint8_t c, uint8_t page, uint8_t colour) {
  const ModeInfo& m = s.adapter->Mode();
  const bool text = m.layout == Layout::Text;
  if (!text) page = 0;
  uint16_t pos = s.Bda16(uint16_t(0x50 + 2 * page));
  uint8_t row = uint8_t(pos >> 8), column = uint8_t(pos);
  const uint8_t columns = uint8_t(s.Bda16(0x4A)), rows = Rows(s);
  const uint32_t cell = TextBase(*s.adapter) + page * uint32_t(s.Bda16(0x4C)) + 2u * (row * columns + column);
  switch (c) {
    case 0x07:  // the BIOS beep
      s.ToneOn(896);
      s.Delay(500);
      s.ToneOff();
      return;
    case 0x08:
      if (column > 0) --column;
      break;
    case 0x0A: ++row; break;
    case 0x0D: column = 0; break;
    default:
      if (text) s.Write(cell, c);
      else DrawGlyph(s, row, column, c, colour);
      if (++column >= columns) {
        column = 0;
        ++row;
      }
  }
  if (row >= rows) {
    row = uint8_t(rows - 1);
    if (text)
      ScrollText(s, page,
                 s.Read(TextBase(*s.adapter) + page * uint32_t(s.Bda16(0x4C)) + 2u * (row * columns + column) + 1));
    else ScrollGraphics(s);
  }
  s.SetBda16(uint16_t(0x50 + 2 * page), uint16_t(row << 8 | column));
  MoveHardwareCursor(s, page);
}

// ---- palettes and adapter class -------------------------------------------

// The read forms (AL=07h, 08h, 09h, 15h, 17h) are the VGA's; the EGA's
// palette registers do not read back, the MCGA has only the DAC.
bool ReadPalette(Adapter& a, platform::Regs& r) {
  auto* buffer = static_cast<uint8_t*>(r.esBuffer);
  const bool attribute = a.Class() == AdapterClass::Vga;
  switch (r.al()) {
    case 0x07:
      if (attribute) r.set_bh(a.Ar(r.bl() & 0x1F));
      return true;
    case 0x08:
      if (attribute) r.set_bh(a.Ar(0x11));
      return true;
    case 0x09:
      if (!attribute || !buffer) return true;
      for (int i = 0; i < 16; ++i) buffer[i] = a.Ar(uint8_t(i));
      buffer[16] = a.Ar(0x11);
      return true;
    case 0x15:
      if (!a.HasDac()) return true;
      r.set_dh(a.Dac(r.bl())[0]);
      r.set_ch(a.Dac(r.bl())[1]);
      r.set_cl(a.Dac(r.bl())[2]);
      return true;
    case 0x17:
      if (!a.HasDac() || !buffer) return true;
      for (uint32_t k = 0; k < r.cx && r.bx + k < 256; ++k) std::memcpy(&buffer[3 * k], a.Dac(uint8_t(r.bx + k)), 3);
      return true;
    default: return false;
  }
}

void PaletteService(Pc::State& s, platform::Regs& r) {
  Adapter& a = *s.adapter;
  if (ReadPalette(a, r)) return;
  const auto* buffer = static_cast<const uint8_t*>(r.esBuffer);
  switch (r.al()) {
    case 0x00:
      if (a.HasGraphicsController()) a.SetAr(r.bl() & 0x0F, r.bh());
      break;
    case 0x02:
      if (!a.HasGraphicsController() || !buffer) break;
      for (int i = 0; i < 16; ++i) a.SetAr(uint8_t(i), buffer[i]);
      a.SetAr(0x11, buffer[16]);
      break;
    case 0x03:
      if (a.HasGraphicsController()) a.SetAr(0x10, uint8_t((a.Ar(0x10) & ~0x08) | (r.bl() ? 0x08 : 0x00)));
      break;
    case 0x10:
      if (a.HasDac()) a.SetDac(uint8_t(r.bx), r.dh(), r.ch(), r.cl());
      break;
    case 0x12:
      if (!a.HasDac() || !buffer) break;
      for (uint32_t k = 0; k < r.cx && r.bx + k < 256; ++k)
        a.SetDac(uint8_t(r.bx + k), buffer[3 * k], buffer[3 * k + 1], buffer[3 * k + 2]);
      break;
    default: break;
  }
}

void DisplayCombination(Pc::State& s, platform::Regs& r) {
  if (r.al() != 0x00) return;
  switch (s.adapter->Class()) {
    case AdapterClass::Vga:
      r.set_al(0x1A);
      r.bx = 0x0008;
      break;
    case AdapterClass::Mcga:
      r.set_al(0x1A);
      r.bx = 0x000C;
      break;
    default: break;
  }
}

void EgaInformation(Pc::State& s, platform::Regs& r) {
  if (r.bl() != 0x10 || !s.adapter->HasGraphicsController()) return;
  r.bx = 0x0003;  // colour, 256 KB
  r.cx = 0x0009;  // no feature bits, switches: enhanced colour display
}

// AH=00h: sets a standard mode or one of the adapter's extended modes, loads
// the default palettes, clears video memory unless keepMemory, fills the BIOS
// data area. False (and nothing changed) when the adapter has no such mode.
bool SetVideoMode(Pc::State& s, uint16_t mode, bool keepMemory, uint16_t dataAreaMode) {
  Adapter& a = *s.adapter;
  const std::optional<StandardMode> base = FindMode(a, mode);
  if (!base) return false;
  const ModeInfo& m = base->info;
  if (a.HasGraphicsController()) ProgramGraphicsAdapter(s, *base);
  else ProgramCgaFamily(s, *base);
  a.SetBankOffsets(0, 0);
  a.SetTextWindowOffset(0);
  a.SetFullRatePixels(m.layout == Layout::Packed256 && a.HasExtendedMode(m.number));
  a.SetMode(m);
  if (!keepMemory) ClearMemory(s, m);
  FillBiosData(s, *base, keepMemory, dataAreaMode);
  // The cursor shape the data area records; EGA and VGA keep the cursor
  // lines of the mode's own table (mode 07h on a VGA: 0Dh-0Eh of its 16).
  if (m.layout == Layout::Text) {
    const bool mono = m.number == kMonoText;
    const uint8_t start = mono ? 0x0B : 0x06, end = mono ? 0x0C : 0x07;
    if (a.HasGraphicsController()) {
      s.SetBda8(0x60, end);
      s.SetBda8(0x61, start);
    } else {
      SetCursorShape(s, start, end);
    }
  }
  a.SetCr(0x0C, 0);
  a.SetCr(0x0D, 0);
  a.SetCr(0x0E, 0);
  a.SetCr(0x0F, 0);
  a.AfterModeSet(m);
  ++s.modeChanges;
  return true;
}

// The mode set as a chip's BIOS calls it.
class ChipModeSets final : public StandardBios {
 public:
  explicit ChipModeSets(Pc::State& s) : s_(s) {}
  bool SetMode(uint16_t number, bool keepMemory, uint16_t dataAreaMode) override {
    return SetVideoMode(s_, number, keepMemory, dataAreaMode);
  }

 private:
  Pc::State& s_;
};

}  // namespace

void PowerOnVideo(Pc::State& s) {
  const Adapter& a = *s.adapter;
  const uint16_t equipment = a.Class() == AdapterClass::Mda ? 0x30 : a.Class() == AdapterClass::Cga ? 0x20 : 0x00;
  s.SetBda16(0x10, uint16_t((s.Bda16(0x10) & ~0x30) | equipment));
  if (a.HasGraphicsController()) s.SetBda8(0x88, 0x09);
  if (a.Class() == AdapterClass::Vga) s.SetBda8(0x89, 0x11);
  const uint16_t mode = a.Class() == AdapterClass::Mda ? 0x07 : 0x03;
  SetVideoMode(s, mode, false, mode);
}

void VideoBios(Pc::State& s, platform::Regs& r) {
  ChipModeSets chip(s);
  if (s.adapter->Int10(chip, r)) return;
  switch (r.ah()) {
    case 0x00: {
      const bool keep = IsEgaOrLater(*s.adapter) && (r.al() & 0x80);
      const uint8_t mode = keep ? r.al() & 0x7F : r.al();
      SetVideoMode(s, mode, keep, mode);
      break;
    }
    case 0x01: SetCursorShape(s, r.ch(), r.cl()); break;
    case 0x02:
      s.SetBda16(uint16_t(0x50 + 2 * (r.bh() & 7)), uint16_t(r.dh() << 8 | r.dl()));
      MoveHardwareCursor(s, r.bh() & 7);
      break;
    case 0x03: {
      const uint16_t pos = s.Bda16(uint16_t(0x50 + 2 * (r.bh() & 7)));
      r.dx = pos;
      r.set_ch(s.Bda8(0x61));
      r.set_cl(s.Bda8(0x60));
      break;
    }
    case 0x0C: WritePixel(s, r.bh(), r.cx, r.dx, r.al()); break;
    case 0x0D:
      if (s.adapter->Mode().pixelService) r.set_al(ReadPixel(s, r.bh(), r.cx, r.dx));
      break;
    case 0x0E: Teletype(s, r.al(), r.bh() & 7, r.bl()); break;
    case 0x0F:
      r.set_al(uint8_t(s.Bda8(0x49) | (s.Bda8(0x87) & 0x80)));
      r.set_ah(uint8_t(s.Bda16(0x4A)));
      r.set_bh(s.Bda8(0x62));
      break;
    case 0x10: PaletteService(s, r); break;
    case 0x12: EgaInformation(s, r); break;
    case 0x1A: DisplayCombination(s, r); break;
    default: break;
  }
}

}  // namespace pc
