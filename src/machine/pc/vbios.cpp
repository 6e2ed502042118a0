// The dispatcher of INT 10h but for the pixel write (vbios.h): the adapter's
// own BIOS first, then the standard services (vbios_services.h).
#include "machine/pc/vbios.h"

#include "machine/pc/vbios_services.h"

namespace pc {

void OtherVideoCall(Pc::State& s, platform::Regs& r) {
  if (s.adapter->Int10(s, r)) return;
  switch (r.ah()) {
    case 0x00: {
      const bool keep = IsEgaOrLater(*s.adapter) && (r.al() & 0x80);
      const uint8_t mode = keep ? r.al() & 0x7F : r.al();
      SetVideoMode(s, mode, keep, mode);
      break;
    }
    case 0x01: SetCursorShape(s, r.ch(), r.cl()); break;
    case 0x02: SetCursorPosition(s, r.bh() & 7, uint16_t(r.dh() << 8 | r.dl())); break;
    case 0x03: ReportCursor(s, r); break;
    case 0x0D:
      if (s.adapter->Mode().pixelService) r.set_al(ReadPixel(s, r.bh(), r.cx, r.dx));
      break;
    case 0x0E: Teletype(s, r.al(), r.bh() & 7, r.bl()); break;
    case 0x0F: ReportVideoMode(s, r); break;
    case 0x10: PaletteService(s, r); break;
    case 0x12: EgaInformation(s, r); break;
    case 0x1A: DisplayCombination(s, r); break;
    default: break;
  }
}

}  // namespace pc
