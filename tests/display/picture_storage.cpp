// The picture records that the viewer defines in the program, for this test
// binary, which does not link the viewer.
#include "display/picture.h"

namespace display {

std::array<ColorMap, 2> ColorMaps{};
uint16_t CurrentMap = 0;
std::array<uint8_t, RowBufferSize> RowBuffer{};
ImageWindowRecord ImageWindow{};

}  // namespace display
