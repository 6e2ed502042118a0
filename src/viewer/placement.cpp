// Image placement on the screen, the row cursor (plain top-to-bottom order or
// the four passes of an interlaced image, in 16-bit arithmetic) and the row
// stepper that draws each full row where the cursor stands.
#include "viewer/placement.h"

#include "display/display.h"
#include "display/picture.h"
#include "viewer/gif_stream.h"
#include "viewer/view.h"

namespace viewer {

namespace {

// Moves a coordinate so that an image smaller than the screen is centred.
uint16_t Centred(uint16_t position, uint16_t imageSize, uint16_t screenSize) {
  if (imageSize >= screenSize) return position;
  return uint16_t(position + screenSize / 2 - imageSize / 2);
}

bool PastBottom(uint16_t row) { return int32_t(row) >= int32_t(display::ImageWindow.Bottom); }

}  // namespace

void PlaceImage() {
  const ImageDescriptorRecord& image = ImageDescriptor;
  const display::DisplayStateRecord& screen = display::DisplayState;
  display::ImageWindowRecord& window = display::ImageWindow;
  RowCursor.Pass = 5;
  uint16_t left = image.ImageLeft;
  uint16_t top = image.ImageTop;
  const uint16_t logicalWidth = ScreenDescriptor.LogicalWidth;
  const uint16_t logicalHeight = ScreenDescriptor.LogicalHeight;
  if (logicalWidth == 300 && logicalHeight == 200) {
    left = uint16_t(left + 10);
  } else if (logicalWidth == 378 && logicalHeight == 240) {
    left = uint16_t(left + 131);
    top = uint16_t(top + screen.ScreenHeight / 2 - 120);
  } else {
    left = Centred(left, image.ImageWidth, screen.ScreenWidth);
    top = Centred(top, image.ImageHeight, screen.ScreenHeight);
  }
  window.Left = left;
  window.Right = uint16_t(left + image.ImageWidth);
  window.Top = int16_t(top);
  window.Bottom = int16_t(uint16_t(top + image.ImageHeight));
  RowCursor.Row = top;
  if (display::ColorMaps[1].Interlaced) RowCursor.Pass = 1;
}

void AdvanceRow() {
  RowCursor.Row = uint16_t(RowCursor.Row + PassStep[RowCursor.Pass]);
  while (PastBottom(RowCursor.Row)) {
    if (RowCursor.Pass < 5) ++RowCursor.Pass;
    RowCursor.Row = uint16_t(PassStart[RowCursor.Pass] + display::ImageWindow.Top);
    if (RowCursor.Pass == 5) break;
  }
}

void StepRow() {
  if (EscPressed()) AbortView(false);
  if (int32_t(RowCursor.Row) < int32_t(int16_t(display::DisplayState.ScreenHeight))) {
    display::DisplayState.ActiveRowWriter(RowCursor.Row);
  }
  AdvanceRow();
}

}  // namespace viewer
