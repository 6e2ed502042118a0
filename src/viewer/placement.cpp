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

}  // namespace

Corner PlacedCorner(uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
  const display::DisplayStateRecord& screen = display::DisplayState;
  const uint16_t logicalWidth = ScreenDescriptor.LogicalWidth;
  const uint16_t logicalHeight = ScreenDescriptor.LogicalHeight;
  // Two logical screens have fixed places, whatever the screen: 300 x 200
  // goes 10 columns in (centred on a 320-column screen), 378 x 240 (always
  // shown in the 640 x 480 mode 12h) 131 columns in and centred in height.
  // They go by the logical screen, not the image, so that every image of
  // such a file moves by the same amount.
  if (logicalWidth == 300 && logicalHeight == 200) return {uint16_t(left + 10), top};
  if (logicalWidth == 378 && logicalHeight == 240) {
    return {uint16_t(left + 131), uint16_t(top + screen.ScreenHeight / 2 - 120)};
  }
  return {Centred(left, width, screen.ScreenWidth), Centred(top, height, screen.ScreenHeight)};
}

void PlaceImage() {
  const ImageDescriptorRecord& image = ImageDescriptor;
  display::ImageWindowRecord& window = display::ImageWindow;
  RowCursor.Pass = 5;
  const auto [left, top] = PlacedCorner(image.ImageLeft, image.ImageTop, image.ImageWidth, image.ImageHeight);
  window.Left = left;
  window.Right = uint16_t(left + image.ImageWidth);
  window.Top = int16_t(top);
  window.Bottom = int16_t(uint16_t(top + image.ImageHeight));
  RowCursor.Row = top;
  if (display::ColorMaps[1].Interlaced) RowCursor.Pass = 1;
}

void AdvanceRow() {
  NextRowInOrder(RowCursor.Pass, RowCursor.Row, uint16_t(display::ImageWindow.Top),
                 int32_t(display::ImageWindow.Bottom));
}

void StepRow() {
  if (EscPressed()) AbortView(false);
  if (int32_t(RowCursor.Row) < int32_t(int16_t(display::DisplayState.ScreenHeight))) {
    display::DisplayState.ActiveRowWriter(RowCursor.Row);
  }
  AdvanceRow();
}

}  // namespace viewer
