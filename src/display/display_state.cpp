// The display's process-wide variables with their initial values, the
// picture records that the viewer fills among them, and the reset that puts
// them all back.
#include <numeric>

#include "display/display.h"
#include "display/picture.h"

namespace display {

uint16_t ChipsetId = StandardVga;
bool VesaPresent = false;
std::array<uint8_t, 256> VesaInfo{};
uint16_t VideoMemoryKB = 256;
DetectionRecord Detection{};
uint16_t VesaWindowStep = 1;
DisplayStateRecord DisplayState{};
SvgaModeTable ActiveModeTable{};
bool GraphicsActive = false;
uint16_t SavedTextMode = 3;
std::array<ColorMap, 2> ColorMaps{};
std::array<uint8_t, RowBufferSize> RowBuffer{};
ImageWindowRecord ImageWindow{};

void ResetDisplayState() {
  ChipsetId = StandardVga;
  VesaPresent = false;
  VesaInfo.fill(0);
  VideoMemoryKB = 256;
  Detection = {};
  VesaWindowStep = 1;
  DisplayState = {};
  ActiveModeTable = {};
  std::iota(PaletteMap.begin(), PaletteMap.end(), uint8_t(0));
  DacPalette = DefaultDacPalette;
  EgaPalette = DefaultEgaPalette;
  PaletteEntries = InitialPaletteEntries;
  GraphicsActive = false;
  SavedTextMode = 3;
  ColorMaps.fill({});
  RowBuffer.fill(0);
  ImageWindow = {};
}

}  // namespace display
