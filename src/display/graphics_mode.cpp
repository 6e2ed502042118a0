// Switches the screen into a picture's graphics mode, loads its palette, and
// returns to the browser's text mode.
#include <utility>

#include "display/display.h"
#include "platform/bios.h"
#include "platform/ports.h"
#include "toolkit/screen.h"

namespace display {

namespace {

bool IsPlanarMode(uint8_t mode) { return mode >= 0x0D && mode <= 0x12; }
// The SVGA modes of 16 colours, whose reduced picture is shown through the
// palette registers.
bool Is16ColorSvgaMode(uint8_t mode) { return mode == 0xF3 || mode == 0xF5; }
bool Is256ColorMode(uint8_t mode) {
  return mode == 0x13 || mode == 0xF1 || mode == 0xF2 || mode == 0xF4 || mode == 0xF6;
}

// The window granularity of a VESA mode, asked of the BIOS (4F01h), as the
// window steps per 64 KB bank. A BIOS that does not answer, or answers a
// granularity that does not divide 64 KB, is taken as 64 KB.
uint16_t QueryVesaWindowStep(uint16_t vesaMode) {
  std::array<uint8_t, 256> modeInfo{};
  platform::Regs regs;
  regs.ax = 0x4F01;
  regs.cx = vesaMode;
  regs.esBuffer = modeInfo.data();
  platform::Int10(regs);
  const uint16_t granularity = uint16_t(modeInfo[4] | (modeInfo[5] << 8));
  if (regs.ax != 0x004F || granularity == 0 || granularity > 64 || 64 % granularity != 0) return 1;
  return uint16_t(64 / granularity);
}

}  // namespace

void SetBiosMode(uint8_t mode) {
  platform::Regs regs;
  regs.ax = mode;  // AH = 00h
  platform::Int10(regs);
}

void SetSvgaMode(uint8_t mode) {
  const SvgaModeEntry& entry = ActiveModeTable[mode - FirstSvgaMode];
  DisplayState.ColorCount = entry.Colors;
  platform::Regs regs;
  if (ChipsetId == Vesa) {
    regs.ax = 0x4F02;
    regs.bx = entry.SetModeValue;
    platform::Int10(regs);
    VesaWindowStep = QueryVesaWindowStep(entry.SetModeValue);
  } else {
    regs.ax = entry.SetModeValue;
    regs.set_bl(entry.SetModeBL);
    platform::Int10(regs);
  }
}

void EnterGraphicsMode(uint8_t mode) {
  if (!GraphicsActive) SavedTextMode = uint8_t(toolkit::Screen.CurrentMode);
  if (mode > 0x13 && ChipsetId > 0) {
    SetSvgaMode(mode);
  } else {
    SetBiosMode(mode);
  }
  if (IsPlanarMode(mode)) {
    platform::Out16(0x3CE, 0x1803);
    platform::Out16(0x3CE, 0x0205);
  }
  GraphicsActive = true;
}

void LoadPalette(uint8_t mode) {
  RowBuffer.fill(0);
  platform::Regs regs;
  if (IsPlanarMode(mode) || Is16ColorSvgaMode(mode)) {
    regs.ax = 0x1002;
    regs.esBuffer = EgaPalette.data();
  } else if (Is256ColorMode(mode)) {
    regs.ax = 0x1012;
    regs.bx = 0;
    regs.cx = PaletteEntries;
    regs.esBuffer = DacPalette.data();
  } else {
    return;  // the CGA modes show the colours that the mode set gave them
  }
  platform::Int10(regs);
}

uint16_t ShownColors(uint8_t mode, std::array<std::array<uint8_t, 3>, 256>& colors) {
  const auto level = [](uint8_t color, uint8_t primary, uint8_t secondary) {
    return uint8_t(((color & primary) ? 0xAA : 0) + ((color & secondary) ? 0x55 : 0));
  };
  if (IsPlanarMode(mode) || Is16ColorSvgaMode(mode)) {
    for (uint16_t c = 0; c < 16; ++c) {
      const uint8_t ega = EgaPalette[c];
      colors[c] = {level(ega, 0x04, 0x20), level(ega, 0x02, 0x10), level(ega, 0x01, 0x08)};
    }
    return 16;
  }
  if (!Is256ColorMode(mode)) return 0;
  const uint16_t count = PaletteEntries;
  for (uint16_t c = 0; c < count; ++c) {
    for (int k = 0; k < 3; ++k) colors[c][k] = uint8_t(DacPalette[c][k] << 2 | DacPalette[c][k] >> 4);
  }
  return count;
}

void DrawOverScreen(uint8_t mode) {
  if (IsPlanarMode(mode)) platform::Out16(0x3CE, 0x0003);
}

void LoadTextColors(uint8_t mode) {
  constexpr uint8_t Background = 0, Foreground = 15;
  platform::Regs regs;
  if (IsPlanarMode(mode) || Is16ColorSvgaMode(mode)) {
    for (uint16_t value : {uint16_t(0x00 << 8 | Background), uint16_t(0x3F << 8 | Foreground)}) {
      regs.ax = 0x1000;  // BL the palette register, BH its colour
      regs.bx = value;
      platform::Int10(regs);
    }
  } else if (Is256ColorMode(mode)) {
    for (auto [index, level] : {std::pair<uint16_t, uint8_t>{Background, 0}, {Foreground, 63}}) {
      regs.ax = 0x1010;  // BX the DAC register, DH red, CH green, CL blue
      regs.bx = index;
      regs.dx = uint16_t(level << 8);
      regs.cx = uint16_t(level << 8 | level);
      platform::Int10(regs);
    }
  }
}

void LeaveGraphicsMode() {
  SetBiosMode(uint8_t(SavedTextMode));
  toolkit::ReReadScreenState();
  toolkit::ClearWindow();
  GraphicsActive = false;
}

}  // namespace display
