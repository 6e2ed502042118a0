// The row stepper that the decoder calls for every full RowBuffer.
#include "display/display.h"
#include "viewer/placement.h"
#include "viewer/view.h"

namespace viewer {

void StepRow() {
  if (EscPressed()) AbortView(false);
  if (int32_t(RowCursor.Row) < int32_t(int16_t(display::DisplayState.ScreenHeight))) {
    display::DisplayState.ActiveRowWriter(RowCursor.Row);
  }
  AdvanceRow();
}

}  // namespace viewer
