// The reduction of a picture larger than the screen. Every logical column
// and row belongs to the screen columns and rows whose span of the picture
// holds it; each decoded row adds its pixels' colours, as the screen shows
// them, to the sums of the screen pixels it covers, and the finished sums
// become the nearest screen colours.
#include "viewer/fit.h"

#include <algorithm>
#include <array>
#include <vector>

#include "display/display.h"
#include "display/picture.h"
#include "viewer/gif_stream.h"
#include "viewer/placement.h"
#include "viewer/viewport.h"

namespace viewer {

namespace {

using Rgb = std::array<uint8_t, 3>;

// A colour as three 21-bit fields, so that one addition sums a pixel; a
// field holds the sum of PackedRun pixels at least.
constexpr int FieldBits = 21;
constexpr uint32_t PackedRun = 8192;
constexpr uint64_t Packed(const Rgb& c) {
  return uint64_t(c[0]) | uint64_t(c[1]) << FieldBits | uint64_t(c[2]) << (2 * FieldBits);
}
constexpr uint32_t Field(uint64_t packed, int k) {
  return uint32_t(packed >> (k * FieldBits)) & ((1u << FieldBits) - 1);
}

// One screen pixel of the reduction: the sums of its picture pixels'
// components and how many were added.
struct PixelSum {
  uint32_t Red = 0, Green = 0, Blue = 0, Count = 0;
};

// A span of the picture: the screen pixels' [From, To) along one axis.
struct Span {
  uint32_t From = 0, To = 0;
};

struct FitRecord {
  FitSize Size{};
  uint16_t Left = 0, Top = 0;  // on the screen
  bool Averaged = true;        // else each screen pixel is its span's first picture pixel
  std::vector<Span> Columns;   // per screen column: the logical columns it covers
  std::vector<Span> RowsOf;    // per logical row: the screen rows it belongs to
  std::vector<PixelSum> Sums;  // screen row by screen row
  std::array<uint64_t, 256> ShownPacked{};
  std::vector<PixelSum> RowSums;  // one logical row's sums per screen column
};
FitRecord Fit;

// The span of the picture that screen pixel i of count covers, of a side
// of length size: at least one picture pixel.
Span SpanOf(uint32_t i, uint32_t count, uint32_t size) {
  const uint32_t from = uint32_t(uint64_t(i) * size / count);
  return {from, std::max(from + 1, uint32_t(uint64_t(i + 1) * size / count))};
}

// The sum of pixels [from, to) of a decoded row.
PixelSum SumOf(const uint8_t* row, uint32_t from, uint32_t to) {
  PixelSum sum;
  while (from < to) {
    const uint32_t end = std::min(to, from + PackedRun);
    uint64_t packed = 0;
    for (uint32_t x = from; x < end; ++x) packed += Fit.ShownPacked[row[x]];
    sum.Red += Field(packed, 0);
    sum.Green += Field(packed, 1);
    sum.Blue += Field(packed, 2);
    sum.Count += end - from;
    from = end;
  }
  return sum;
}

// The colours of the screen's colour numbers as they stand (a local colour
// table may have changed them); the numbers themselves where the screen's
// colours are the mode's own.
void NoteShownColors() {
  std::array<Rgb, 256> colors{};
  const uint16_t count = display::ShownColors(CurrentMode, colors);
  for (uint16_t c = 0; c < 256; ++c) Fit.ShownPacked[c] = Packed(count == 0 ? Rgb{uint8_t(c), 0, 0} : colors[c]);
}

// The screen colour of an average: the nearest colour shown, asked once per
// 6-bit colour.
class NearestColor {
 public:
  NearestColor() : count_(display::ShownColors(CurrentMode, colors_)), known_(size_t(1) << 18, 0xFFFF) {}
  uint8_t Of(const PixelSum& sum) {
    if (count_ == 0) return uint8_t(sum.Red / sum.Count);
    const uint32_t key =
        (sum.Red / sum.Count >> 2) << 12 | (sum.Green / sum.Count >> 2) << 6 | sum.Blue / sum.Count >> 2;
    uint16_t& found = known_[key];
    if (found == 0xFFFF) found = Search(key);
    return uint8_t(found);
  }

 private:
  uint16_t Search(uint32_t key) const {
    const int wanted[3] = {int(key >> 12 & 63) << 2, int(key >> 6 & 63) << 2, int(key & 63) << 2};
    uint16_t best = 0;
    int bestDistance = 1 << 30;
    for (uint16_t c = 0; c < count_; ++c) {
      int distance = 0;
      for (int k = 0; k < 3; ++k) distance += (colors_[c][k] - wanted[k]) * (colors_[c][k] - wanted[k]);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = c;
      }
    }
    return best;
  }

  std::array<Rgb, 256> colors_{};
  uint16_t count_;
  std::vector<uint16_t> known_;
};

}  // namespace

FitSize FittedSize(uint16_t width, uint16_t height, uint16_t screenWidth, uint16_t screenHeight) {
  const auto rounded = [](uint64_t num, uint64_t den) { return uint32_t((num + den / 2) / den); };
  const uint32_t w = std::max<uint32_t>(width, 1), h = std::max<uint32_t>(height, 1);
  uint32_t fitWidth = screenWidth, fitHeight = screenHeight;
  // A picture wider than 4:3 takes the screen's width, else its height.
  if (uint64_t(w) * 3 >= uint64_t(h) * 4) {
    fitHeight = rounded(uint64_t(4) * h * screenHeight, uint64_t(3) * w);
  } else {
    fitWidth = rounded(uint64_t(3) * w * screenWidth, uint64_t(4) * h);
  }
  return {uint16_t(std::clamp<uint32_t>(fitWidth, 1, screenWidth)),
          uint16_t(std::clamp<uint32_t>(fitHeight, 1, screenHeight))};
}

void StartFit() {
  const display::DisplayStateRecord& screen = display::DisplayState;
  const uint32_t width = uint32_t(std::max(Viewport.PlaneWidth, 1));
  const uint32_t height = uint32_t(std::max(Viewport.PlaneHeight, 1));
  Fit = {};
  Fit.Size = FittedSize(uint16_t(width), uint16_t(height), screen.ScreenWidth, screen.ScreenHeight);
  Fit.Left = uint16_t((screen.ScreenWidth - Fit.Size.Width) / 2);
  Fit.Top = uint16_t((screen.ScreenHeight - Fit.Size.Height) / 2);
  std::array<Rgb, 256> colors;
  Fit.Averaged = display::ShownColors(CurrentMode, colors) != 0;
  Fit.Columns.resize(Fit.Size.Width);
  for (uint32_t i = 0; i < Fit.Size.Width; ++i) {
    Fit.Columns[i] = SpanOf(i, Fit.Size.Width, width);
    if (!Fit.Averaged) Fit.Columns[i].To = Fit.Columns[i].From + 1;
  }
  Fit.RowsOf.assign(height, Span{});
  for (uint32_t j = 0; j < Fit.Size.Height; ++j) {
    Span rows = SpanOf(j, Fit.Size.Height, height);
    if (!Fit.Averaged) rows.To = rows.From + 1;
    for (uint32_t r = rows.From; r < rows.To; ++r) {
      if (Fit.RowsOf[r].To == 0) Fit.RowsOf[r].From = j;
      Fit.RowsOf[r].To = j + 1;
    }
  }
  Fit.Sums.assign(size_t(Fit.Size.Width) * Fit.Size.Height, PixelSum{});
  Fit.RowSums.resize(Fit.Size.Width);
}

void StepFitRow() {
  const display::ImageWindowRecord& window = display::ImageWindow;
  const ImageDescriptorRecord& image = ImageDescriptor;
  const uint16_t imageRow = uint16_t(RowCursor.Row - uint16_t(window.Top));
  const uint32_t r = uint32_t(image.ImageTop) + imageRow;
  if (imageRow < image.ImageHeight && r < Fit.RowsOf.size() && Fit.RowsOf[r].To != 0) {
    NoteShownColors();
    // The logical columns of the row, and the screen columns they reach.
    const uint32_t left = image.ImageLeft, right = left + image.ImageWidth;
    const uint8_t* row = display::RowBuffer.data();
    for (uint32_t i = 0; i < Fit.Size.Width; ++i) {
      const Span& span = Fit.Columns[i];
      const uint32_t from = std::max(span.From, left), to = std::min(span.To, right);
      Fit.RowSums[i] = from < to ? SumOf(row, from - left, to - left) : PixelSum{};
    }
    for (uint32_t j = Fit.RowsOf[r].From; j < Fit.RowsOf[r].To; ++j) {
      PixelSum* sums = &Fit.Sums[size_t(j) * Fit.Size.Width];
      for (uint32_t i = 0; i < Fit.Size.Width; ++i) {
        const PixelSum& add = Fit.RowSums[i];
        if (add.Count == 0) continue;
        // A sampled pixel drawn again (an image over another) replaces the one before.
        if (!Fit.Averaged) sums[i] = {};
        sums[i].Red += add.Red;
        sums[i].Green += add.Green;
        sums[i].Blue += add.Blue;
        sums[i].Count += add.Count;
      }
    }
  }
  AdvanceRow();
}

void DrawFit() {
  NearestColor nearest;
  display::ImageWindowRecord& window = display::ImageWindow;
  window.Left = Fit.Left;
  window.Right = uint16_t(Fit.Left + Fit.Size.Width);
  for (uint32_t j = 0; j < Fit.Size.Height; ++j) {
    const PixelSum* sums = &Fit.Sums[size_t(j) * Fit.Size.Width];
    for (uint32_t i = 0; i < Fit.Size.Width; ++i) display::RowBuffer[i] = sums[i].Count == 0 ? 0 : nearest.Of(sums[i]);
    display::DisplayState.ActiveRowWriter(uint16_t(Fit.Top + j));
  }
}

void ReleaseFit() { Fit = {}; }

}  // namespace viewer
