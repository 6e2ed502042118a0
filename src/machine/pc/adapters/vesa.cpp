/*
 * Filters a fixed mode table by memory size once; the resulting list feeds the ROM's mode list,
 * the mode information and the check before a mode set, so the three agree. Calls are dispatched
 * on AL, and each handler leaves its status in AX. The pointers returned with the controller
 * information lead to the text and list that Install puts in the ROM image. The window position is
 * kept here in granularity units, while the adapter receives byte offsets.
 */
#include "machine/pc/adapters/vesa.h"

#include <algorithm>
#include <cstring>

#include "machine/pc/adapters/svga.h"
#include "platform/bios.h"

namespace pc {
namespace {

constexpr uint16_t kSuccess = 0x004F;
constexpr uint16_t kFailure = 0x014F;

// Planar rows count one plane's bytes, hence the factor 4: 128 bytes by 768 lines takes 393216
// bytes.
uint32_t Footprint(const ModeInfo& m) {
  return uint32_t(m.bytesPerRow) * m.height * (m.layout == Layout::Planar16 ? 4 : 1);
}

void Put16(uint8_t* at, uint16_t v) {
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
}

}  // namespace

const std::vector<ModeInfo>& VesaBios::Modes() {
  static const std::vector<ModeInfo> modes = {
      PackedMode(0x100, 640, 400), PackedMode(0x101, 640, 480),  PlanarMode(0x102, 800, 600),
      PackedMode(0x103, 800, 600), PlanarMode(0x104, 1024, 768), PackedMode(0x105, 1024, 768),
  };
  return modes;
}

VesaBios::VesaBios(uint16_t granularityKB, uint32_t memoryBytes)
    : granularityKB_(granularityKB), memoryBytes_(memoryBytes) {
  for (const ModeInfo& m : Modes())
    if (Footprint(m) <= memoryBytes) offered_.push_back(m);
}

// The image must already extend past the mode list. The text and its zero have 256 bytes before
// the list begins, so a longer text would be overwritten by it.
void VesaBios::Install(std::vector<uint8_t>& rom, const std::string& maker) const {
  std::copy(maker.begin(), maker.end(), rom.begin() + kOemOffset);
  rom[kOemOffset + maker.size()] = 0;
  uint8_t* list = &rom[kModeListOffset];
  for (const ModeInfo& m : offered_) {
    Put16(list, m.number);
    list += 2;
  }
  Put16(list, 0xFFFF);
}

void VesaBios::Call(StandardBios& bios, SvgaAdapter& adapter, platform::Regs& regs) {
  switch (regs.al()) {
    case 0x00: ControllerInfo(regs); break;
    case 0x01: ModeInformation(regs); break;
    case 0x02: SetMode(bios, regs); break;
    case 0x03: CurrentMode(adapter, regs); break;
    case 0x05: WindowControl(adapter, regs); break;
    default: regs.ax = kFailure; break;
  }
}

void VesaBios::ControllerInfo(platform::Regs& regs) const {
  if (auto* info = static_cast<uint8_t*>(regs.esBuffer)) {
    std::memset(info, 0, 256);
    constexpr uint8_t kSignature[] = {'V', 'E', 'S', 'A'};  // no terminating zero
    std::memcpy(info, kSignature, sizeof kSignature);
    Put16(info + 0x04, 0x0102);
    Put16(info + 0x06, kOemOffset);
    Put16(info + 0x08, kRomSegment);
    Put16(info + 0x0E, kModeListOffset);
    Put16(info + 0x10, kRomSegment);
    // Counted in 64 KB blocks: 1 MB gives 16.
    Put16(info + 0x12, uint16_t(memoryBytes_ / 0x10000));
  }
  regs.ax = kSuccess;
}

void VesaBios::ModeInformation(platform::Regs& regs) const {
  const auto m = std::find_if(offered_.begin(), offered_.end(), [&](const ModeInfo& o) { return o.number == regs.cx; });
  auto* info = static_cast<uint8_t*>(regs.esBuffer);
  if (m == offered_.end() || !info) {
    regs.ax = kFailure;
    return;
  }
  const bool planar = m->layout == Layout::Planar16;
  std::memset(info, 0, 256);
  Put16(info + 0x00, 0x001F);  // supported, extended information, BIOS output, colour, graphics
  info[0x02] = 0x07;           // window A exists, readable, writable
  Put16(info + 0x04, granularityKB_);
  Put16(info + 0x06, 64);
  Put16(info + 0x08, 0xA000);
  Put16(info + 0x10, m->bytesPerRow);
  Put16(info + 0x12, m->width);
  Put16(info + 0x14, m->height);
  info[0x16] = 8;
  info[0x17] = 16;
  info[0x18] = planar ? 4 : 1;
  info[0x19] = planar ? 4 : 8;
  info[0x1A] = 1;
  info[0x1B] = planar ? 3 : 4;  // memory model: planar, packed pixel
  // Pages beyond the first: 1 MB over a 307200-byte mode divides to 3, stored as 2. The
  // constructor's filter keeps the quotient at 1 or more, so the subtraction cannot wrap.
  info[0x1D] = uint8_t(memoryBytes_ / Footprint(*m) - 1);
  info[0x1E] = 1;
  regs.ax = kSuccess;
}

void VesaBios::SetMode(StandardBios& bios, platform::Regs& regs) {
  // Bit 15 is a flag for the BIOS and not part of the number, so it is stripped before the lookup.
  // A mode not offered never reaches the BIOS.
  const uint16_t mode = regs.bx & 0x7FFF;
  const bool offered =
      std::any_of(offered_.begin(), offered_.end(), [&](const ModeInfo& m) { return m.number == mode; });
  if (!offered || !bios.SetMode(mode, regs.bx & 0x8000, mode)) {
    regs.ax = kFailure;
    return;
  }
  window_ = 0;
  regs.ax = kSuccess;
}

// The mode in force: a VBE mode number, or the mode number of a mode set
// through AH=00h or the chip's own call.
void VesaBios::CurrentMode(const SvgaAdapter& adapter, platform::Regs& regs) {
  regs.bx = adapter.Mode().number;
  regs.ax = kSuccess;
}

// Window A only; the position counts in units of the granularity.
void VesaBios::WindowControl(SvgaAdapter& adapter, platform::Regs& regs) {
  if (regs.bl() != 0 || regs.bh() > 1) {
    regs.ax = kFailure;
    return;
  }
  if (regs.bh() == 0) {
    window_ = regs.dx;
    // Widened before multiplying, as the product outgrows 16 bits: position 16 at 4 KB is byte
    // 65536.
    const uint32_t offset = uint32_t(window_) * granularityKB_ * 1024;
    adapter.SetBankOffsets(offset, offset);
  } else {
    regs.dx = window_;
  }
  regs.ax = kSuccess;
}

}  // namespace pc
