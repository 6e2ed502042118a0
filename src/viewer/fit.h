// The whole of a picture larger than the screen, reduced to fit it: each
// screen pixel the average of the picture pixels it covers, shown in the
// nearest of the screen's colours, the picture keeping its shape on the 4:3
// screen and centred on it. On the CGA modes, whose colours the palette
// does not set, each screen pixel takes the picture pixel at its corner.
#pragma once
#include <cstdint>

namespace viewer {

struct FitSize {
  uint16_t Width, Height;
};
// The size in screen pixels of a picture of width x height square pixels
// reduced to fit a screen of screenWidth x screenHeight pixels shown at 4:3.
FitSize FittedSize(uint16_t width, uint16_t height, uint16_t screenWidth, uint16_t screenHeight);

// Readies the reduction of the viewport's picture onto the screen.
void StartFit();
// The row stepper of a fitted picture: adds the row to the screen pixels
// it falls on.
void StepFitRow();
// Draws the reduced picture.
void DrawFit();
// Gives up the sums.
void ReleaseFit();

}  // namespace viewer
