// What the rest of the program uses of the display: chipset, display state,
// mode selection, palettes, entering and leaving graphics modes.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "display/picture.h"

namespace display {

enum Chipset : uint16_t {
  StandardVga = 0, Cirrus = 1, Everex = 2, AcuMos = 3, Paradise = 4,
  Trident8800 = 5, Trident8900 = 6, Tseng3000 = 7, Tseng4000 = 8,
  VgaWonder = 9, AheadA = 10, AheadB = 11, OakTech = 12, Video7 = 13,
  CAndT = 14, Genoa = 15, Ncr = 16, Compaq = 17, S3 = 18, Vesa = 19,
};
constexpr uint16_t ChipsetCount = 20;

extern uint16_t ChipsetId;
extern const std::array<std::string_view, ChipsetCount> ChipsetNames;
extern bool VesaPresent;
extern std::array<uint8_t, 256> VesaInfo;

// Settles ChipsetId (probing once per run on a VGA) and re-enters the text mode.
void DetectChipset();
// Makes ChipsetId the detection result for the whole run: no probe will run.
void ForceChipset(uint16_t chipset);

using RowWriter = void (*)(uint16_t row);

struct DisplayStateRecord {
  uint16_t ScreenWidth = 640;
  uint16_t ScreenHeight = 480;
  uint16_t BytesPerRow = 80;
  uint16_t ColorCount = 16;
  uint16_t CurrentBank = 0;
  uint16_t VideoSegment = 0xA000;
  RowWriter ActiveRowWriter = nullptr;
};
extern DisplayStateRecord DisplayState;

// Returns a VideoModeId (0: no usable mode) and fills DisplayState.
uint8_t SelectDisplayMode(uint16_t width, uint16_t height);

extern std::array<uint8_t, 256> PaletteMap;
extern std::array<std::array<uint8_t, 3>, 256> DacPalette;
extern std::array<uint8_t, 17> EgaPalette;
void BuildPalette();
void IdentityPaletteMap();

extern bool GraphicsActive;
extern uint16_t SavedTextMode;
void EnterGraphicsMode(uint8_t mode);
void LoadPalette(uint8_t mode);
void LeaveGraphicsMode();

void SetBank(uint16_t bank);

// Puts every process-wide variable of the display back to its initial value.
void ResetDisplayState();

}  // namespace display
