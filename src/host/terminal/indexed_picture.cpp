/*
 * Turns a frame of RGB pixels into palette indices at a requested size, and compares two such
 * pictures. Index passes source rows through IndexRow and Find, which share a hash table and a
 * palette kept between calls, then picks columns for the output. As the palette only grows until a
 * reset, known colours keep their indices, so ChangedRect and RowsDiffer can compare index bytes
 * once SameKind holds.
 */
#include "host/terminal/indexed_picture.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace host {

namespace {

void ThreeThreeTwoRow(const uint32_t* pixels, int width, uint8_t* out) {
  for (int x = 0; x < width; ++x) {
    const uint32_t p = pixels[x];
    // Keeps the top bits of each channel: 0xFF8040 gives 0xE0 | 0x10 | 0x01 = 0xF1.
    out[x] = uint8_t((p >> 16 & 0xE0) | (p >> 11 & 0x1C) | (p >> 6 & 0x03));
  }
}

std::vector<uint32_t> ThreeThreeTwoPalette() {
  std::vector<uint32_t> palette(256);
  for (uint32_t i = 0; i < 256; ++i) {
    // Multiplying before dividing lets the highest level reach 255: index 0xF1 gives red 255,
    // green 145, blue 85.
    const uint32_t r = (i >> 5) * 255 / 7, g = (i >> 2 & 7) * 255 / 7, b = (i & 3) * 255 / 3;
    palette[i] = r << 16 | g << 8 | b;
  }
  return palette;
}

// The second picture's palette goes on from the first's.
bool SameKind(const IndexedPicture& a, const IndexedPicture& b) {
  // The size test must precede std::equal, which would otherwise read past the end of b's palette.
  return a.width == b.width && a.height == b.height && a.palette.size() <= b.palette.size() &&
         std::equal(a.palette.begin(), a.palette.end(), b.palette.begin());
}

}  // namespace

void PictureIndexer::Reset() {
  std::fill(slots_.begin(), slots_.end(), Slot{});
  palette_.clear();
}

// The colour's index; false when it would be a 257th.
bool PictureIndexer::Find(uint32_t rgb, uint8_t& index) {
  rgb &= 0xFFFFFF;
  // The product's top bits choose the first slot, and collisions step onward, wrapping at the end.
  // At most 256 of the 1024 slots are used, so the search always meets a free one.
  for (uint32_t slot = (rgb * 2654435761u) >> (32 - kBits);; slot = (slot + 1) & (kSlots - 1)) {
    Slot& s = slots_[slot];
    if (s.used && s.rgb == rgb) {
      index = s.index;
      return true;
    }
    if (s.used) continue;
    // Tested only at a free slot, so colours already known are still found when the palette is
    // full.
    if (palette_.size() == 256) return false;
    s = {rgb, uint8_t(palette_.size()), true};
    index = s.index;
    palette_.push_back(rgb);
    return true;
  }
}

bool PictureIndexer::IndexRow(const uint32_t* pixels, int width, uint8_t* out) {
  uint32_t last = ~0u;
  uint8_t index = 0;
  for (int x = 0; x < width; ++x) {
    if (pixels[x] != last && !Find(pixels[x], index)) return false;
    last = pixels[x];
    out[x] = index;
  }
  return true;
}

void PictureIndexer::Index(const pc::Frame& frame, int width, int height, IndexedPicture& picture) {
  picture.width = width;
  picture.height = height;
  picture.indices.resize(size_t(width) * size_t(height));
  if (width <= 0 || height <= 0 || frame.width <= 0 || frame.height <= 0) return;
  std::vector<int> columns(size_t(width), 0);
  for (int x = 0; x < width; ++x) columns[size_t(x)] = int(int64_t(x) * frame.width / width);
  std::vector<uint8_t> source(size_t(frame.width));
  bool indexed = true, fresh = false;
  int sourceRow = -1;
  for (int y = 0; y < height; ++y) {
    uint8_t* out = &picture.indices[size_t(y) * size_t(width)];
    const int sy = int(int64_t(y) * frame.height / height);
    if (sy == sourceRow) {  // a row shown twice: copied
      std::memcpy(out, out - width, size_t(width));
      continue;
    }
    const uint32_t* pixels = &frame.pixels[size_t(sy) * size_t(frame.width)];
    if (indexed && !IndexRow(pixels, frame.width, source.data())) {
      // The palette is full: once more from a fresh one, and by bits when
      // the frame alone has too many colours.
      Reset();
      indexed = !fresh;
      fresh = true;
      // The loop's ++y restarts at row 0, since rows already written hold indices of the discarded
      // palette. Clearing sourceRow keeps row 0 from being copied from before the buffer.
      y = -1;
      sourceRow = -1;
      continue;
    }
    if (!indexed) ThreeThreeTwoRow(pixels, frame.width, source.data());
    for (int x = 0; x < width; ++x) out[x] = source[size_t(columns[size_t(x)])];
    sourceRow = sy;
  }
  picture.palette = indexed ? palette_ : ThreeThreeTwoPalette();
}

PictureRect ChangedRect(const IndexedPicture& before, const IndexedPicture& after) {
  if (!SameKind(before, after)) return {0, 0, after.width, after.height};
  int top = -1, bottom = -1, left = after.width, right = -1;
  for (int y = 0; y < after.height; ++y) {
    const uint8_t *a = before.Row(y), *b = after.Row(y);
    if (std::memcmp(a, b, size_t(after.width)) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    // The rows are known to differ, so both scans stop inside the row.
    int x0 = 0, x1 = after.width - 1;
    while (a[x0] == b[x0]) ++x0;
    while (a[x1] == b[x1]) --x1;
    left = std::min(left, x0);
    right = std::max(right, x1);
  }
  if (top < 0) return {};
  // Both edges are inclusive: left 3 and right 5 make width 3.
  return {left, top, right - left + 1, bottom - top + 1};
}

bool RowsDiffer(const IndexedPicture& before, const IndexedPicture& after, int top, int rows) {
  if (!SameKind(before, after)) return true;
  const size_t from = size_t(top) * size_t(after.width), length = size_t(rows) * size_t(after.width);
  return std::memcmp(&before.indices[from], &after.indices[from], length) != 0;
}

}  // namespace host
