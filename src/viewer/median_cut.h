// The median cut: the best few colours for a picture of many. The colour
// cube is cut into cells of 5 bits per component; boxes of cells are split,
// the most weighty first, at the pixel median of their longest side, until
// there are as many boxes as colours wanted; each box stands for its pixels
// by their mean.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace viewer {

// A colour as 0x00RRGGBB.
using Color = uint32_t;

constexpr uint32_t MedianCutCells = 1u << 15;

class MedianCut {
 public:
  // Forgets the pixels counted.
  void Clear() {
    counts_.fill(0);
    sums_.fill({});
  }
  // Counts count pixels of a colour.
  void Add(Color color, uint32_t count = 1) {
    const uint32_t cell = CellOf(color);
    counts_[cell] += count;
    for (int c = 0; c < 3; ++c) sums_[cell][c] += uint64_t(Component(color, c)) * count;
  }
  // Chooses at most wanted colours (1 to 256) for the pixels counted; returns them.
  std::vector<Color> Choose(uint16_t wanted);
  // The index, among the colours chosen, of the one that stands for a colour counted.
  uint8_t IndexOf(Color color) const { return boxOfCell_[CellOf(color)]; }

  static uint32_t CellOf(Color color) { return (color >> 9 & 0x7C00) | (color >> 6 & 0x03E0) | (color >> 3 & 0x001F); }
  static uint32_t Component(Color color, int c) { return color >> (16 - 8 * c) & 0xFF; }

 private:
  struct Box {
    uint32_t begin, end;  // in cells_
    uint64_t pixels;
    std::array<uint8_t, 3> low, high;  // the cells' component levels, 0 to 31
  };
  Box Bounded(uint32_t begin, uint32_t end) const;
  // Splits box in two at the pixel median of its longest side; false when it is one cell.
  bool Split(Box& box, Box& other);

  std::array<uint32_t, MedianCutCells> counts_{};
  std::array<std::array<uint64_t, 3>, MedianCutCells> sums_{};
  std::array<uint8_t, MedianCutCells> boxOfCell_{};
  std::vector<uint16_t> cells_;  // the cells counted, grouped by box
};

}  // namespace viewer
