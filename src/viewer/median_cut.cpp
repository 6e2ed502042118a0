// The median cut over the cells of 5 bits per component: each split sorts
// nothing, it counts the box's pixels per level of its longest side and
// partitions its cells at the level that holds the median.
#include "viewer/median_cut.h"

#include <algorithm>

namespace viewer {

namespace {

constexpr int Levels = 32;

int LevelOf(uint32_t cell, int c) { return int(cell >> (10 - 5 * c) & 0x1F); }

}  // namespace

MedianCut::Box MedianCut::Bounded(uint32_t begin, uint32_t end) const {
  Box box{begin, end, 0, {31, 31, 31}, {0, 0, 0}};
  for (uint32_t i = begin; i < end; ++i) {
    const uint32_t cell = cells_[i];
    box.pixels += counts_[cell];
    for (int c = 0; c < 3; ++c) {
      const uint8_t level = uint8_t(LevelOf(cell, c));
      box.low[c] = std::min(box.low[c], level);
      box.high[c] = std::max(box.high[c], level);
    }
  }
  return box;
}

bool MedianCut::Split(Box& box, Box& other) {
  int side = 0;
  for (int c = 1; c < 3; ++c) {
    if (box.high[c] - box.low[c] > box.high[side] - box.low[side]) side = c;
  }
  if (box.high[side] == box.low[side]) return false;
  std::array<uint64_t, Levels> perLevel{};
  for (uint32_t i = box.begin; i < box.end; ++i) perLevel[size_t(LevelOf(cells_[i], side))] += counts_[cells_[i]];
  // The lower part takes the levels up to the one where half the pixels are
  // reached, and never the highest level, so that both parts hold cells.
  int cut = box.low[side];
  uint64_t below = perLevel[size_t(cut)];
  while (cut + 1 < box.high[side] && 2 * below < box.pixels) {
    ++cut;
    below += perLevel[size_t(cut)];
  }
  const auto middle = std::partition(cells_.begin() + box.begin, cells_.begin() + box.end,
                                     [&](uint16_t cell) { return LevelOf(cell, side) <= cut; });
  const uint32_t split = uint32_t(middle - cells_.begin());
  other = Bounded(split, box.end);
  box = Bounded(box.begin, split);
  return true;
}

std::vector<Color> MedianCut::Choose(uint16_t wanted) {
  cells_.clear();
  for (uint32_t cell = 0; cell < MedianCutCells; ++cell) {
    if (counts_[cell] != 0) cells_.push_back(uint16_t(cell));
  }
  std::vector<Box> boxes;
  if (!cells_.empty()) boxes.push_back(Bounded(0, uint32_t(cells_.size())));
  // The box whose pixels times its longest side weigh most is split next.
  const auto weight = [](const Box& b) {
    uint32_t side = 0;
    for (int c = 0; c < 3; ++c) side = std::max<uint32_t>(side, uint32_t(b.high[c] - b.low[c]));
    return b.pixels * side;
  };
  while (boxes.size() < wanted) {
    const auto heaviest =
        std::max_element(boxes.begin(), boxes.end(), [&](const Box& a, const Box& b) { return weight(a) < weight(b); });
    if (weight(*heaviest) == 0) break;
    Box other{};
    Split(*heaviest, other);
    boxes.push_back(other);
  }
  std::vector<Color> colors;
  colors.reserve(boxes.size());
  for (const Box& box : boxes) {
    std::array<uint64_t, 3> sum{};
    for (uint32_t i = box.begin; i < box.end; ++i) {
      boxOfCell_[cells_[i]] = uint8_t(colors.size());
      for (int c = 0; c < 3; ++c) sum[c] += sums_[cells_[i]][c];
    }
    Color color = 0;
    for (int c = 0; c < 3; ++c) color = color << 8 | Color((sum[c] + box.pixels / 2) / box.pixels);
    colors.push_back(color);
  }
  return colors;
}

}  // namespace viewer
