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

// The reduction of an animation's copy of its logical screen, width x
// height true colours (0xRRGGBB) row by row, drawn anew where its frames
// change it. The average of each screen pixel is kept, so that a new
// palette maps them again without the copy; on the CGA modes each screen
// pixel is the screen value that sample gives for the copy's pixel at its
// span's corner.
using SampleProc = uint8_t (*)(int32_t x, int32_t y);
void StartCanvasFit(uint16_t width, uint16_t height, SampleProc sample);
bool CanvasFitStarted();
// The screen pixels whose spans meet the copy's columns [left, right) and
// rows [top, bottom): their averages taken again and drawn.
void DrawCanvasFit(const uint32_t* pixels, int32_t left, int32_t top, int32_t right, int32_t bottom);
// The palette changed: every screen pixel drawn again in the colour the
// screen now shows nearest to its average, the screen around the reduced
// copy in the one nearest to around.
void DrawCanvasFitAgain(uint32_t around);
void ReleaseCanvasFit();

}  // namespace viewer
