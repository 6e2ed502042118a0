// Where an image goes on the screen and in which order its rows land there.
#pragma once
#include <array>
#include <cstdint>

namespace viewer {

struct RowCursorRecord {
  uint8_t Pass = 5;  // 1..4 interlace passes, 5 plain order
  uint16_t Row = 0;  // screen row of the next full RowBuffer
};
extern RowCursorRecord RowCursor;

constexpr std::array<uint8_t, 6> PassStep = {0, 8, 8, 4, 2, 1};
constexpr std::array<uint8_t, 6> PassStart = {0, 0, 4, 2, 1, 0};

// Sets ImageWindow and RowCursor for the image just described.
void PlaceImage();
// Moves RowCursor to the screen row of the next full RowBuffer.
void AdvanceRow();
// The row stepper: polls for Esc, draws the row when it is on the screen and
// advances the cursor.
void StepRow();

}  // namespace viewer
