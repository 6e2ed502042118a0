// The mode set (AH=00h) and the BIOS data area it fills, the power-on state,
// and the queries of the mode and of the adapter (AH=0Fh, 12h, 1Ah).
#include <cstring>
#include <optional>
#include <vector>

#include "machine/pc/vbios.h"
#include "machine/pc/vbios_services.h"

namespace pc {
namespace {

uint8_t Columns(const ModeInfo& m) { return uint8_t(m.layout == Layout::Text ? m.width : m.width / 8); }

void ProgramGraphicsAdapter(Pc::State& s, const StandardMode& base) {
  Adapter& a = *s.adapter;
  a.SetCr(0x11, 0x00);  // lift the CR00-CR07 write protection first
  a.SetMisc(base.misc);
  a.SetSr(0x00, 0x03);
  for (int i = 0; i < 4; ++i) a.SetSr(uint8_t(i + 1), base.sequencer[i]);
  for (int i = 0; i < 9; ++i) a.SetGr(uint8_t(i), base.graphics[i]);
  for (int i = 0; i < 25; ++i) a.SetCr(uint8_t(i), base.crtc[i]);
  const bool loadPalette = !(s.Bda8(bda::VgaFlags) & 0x08);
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

void FillBiosData(Pc::State& s, const StandardMode& base, bool keep, uint16_t dataAreaMode) {
  const Adapter& a = *s.adapter;
  const ModeInfo& m = base.info;
  const bool mono = a.Class() == AdapterClass::Mda || (a.HasGraphicsController() && !(base.misc & 0x01));
  if (dataAreaMode <= 0xFF) s.SetBda8(bda::CrtMode, uint8_t(dataAreaMode));
  s.SetBda16(bda::CrtCols, Columns(m));
  s.SetBda16(bda::CrtLen, base.pageSize);
  s.SetBda16(bda::CrtStart, 0);
  for (int p = 0; p < 8; ++p) s.SetBda16(CursorPosition(p), 0);
  s.SetBda8(bda::ActivePage, 0);
  s.SetBda16(bda::Addr6845, mono ? 0x3B4 : 0x3D4);
  s.SetBda8(bda::CrtModeSet, base.modeControl);
  s.SetBda8(bda::CrtPalette, base.colorSelect);
  const uint8_t height = base.charHeight;
  if (IsEgaOrLater(a)) {
    s.SetBda8(bda::Rows, uint8_t((m.layout == Layout::Text ? m.height : m.height / height) - 1));
    s.SetBda16(bda::Points, height);
  }
  if (a.HasGraphicsController())
    s.SetBda8(bda::Info, uint8_t((keep ? 0x80 : 0x00) | 0x60 | (s.Bda8(bda::Info) & 0x7F & ~0x60)));
}

// The registers and data area values of a mode: a standard mode's row of the
// adapter class's BIOS, or one of the adapter's extended modes.
std::optional<StandardMode> FindMode(const Adapter& a, uint16_t number) {
  if (const StandardMode* row = FindStandardMode(a.Class(), number)) return *row;
  for (const ModeInfo& m : a.ExtendedModes())
    if (m.number == number) return ExtendedMode(m);
  return std::nullopt;
}

}  // namespace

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
  s.writePixel = PixelWriterFor(m);
  if (!keepMemory) ClearMemory(s, m);
  FillBiosData(s, *base, keepMemory, dataAreaMode);
  // The cursor shape the data area records; EGA and VGA keep the cursor
  // lines of the mode's own table (mode 07h on a VGA: 0Dh-0Eh of its 16).
  if (m.layout == Layout::Text) {
    const bool mono = m.number == kMonoText;
    const uint8_t start = mono ? 0x0B : 0x06, end = mono ? 0x0C : 0x07;
    if (a.HasGraphicsController()) {
      s.SetBda8(bda::CursorMode, end);
      s.SetBda8(bda::CursorMode + 1, start);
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

void ReportVideoMode(Pc::State& s, platform::Regs& r) {
  r.set_al(uint8_t(s.Bda8(bda::CrtMode) | (s.Bda8(bda::Info) & 0x80)));
  r.set_ah(uint8_t(s.Bda16(bda::CrtCols)));
  r.set_bh(s.Bda8(bda::ActivePage));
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
  // BH: 1 in the monochrome modes 07h and 0Fh, else 0; BL: 256 KB.
  const uint8_t mode = s.Bda8(bda::CrtMode);
  r.bx = mode == 0x07 || mode == 0x0F ? 0x0103 : 0x0003;
  r.cx = 0x0009;  // no feature bits, switches: enhanced colour display
}

void PowerOnVideo(Pc::State& s) {
  const Adapter& a = *s.adapter;
  const uint16_t equipment = a.Class() == AdapterClass::Mda ? 0x30 : a.Class() == AdapterClass::Cga ? 0x20 : 0x00;
  s.SetBda16(bda::EquipFlag, uint16_t((s.Bda16(bda::EquipFlag) & ~0x30) | equipment));
  if (a.HasGraphicsController()) s.SetBda8(bda::Info3, 0x09);
  if (a.Class() == AdapterClass::Vga) s.SetBda8(bda::VgaFlags, 0x11);
  const uint16_t mode = a.Class() == AdapterClass::Mda ? 0x07 : 0x03;
  SetVideoMode(s, mode, false, mode);
}

// The mode set as a chip's BIOS calls it.
bool Pc::State::SetMode(uint16_t number, bool keepMemory, uint16_t dataAreaMode) {
  return SetVideoMode(*this, number, keepMemory, dataAreaMode);
}

}  // namespace pc
