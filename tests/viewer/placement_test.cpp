// Where PlaceImage puts an image and the order in which the row cursor
// visits the screen rows.
#include "viewer/placement.h"

#include <gtest/gtest.h>

#include "display/display.h"
#include "display/picture.h"
#include "support/printers.h"
#include "support/reset.h"
#include "viewer/gif_stream.h"
#include "viewer/viewer.h"

namespace viewer {
namespace {

using testsupport::PrintTo;

struct PlacementCase {
  const char* name;
  uint16_t logicalWidth, logicalHeight;
  uint16_t screenWidth, screenHeight;
  ImageDescriptorRecord image;
  display::ImageWindowRecord window;
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, SetsTheImageWindowAndTheFirstRow) {
  const PlacementCase& c = GetParam();
  ScreenDescriptor = {c.logicalWidth, c.logicalHeight};
  display::DisplayState.ScreenWidth = c.screenWidth;
  display::DisplayState.ScreenHeight = c.screenHeight;
  ImageDescriptor = c.image;
  PlaceImage();
  const display::ImageWindowRecord& w = display::ImageWindow;
  EXPECT_EQ(w.Left, c.window.Left);
  EXPECT_EQ(w.Right, c.window.Right);
  EXPECT_EQ(w.Top, c.window.Top);
  EXPECT_EQ(w.Bottom, c.window.Bottom);
  EXPECT_EQ(RowCursor.Row, uint16_t(c.window.Top));
  EXPECT_EQ(RowCursor.Pass, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Placement,
    ::testing::Values(
        PlacementCase{"CentredOnItsScreen", 640, 480, 640, 480, {0, 0, 100, 50}, {270, 370, 215, 265}},
        // Each half is taken before the subtraction: 320 - 150.
        PlacementCase{"HalvesBeforeSubtracting", 640, 480, 640, 480, {0, 0, 301, 479}, {170, 471, 1, 480}},
        PlacementCase{"Logical300x200", 300, 200, 640, 480, {0, 0, 300, 200}, {10, 310, 0, 200}},
        PlacementCase{"Logical300x200OwnPosition", 300, 200, 320, 200, {5, 7, 30, 20}, {15, 45, 7, 27}},
        PlacementCase{"Logical378x240", 378, 240, 640, 480, {0, 0, 378, 240}, {131, 509, 120, 360}},
        // On a screen of fewer than 240 rows Top goes below 0.
        PlacementCase{"Logical378x240OnLowScreen", 378, 240, 640, 200, {0, 0, 378, 240}, {131, 509, -20, 220}},
        PlacementCase{"AsWideAsTheScreen", 640, 480, 640, 480, {3, 0, 640, 100}, {3, 643, 190, 290}},
        PlacementCase{"TallerThanTheScreen", 320, 400, 320, 200, {0, 9, 100, 400}, {110, 210, 9, 409}},
        PlacementCase{"OwnPositionIsMovedToo", 640, 480, 640, 480, {200, 100, 40, 40}, {500, 540, 320, 360}},
        // Sums wrap modulo 65536.
        PlacementCase{"SumsWrap", 640, 480, 640, 480, {65530, 65500, 10, 100}, {309, 319, 154, 254}}),
    [](const auto& info) { return std::string(info.param.name); });

// The screen rows the cursor visits for count rows of an image at top.
std::vector<int> VisitedRows(uint16_t top, uint16_t height, bool interlaced, size_t count) {
  testsupport::ResetProgramAndMachine();
  ScreenDescriptor = {300, 200};  // no centring in height
  display::DisplayState.ScreenWidth = 1024;
  display::DisplayState.ScreenHeight = 768;
  ImageDescriptor = {0, top, 1024, height};
  display::ColorMaps[1].Interlaced = interlaced;
  PlaceImage();
  std::vector<int> rows;
  for (size_t i = 0; i < count; ++i) {
    rows.push_back(RowCursor.Row);
    AdvanceRow();
  }
  return rows;
}

TEST(RowOrder, InterlacedPassesThenPlainOrderForExtraRows) {
  EXPECT_EQ(VisitedRows(0, 20, true, 20),
            (std::vector<int>{0, 8, 16, 4, 12, 2, 6, 10, 14, 18, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19}));
  // Pass 2 has no rows in an image of height 3.
  EXPECT_EQ(VisitedRows(0, 3, true, 3), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(VisitedRows(0, 1, true, 3), (std::vector<int>{0, 0, 0}));
  // Extra rows after pass 4 go on in plain order from the top.
  EXPECT_EQ(VisitedRows(100, 4, true, 8), (std::vector<int>{100, 102, 101, 103, 100, 101, 102, 103}));
}

TEST(RowOrder, PlainRowsFromTopAndAgainFromTopBeyondTheHeight) {
  EXPECT_EQ(VisitedRows(700, 3, false, 7), (std::vector<int>{700, 701, 702, 700, 701, 702, 700}));
  EXPECT_EQ(VisitedRows(5, 0, false, 3), (std::vector<int>{5, 5, 5}));
}

TEST(RowOrder, TopBelowZeroSendsEveryRowBackToTop) {
  // A 378 x 240 logical screen on a 200-row screen: Top -20.
  ScreenDescriptor = {378, 240};
  display::DisplayState.ScreenWidth = 640;
  display::DisplayState.ScreenHeight = 200;
  ImageDescriptor = {0, 0, 378, 240};
  display::ColorMaps[1].Interlaced = true;
  PlaceImage();
  for (int i = 0; i < 10; ++i) {
    EXPECT_GE(RowCursor.Row, 32768) << "row " << i;
    AdvanceRow();
  }
  EXPECT_EQ(RowCursor.Row, uint16_t(-20));
  EXPECT_EQ(RowCursor.Pass, 5);
}

}  // namespace
}  // namespace viewer
