// The PC's picture as the terminal's picture protocols send it: its colours
// as a palette (the DAC's, at most 256), one index per pixel, scaled to the
// size it is shown at; and what changed since the picture shown before.
#pragma once
#include <cstdint>
#include <vector>

#include "machine/pc/pc.h"

namespace host {

struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> palette;  // 0xRRGGBB per index
  std::vector<uint8_t> indices;   // row by row
  const uint8_t* Row(int y) const { return &indices[size_t(y) * size_t(width)]; }
};

// Gives frames their palette: a colour keeps its index from one frame to
// the next, so that pictures can be compared by index, until more than 256
// colours have come; then the palette starts again.
class PictureIndexer {
 public:
  // frame at width x height, each pixel the nearest of the frame's. A frame
  // of more than 256 colours (none that the PC shows) gets 3-3-2 bits of RGB.
  void Index(const pc::Frame& frame, int width, int height, IndexedPicture& picture);

 private:
  struct Slot {
    uint32_t rgb = 0;
    uint8_t index = 0;
    bool used = false;
  };
  static constexpr int kBits = 10;
  static constexpr uint32_t kSlots = 1u << kBits;
  bool Find(uint32_t rgb, uint8_t& index);
  bool IndexRow(const uint32_t* pixels, int width, uint8_t* out);
  void Reset();

  std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
  std::vector<uint32_t> palette_;
};

// The rectangle where two pictures differ; empty (width 0) where they are
// the same. Pictures of different sizes, or whose palettes do not agree on
// every index the first has, differ all over.
struct PictureRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const PictureRect&) const = default;
};
PictureRect ChangedRect(const IndexedPicture& before, const IndexedPicture& after);

// Whether rows [top, top + rows) of the two pictures differ (all over, for
// pictures of different sizes or palettes).
bool RowsDiffer(const IndexedPicture& before, const IndexedPicture& after, int top, int rows);

}  // namespace host
