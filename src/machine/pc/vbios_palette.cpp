// The palette and DAC service (AH=10h) and the default DAC tables the mode
// set loads.
#include <cstring>

#include "machine/pc/palettes.h"
#include "machine/pc/vbios_services.h"

namespace pc {
namespace {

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

}  // namespace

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

}  // namespace pc
