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

// Moves a row cursor to the next row of an image whose rows run from top
// to bottom (exclusive), in plain or interlaced order: on by the pass's
// step, and past the bottom to the next pass's first row (passes without
// rows skipped); plain order starts again at the top. Sums wrap as Row does.
template <typename Row>
void NextRowInOrder(uint8_t& pass, Row& row, Row top, int32_t bottom) {
  row = Row(row + PassStep[pass]);
  while (int32_t(row) >= bottom) {
    if (pass < 5) ++pass;
    row = Row(PassStart[pass] + top);
    if (pass == 5) break;
  }
}

// The screen position of an image's top left corner, from its position and
// size, by the placement rules of the logical screen (16-bit sums).
struct Corner {
  uint16_t Left, Top;
};
Corner PlacedCorner(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
// Sets ImageWindow and RowCursor for the image just described.
void PlaceImage();
// Moves RowCursor to the screen row of the next full RowBuffer.
void AdvanceRow();
// The row stepper: polls for Esc, draws the row when it is on the screen and
// advances the cursor.
void StepRow();

}  // namespace viewer
