// The pixel services (AH=0Ch, 0Dh) of every graphics layout.
#include "machine/pc/vbios_services.h"

namespace pc {
namespace {

void IgnorePixel(Pc::State&, const platform::Regs&) {}

void WriteCgaPixel(Pc::State& s, const platform::Regs& r) {
  const ModeInfo& m = s.adapter->Mode();
  const uint16_t x = r.cx, y = r.dx;
  const uint8_t colour = r.al();
  const int bits = m.layout == Layout::Cga4 ? 2 : 1;
  const int perByte = 8 / bits;
  const uint32_t at = BitRow(m, y) + x / perByte;
  const int shift = (perByte - 1 - x % perByte) * bits;
  const uint8_t mask = uint8_t(((1 << bits) - 1) << shift);
  const uint8_t value = uint8_t((colour << shift) & mask);
  const uint8_t old = s.Read(at);
  s.Write(at, colour & 0x80 ? uint8_t(old ^ value) : uint8_t((old & ~mask) | value));
}

// The plane offset of a pixel in a 16-colour mode. Page 0, which pictures
// are drawn on, needs no page length.
uint32_t PlanarOffset(const Pc::State& s, const ModeInfo& m, uint8_t page, uint16_t x, uint16_t y) {
  const uint32_t pageStart = page == 0 ? 0 : page * uint32_t(s.Bda16(bda::CrtLen));
  return pageStart + uint32_t(y) * m.bytesPerRow + x / 8;
}

// The 16-colour service as the BIOS does it: bit mask, set/reset, a latch read
// and a write at the plane offset itself, so memory beyond the 64 KB window
// is reached without banking (Adapter::WriteBiosPixel).
void WritePlanarPixel(Pc::State& s, const platform::Regs& r) {
  Adapter& a = *s.adapter;
  a.WriteBiosPixel(PlanarOffset(s, a.Mode(), r.bh(), r.cx, r.dx), uint8_t(0x80 >> (r.cx & 7)), r.al());
}

void WritePackedPixel(Pc::State& s, const platform::Regs& r) {
  Adapter& a = *s.adapter;
  a.Memory()[(uint32_t(r.dx) * a.Mode().bytesPerRow + r.cx) % a.MemorySize()] = r.al();
  a.NoteChange();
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
  const uint32_t offset = PlanarOffset(s, m, page, x, y);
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

}  // namespace

// Even and odd rows in two banks at B8000h, or (MCGA 640x480) one row after
// another at A0000h.
uint32_t BitRow(const ModeInfo& m, uint32_t y) {
  if (m.layout == Layout::Linear2) return 0xA0000 + y * m.bytesPerRow;
  return 0xB8000 + (y & 1) * 0x2000u + (y >> 1) * 80u;
}

Pc::State::PixelWriter PixelWriterFor(const ModeInfo& m) {
  if (!m.pixelService) return IgnorePixel;
  switch (m.layout) {
    case Layout::Cga4:
    case Layout::Cga2:
    case Layout::Linear2: return WriteCgaPixel;
    case Layout::Planar16: return WritePlanarPixel;
    case Layout::Packed256: return WritePackedPixel;
    case Layout::Text: break;
  }
  return IgnorePixel;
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

}  // namespace pc
