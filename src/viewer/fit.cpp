// The reduction of a picture larger than the screen. Every logical column
// and row belongs to the screen columns and rows whose span of the picture
// holds it; each decoded row adds its pixels' colours, as the screen shows
// them, to the sums of the screen pixels it covers, and the finished sums
// become the nearest screen colours.
#include "viewer/fit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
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

constexpr uint32_t NoRow = UINT32_MAX;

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
  // The rows added since the sums of screen row PendingRow were last
  // brought up to date: per logical column their packed sums and how many
  // rows; the columns they touched.
  std::vector<uint64_t> Pending;
  std::vector<uint32_t> PendingCount;
  uint32_t PendingRow = NoRow;
  uint32_t PendingRows = 0;
  uint32_t PendingFrom = UINT32_MAX, PendingTo = 0;
  uint32_t WidestSpan = 1;
};
FitRecord Fit;

// The span of the picture that screen pixel i of count covers, of a side
// of length size: at least one picture pixel.
Span SpanOf(uint32_t i, uint32_t count, uint32_t size) {
  const uint32_t from = uint32_t(uint64_t(i) * size / count);
  return {from, std::max(from + 1, uint32_t(uint64_t(i + 1) * size / count))};
}

// Adds the pending sums to screen row PendingRow's.
void FlushPending() {
  if (Fit.PendingRow == NoRow) return;
  PixelSum* sums = &Fit.Sums[size_t(Fit.PendingRow) * Fit.Size.Width];
  for (uint32_t i = 0; i < Fit.Size.Width; ++i) {
    const Span& span = Fit.Columns[i];
    const uint32_t from = std::max(span.From, Fit.PendingFrom), to = std::min(span.To, Fit.PendingTo);
    uint64_t packed = 0;
    uint32_t count = 0;
    for (uint32_t x = from; x < to; ++x) {
      packed += Fit.Pending[x];
      count += Fit.PendingCount[x];
    }
    if (count == 0) continue;
    // A sampled pixel drawn again (an image over another) replaces the one before.
    if (!Fit.Averaged) sums[i] = {};
    sums[i].Red += Field(packed, 0);
    sums[i].Green += Field(packed, 1);
    sums[i].Blue += Field(packed, 2);
    sums[i].Count += count;
  }
  std::fill(Fit.Pending.begin() + Fit.PendingFrom, Fit.Pending.begin() + Fit.PendingTo, 0);
  std::fill(Fit.PendingCount.begin() + Fit.PendingFrom, Fit.PendingCount.begin() + Fit.PendingTo, 0);
  Fit.PendingRow = NoRow;
  Fit.PendingRows = 0;
  Fit.PendingFrom = UINT32_MAX;
  Fit.PendingTo = 0;
}

// Adds a decoded row of the logical columns [left, right) to the pending
// sums of screen row j: column by column, so that the loop over the pixels
// carries nothing from one to the next.
void AddRow(uint32_t j, const uint8_t* row, uint32_t left, uint32_t right) {
  if (!Fit.Averaged || Fit.PendingRow != j || (Fit.PendingRows + 1) * Fit.WidestSpan > PackedRun) FlushPending();
  right = std::min<uint32_t>(right, uint32_t(Fit.Pending.size()));
  if (left >= right) return;
  Fit.PendingRow = j;
  ++Fit.PendingRows;
  Fit.PendingFrom = std::min(Fit.PendingFrom, left);
  Fit.PendingTo = std::max(Fit.PendingTo, right);
  const uint64_t* shown = Fit.ShownPacked.data();
  uint64_t* pending = Fit.Pending.data() + left;
  uint32_t* counts = Fit.PendingCount.data() + left;
  for (uint32_t k = 0; k < right - left; ++k) {
    pending[k] += shown[row[k]];
    ++counts[k];
  }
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
// 6-bit colour. The search looks only at the colours that can be nearest to
// some colour of the query's cell (an eighth of each component's range):
// those no farther from the cell than the farthest point of the cell is
// from the colour nearest to it at worst.
class NearestColor {
 public:
  NearestColor() : count_(display::ShownColors(CurrentMode, colors_)), known_(size_t(1) << 18, NotKnown) {}

  uint8_t Of(const PixelSum& sum) {
    if (count_ == 0) return uint8_t(sum.Red / sum.Count);
    const uint64_t reciprocal = Reciprocal(sum.Count);
    const auto level = [&](uint32_t component) { return uint32_t((component * reciprocal) >> 32) >> 2; };
    const uint32_t key = level(sum.Red) << 12 | level(sum.Green) << 6 | level(sum.Blue);
    uint16_t& found = known_[key];
    if (found == NotKnown) found = Search(key);
    return uint8_t(found);
  }

 private:
  static constexpr uint16_t NotKnown = 0xFFFF;
  static constexpr int CellShift = 5;  // 8-bit components, 8 cells each
  static constexpr uint32_t ReciprocalsKept = 4096;

  // 2^32 / n, rounded up: a component sum times it, shifted down by 32, is
  // the average.
  uint64_t Reciprocal(uint32_t n) {
    if (n >= ReciprocalsKept) return ((uint64_t(1) << 32) + n - 1) / n;
    uint64_t& kept = reciprocals_[n];
    if (kept == 0) kept = ((uint64_t(1) << 32) + n - 1) / n;
    return kept;
  }

  static int Squared(int d) { return d * d; }

  uint16_t Search(uint32_t key) {
    const std::array<int, 3> wanted = {int(key >> 12 & 63) << 2, int(key >> 6 & 63) << 2, int(key & 63) << 2};
    const uint32_t cell = uint32_t(wanted[0] >> CellShift) << 6 | uint32_t(wanted[1] >> CellShift) << 3 |
                          uint32_t(wanted[2] >> CellShift);
    std::vector<uint8_t>& candidates = candidates_[cell];
    if (candidates.empty()) candidates = CandidatesOf(cell);
    uint16_t best = candidates[0];
    int bestDistance = INT32_MAX;
    for (uint8_t c : candidates) {
      int distance = 0;
      for (int k = 0; k < 3; ++k) distance += Squared(colors_[c][k] - wanted[k]);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = c;
      }
    }
    return best;
  }

  std::vector<uint8_t> CandidatesOf(uint32_t cell) const {
    std::array<int, 3> low{}, high{};
    for (int k = 0; k < 3; ++k) {
      low[k] = int(cell >> (6 - 3 * k) & 7) << CellShift;
      high[k] = low[k] + (1 << CellShift) - 1;
    }
    std::array<int, 256> nearest{}, farthest{};
    int threshold = INT32_MAX;
    for (uint16_t c = 0; c < count_; ++c) {
      for (int k = 0; k < 3; ++k) {
        const int v = colors_[c][k];
        nearest[c] += Squared(v < low[k] ? low[k] - v : v > high[k] ? v - high[k] : 0);
        farthest[c] += Squared(std::max(v - low[k], high[k] - v));
      }
      threshold = std::min(threshold, farthest[c]);
    }
    std::vector<uint8_t> candidates;
    for (uint16_t c = 0; c < count_; ++c)
      if (nearest[c] <= threshold) candidates.push_back(uint8_t(c));
    return candidates;
  }

  std::array<Rgb, 256> colors_{};
  uint16_t count_;
  std::vector<uint16_t> known_;
  std::array<std::vector<uint8_t>, 512> candidates_{};
  std::array<uint64_t, ReciprocalsKept> reciprocals_{};
};

// The reduction of an animation's copy.
struct CanvasFitRecord {
  FitSize Size{};
  uint16_t Left = 0, Top = 0;             // on the screen
  uint16_t Width = 0, Height = 0;         // of the copy
  SampleProc Sample = nullptr;            // set where the screen pixels are sampled
  std::vector<Span> Columns, Rows;        // per screen column, row: the copy's columns, rows
  std::vector<uint32_t> Averages;         // per screen pixel: its colour, or its sampled screen value
  std::unique_ptr<NearestColor> Nearest;  // for the palette in force, made when first needed
};
CanvasFitRecord CanvasFit;

// The screen pixels along one side whose spans meet [from, to) of the copy.
Span ScreenSpan(const std::vector<Span>& spans, uint32_t from, uint32_t to) {
  const auto first = std::partition_point(spans.begin(), spans.end(), [&](const Span& s) { return s.To <= from; });
  const auto last = std::partition_point(first, spans.end(), [&](const Span& s) { return s.From < to; });
  return {uint32_t(first - spans.begin()), uint32_t(last - spans.begin())};
}

// The screen value of a kept average.
uint8_t CanvasFitValue(uint32_t average) {
  CanvasFitRecord& f = CanvasFit;
  if (f.Sample != nullptr) return uint8_t(average);
  if (!f.Nearest) f.Nearest = std::make_unique<NearestColor>();
  return f.Nearest->Of({average >> 16 & 0xFF, average >> 8 & 0xFF, average & 0xFF, 1});
}

// The average colour of the copy's pixels under screen pixel (i, j), or its
// sampled screen value.
uint32_t CanvasFitAverage(const uint32_t* pixels, uint32_t i, uint32_t j) {
  const CanvasFitRecord& f = CanvasFit;
  const Span& columns = f.Columns[i];
  const Span& rows = f.Rows[j];
  if (f.Sample != nullptr) return f.Sample(int32_t(columns.From), int32_t(rows.From));
  uint64_t red = 0, green = 0, blue = 0;
  for (uint32_t y = rows.From; y < rows.To; ++y) {
    const uint32_t* row = pixels + size_t(y) * f.Width;
    for (uint32_t x = columns.From; x < columns.To; ++x) {
      red += row[x] >> 16 & 0xFF;
      green += row[x] >> 8 & 0xFF;
      blue += row[x] & 0xFF;
    }
  }
  const uint64_t count = uint64_t(columns.To - columns.From) * (rows.To - rows.From);
  return uint32_t(red / count) << 16 | uint32_t(green / count) << 8 | uint32_t(blue / count);
}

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
    Span& span = Fit.Columns[i];
    span = SpanOf(i, Fit.Size.Width, width);
    // A span is some hundred pixels at most for a GIF's sizes; the cut keeps
    // the packed sums of one row from overflowing whatever the sizes.
    span.To = std::min(span.To, span.From + (Fit.Averaged ? PackedRun : 1));
    Fit.WidestSpan = std::max(Fit.WidestSpan, span.To - span.From);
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
  Fit.Pending.assign(width, 0);
  Fit.PendingCount.assign(width, 0);
}

void StepFitRow() {
  const display::ImageWindowRecord& window = display::ImageWindow;
  const ImageDescriptorRecord& image = ImageDescriptor;
  // An image's first row: its colours as the screen shows them now (a
  // local colour table may have changed them).
  if (RowCursor.Row == uint16_t(window.Top)) NoteShownColors();
  const uint16_t imageRow = uint16_t(RowCursor.Row - uint16_t(window.Top));
  const uint32_t r = uint32_t(image.ImageTop) + imageRow;
  if (imageRow < image.ImageHeight && r < Fit.RowsOf.size()) {
    const uint32_t left = image.ImageLeft, right = left + image.ImageWidth;
    for (uint32_t j = Fit.RowsOf[r].From; j < Fit.RowsOf[r].To; ++j) AddRow(j, display::RowBuffer.data(), left, right);
  }
  AdvanceRow();
}

void DrawFit() {
  FlushPending();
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

void StartCanvasFit(uint16_t width, uint16_t height, SampleProc sample) {
  const display::DisplayStateRecord& screen = display::DisplayState;
  CanvasFitRecord& f = CanvasFit;
  f = {};
  f.Width = std::max<uint16_t>(width, 1);
  f.Height = std::max<uint16_t>(height, 1);
  f.Size = FittedSize(f.Width, f.Height, screen.ScreenWidth, screen.ScreenHeight);
  f.Left = uint16_t((screen.ScreenWidth - f.Size.Width) / 2);
  f.Top = uint16_t((screen.ScreenHeight - f.Size.Height) / 2);
  std::array<Rgb, 256> colors;
  if (display::ShownColors(CurrentMode, colors) == 0) f.Sample = sample;
  for (uint32_t i = 0; i < f.Size.Width; ++i) f.Columns.push_back(SpanOf(i, f.Size.Width, f.Width));
  for (uint32_t j = 0; j < f.Size.Height; ++j) f.Rows.push_back(SpanOf(j, f.Size.Height, f.Height));
  f.Averages.assign(size_t(f.Size.Width) * f.Size.Height, 0);
}

bool CanvasFitStarted() { return !CanvasFit.Averages.empty(); }

void DrawCanvasFit(const uint32_t* pixels, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  CanvasFitRecord& f = CanvasFit;
  if (left >= right || top >= bottom) return;
  const Span across = ScreenSpan(f.Columns, uint32_t(left), uint32_t(right));
  const Span down = ScreenSpan(f.Rows, uint32_t(top), uint32_t(bottom));
  if (across.From >= across.To) return;
  display::ImageWindowRecord& window = display::ImageWindow;
  window.Left = uint16_t(f.Left + across.From);
  window.Right = uint16_t(f.Left + across.To);
  for (uint32_t j = down.From; j < down.To; ++j) {
    uint32_t* averages = &f.Averages[size_t(j) * f.Size.Width];
    for (uint32_t i = across.From; i < across.To; ++i) {
      averages[i] = CanvasFitAverage(pixels, i, j);
      display::RowBuffer[i - across.From] = CanvasFitValue(averages[i]);
    }
    display::DisplayState.ActiveRowWriter(uint16_t(f.Top + j));
  }
}

void DrawCanvasFitAgain(uint32_t around) {
  CanvasFitRecord& f = CanvasFit;
  const display::DisplayStateRecord& screen = display::DisplayState;
  f.Nearest.reset();
  const uint8_t aroundValue = f.Sample != nullptr ? 0 : CanvasFitValue(around);
  display::ImageWindowRecord& window = display::ImageWindow;
  window.Left = 0;
  window.Right = screen.ScreenWidth;
  uint8_t* row = display::RowBuffer.data();
  for (uint32_t y = 0; y < screen.ScreenHeight; ++y) {
    std::fill_n(row, screen.ScreenWidth, aroundValue);
    if (y >= f.Top && y < uint32_t(f.Top + f.Size.Height)) {
      const uint32_t* averages = &f.Averages[size_t(y - f.Top) * f.Size.Width];
      for (uint32_t i = 0; i < f.Size.Width; ++i) row[f.Left + i] = CanvasFitValue(averages[i]);
    }
    screen.ActiveRowWriter(uint16_t(y));
  }
}

void ReleaseCanvasFit() { CanvasFit = {}; }

}  // namespace viewer
