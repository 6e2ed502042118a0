// The median cut: colours kept apart while there are boxes enough, clusters
// stood for by their means, boxes split at the pixel median.
#include "viewer/median_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace viewer {
namespace {

Color Rgb(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }

std::vector<Color> Sorted(std::vector<Color> colors) {
  std::sort(colors.begin(), colors.end());
  return colors;
}

TEST(MedianCut, ColoursOfTheirOwnCellsStayApart) {
  const auto cut = std::make_unique<MedianCut>();
  const std::vector<Color> colors = {Rgb(8, 16, 24), Rgb(200, 0, 40), Rgb(0, 255, 0), Rgb(255, 255, 255)};
  for (Color c : colors) cut->Add(c, 7);
  const std::vector<Color> chosen = cut->Choose(256);
  EXPECT_EQ(Sorted(chosen), Sorted(colors));
  for (Color c : colors) EXPECT_EQ(chosen[cut->IndexOf(c)], c);
}

TEST(MedianCut, AClusterIsStoodForByItsMean) {
  const auto cut = std::make_unique<MedianCut>();
  // Two clusters, each of one pixel of each of its colours.
  for (uint32_t d = 0; d < 16; ++d) {
    cut->Add(Rgb(8 + d, 8 + d, 8 + d));
    cut->Add(Rgb(224 + d, 16, 200 - d));
  }
  const std::vector<Color> chosen = cut->Choose(2);
  EXPECT_EQ(Sorted(chosen), Sorted({Rgb(16, 16, 16), Rgb(232, 16, 193)}));  // the means, rounded half up
  EXPECT_EQ(cut->IndexOf(Rgb(8, 8, 8)), cut->IndexOf(Rgb(23, 23, 23)));
  EXPECT_NE(cut->IndexOf(Rgb(8, 8, 8)), cut->IndexOf(Rgb(224, 16, 200)));
}

// Four reds, the brightest of a thousand pixels: the median of the pixels
// (not of the colours) cuts it off alone.
TEST(MedianCut, BoxesSplitAtThePixelMedian) {
  const auto cut = std::make_unique<MedianCut>();
  cut->Add(Rgb(0, 0, 0));
  cut->Add(Rgb(64, 0, 0));
  cut->Add(Rgb(128, 0, 0));
  cut->Add(Rgb(192, 0, 0), 1000);
  EXPECT_EQ(Sorted(cut->Choose(2)), Sorted({Rgb(64, 0, 0), Rgb(192, 0, 0)}));
  cut->Clear();
  cut->Add(Rgb(10, 20, 30), 3);
  EXPECT_EQ(cut->Choose(256), std::vector<Color>{Rgb(10, 20, 30)}) << "cleared";
}

}  // namespace
}  // namespace viewer
