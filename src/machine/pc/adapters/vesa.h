// The VESA BIOS extension 1.2 of an SVGA board: controller and mode
// information, mode set, current mode and window position (INT 10h AH=4Fh)
// for the modes
// 100h to 105h that the board's memory holds. Its window moves in steps of
// the granularity it reports (64 KB, or 4 KB as many BIOSes have it).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine/pc/adapters/adapter.h"

namespace platform {
struct Regs;
}

namespace pc {

class SvgaAdapter;

class VesaBios {
 public:
  // The VBE modes and where the BIOS keeps its data in the video ROM.
  static const std::vector<ModeInfo>& Modes();
  static constexpr uint16_t kRomSegment = 0xC000;
  static constexpr uint16_t kOemOffset = 0x7E00;
  static constexpr uint16_t kModeListOffset = 0x7F00;

  // Offers the modes that the board's memory holds.
  VesaBios(uint16_t granularityKB, uint32_t memoryBytes);
  // Writes the maker's text and the mode list into the ROM image.
  void Install(std::vector<uint8_t>& rom, const std::string& maker) const;
  const std::vector<ModeInfo>& Offered() const { return offered_; }

  // INT 10h with AH=4Fh.
  void Call(StandardBios& bios, SvgaAdapter& adapter, platform::Regs& regs);

 private:
  void ControllerInfo(platform::Regs& regs) const;
  void ModeInformation(platform::Regs& regs) const;
  void SetMode(StandardBios& bios, platform::Regs& regs);
  static void CurrentMode(const SvgaAdapter& adapter, platform::Regs& regs);
  void WindowControl(SvgaAdapter& adapter, platform::Regs& regs);

  uint16_t granularityKB_;
  uint32_t memoryBytes_;
  std::vector<ModeInfo> offered_;
  uint16_t window_ = 0;
};

}  // namespace pc
