// The slots of the animation's palette and the colours of its frames.
#include "viewer/frame_colors.h"

#include <algorithm>
#include <new>

#include "display/display.h"
#include "viewer/gif_stream.h"
#include "viewer/view.h"

namespace viewer {

namespace {

FrameColorsRecord& C = AnimationColors;

Color ColorOf(const std::array<uint8_t, 3>& rgb) { return Color(rgb[0]) << 16 | Color(rgb[1]) << 8 | rgb[2]; }

// The colour of a table's entry; black past the table's end.
Color EntryColor(const display::ColorMap& map, uint16_t entry) {
  return map.HasTable && entry <= map.MaxIndex ? ColorOf(map.Rgb[entry]) : 0;
}

// A 6-bit DAC value as the 8-bit component it shows.
uint32_t DacComponent(uint8_t value) { return uint32_t(value << 2 | value >> 4); }

// The next slot that no pixel shows, from where the last search ended.
int16_t FreeSlot() {
  for (uint16_t tried = 0; tried < PaletteSlots; ++tried) {
    const uint8_t slot = C.NextFree++;
    if (C.SlotPixels[slot] == 0) return slot;
  }
  return -1;
}

uint32_t Distance(Color a, Color b) {
  uint32_t sum = 0;
  for (int c = 0; c < 3; ++c) {
    const int32_t d = int32_t(MedianCut::Component(a, c)) - int32_t(MedianCut::Component(b, c));
    sum += uint32_t(d * d);
  }
  return sum;
}

// The slot among the first count whose colour is nearest to color.
uint8_t NearestSlot(Color color, uint16_t count) {
  uint16_t best = 0;
  for (uint16_t slot = 1; slot < count; ++slot) {
    if (Distance(C.SlotColors[slot], color) < Distance(C.SlotColors[best], color)) best = slot;
  }
  return uint8_t(best);
}

void FillIndex() {
  C.Index.Clear();
  for (uint16_t slot = 0; slot < PaletteSlots; ++slot) {
    const uint32_t place = C.Index.PlaceOf(C.SlotColors[slot]);
    if (!C.Index.Holds(place, C.SlotColors[slot], C.SlotColors))
      C.Index.Enter(place, C.SlotColors[slot], uint8_t(slot));
  }
}

void GiveSlot(uint8_t slot, Color color) {
  C.SlotColors[slot] = color;
  C.NewSlots[slot] = true;
  C.SlotsChanged = true;
}

// Each colour of the pixels its own slot, in the order met; false when
// there are more than the slots.
bool ChooseExactSlots(const Color* pixels, size_t count, uint32_t surroundPixels, uint8_t* shown) {
  C.Index.Clear();
  uint16_t taken = 0;
  const auto slotOf = [&](Color color) -> int16_t {
    const uint32_t place = C.Index.PlaceOf(color);
    if (C.Index.Holds(place, color, C.SlotColors)) return C.Index.Slot(place);
    if (taken == PaletteSlots) return -1;
    GiveSlot(uint8_t(taken), color);
    C.Index.Enter(place, color, uint8_t(taken));
    return int16_t(taken++);
  };
  C.SlotPixels.fill(0);
  Color last = 0;
  int16_t lastSlot = -1;
  for (size_t i = 0; i < count; ++i) {
    if (pixels[i] != last || lastSlot < 0) {
      last = pixels[i];
      lastSlot = slotOf(last);
      if (lastSlot < 0) return false;
    }
    shown[i] = uint8_t(lastSlot);
    ++C.SlotPixels[size_t(lastSlot)];
  }
  // The screen around the logical screen keeps its colour while a slot is
  // left for it, else it takes the nearest of the logical screen's.
  if (surroundPixels > 0) {
    const int16_t slot = slotOf(C.Surround);
    C.SurroundSlot = slot >= 0 ? uint8_t(slot) : NearestSlot(C.Surround, taken);
    C.SlotPixels[C.SurroundSlot] += int32_t(surroundPixels);
  }
  return true;
}

void ChooseCutSlots(const Color* pixels, size_t count, uint32_t surroundPixels, uint8_t* shown) {
  if (!C.Cut) C.Cut.reset(new (std::nothrow) MedianCut);
  if (!C.Cut) AbortView(true);
  MedianCut& cut = *C.Cut;
  cut.Clear();
  if (surroundPixels > 0) cut.Add(C.Surround, surroundPixels);
  for (size_t i = 0, run = 1; i < count; i += run) {
    for (run = 1; i + run < count && pixels[i + run] == pixels[i];) ++run;
    cut.Add(pixels[i], uint32_t(run));
  }
  const std::vector<Color> colors = cut.Choose(PaletteSlots);
  C.SlotPixels.fill(0);
  for (size_t slot = 0; slot < colors.size(); ++slot) GiveSlot(uint8_t(slot), colors[slot]);
  for (size_t i = 0; i < count; ++i) {
    shown[i] = cut.IndexOf(pixels[i]);
    ++C.SlotPixels[shown[i]];
  }
  C.SurroundSlot = cut.IndexOf(C.Surround);
  C.SlotPixels[C.SurroundSlot] += int32_t(surroundPixels);
  FillIndex();
}

// The decoder hands the frames' pixel values over as they are: their colours
// come from the frame's table, their screen values from the slots.
void HandOverValuesUntranslated() {
  for (int i = 0; i < 256; ++i) display::PaletteMap[i] = uint8_t(i);
}

}  // namespace

FrameColorsRecord AnimationColors{};

void SlotIndex::Clear() {
  keys_.fill(Empty);
  entered_ = 0;
}

uint32_t SlotIndex::PlaceOf(Color color) const {
  uint32_t place = (color * 2654435761u) >> 22;
  while (keys_[place] != Empty && keys_[place] != color) place = (place + 1) % Places;
  return place;
}

bool SlotIndex::Enter(uint32_t place, Color color, uint8_t slot) {
  if (keys_[place] == Empty) ++entered_;
  keys_[place] = color;
  slots_[place] = slot;
  return entered_ < Places * 3 / 4;
}

void StartFrameColors() {
  // The 16-colour reduction of the global table left its map for a still.
  HandOverValuesUntranslated();
  const display::ColorMap& global = display::ColorMaps[0];
  C.Background = EntryColor(global, global.Background);
  C.Surround = EntryColor(global, 0);
  C.SlotColors.fill(0);
  C.SlotPixels.fill(0);
  C.NextFree = 0;
  C.Approximate = false;
  C.Index.Clear();
}

void SetFrameColors(const FrameControl& control) {
  const display::ColorMap& local = display::ColorMaps[1];
  const display::ColorMap& global = display::ColorMaps[0];
  const display::ColorMap& map = local.HasTable ? local : global;
  for (uint16_t value = 0; value < 256; ++value) {
    // Without any table the pixel values are the video BIOS's default colours.
    const std::array<uint8_t, 3>& dac = display::DefaultDacPalette[value];
    C.ValueColors[value] = map.HasTable ? EntryColor(map, value)
                                        : DacComponent(dac[0]) << 16 | DacComponent(dac[1]) << 8 | DacComponent(dac[2]);
  }
  C.TransparentValue = control.HasTransparency ? control.TransparentIndex : NoTransparency;
  C.ValueParts = {};
  C.ReplacedParts = {};
}

void StartLoopSlots(size_t count, uint32_t surroundPixels, uint8_t* shown) {
  C.SlotPixels.fill(0);
  C.Index.Clear();
  C.Approximate = false;
  const int16_t background = SlotFor(C.Background);
  C.SlotPixels[size_t(background)] += int32_t(count);
  std::fill_n(shown, count, uint8_t(background));
  if (surroundPixels > 0) {
    C.SurroundSlot = uint8_t(SlotFor(C.Surround));
    C.SlotPixels[C.SurroundSlot] += int32_t(surroundPixels);
  }
}

void CountFrameRow(const uint8_t* values, const uint8_t* shown, int32_t width, int32_t sign) {
  const uint16_t transparent = C.TransparentValue;
  for (int32_t x = 0; x < width; ++x) {
    if (values[x] == transparent) continue;
    C.ValueParts[size_t(x & 3)][values[x]] += sign;
    C.ReplacedParts[size_t(x & 3)][shown[x]] += sign;
  }
}

int16_t SlotFor(Color color) {
  const uint32_t place = C.Index.PlaceOf(color);
  if (C.Index.Holds(place, color, C.SlotColors)) {
    const uint8_t slot = C.Index.Slot(place);
    // A slot that nothing showed was left out of a reduced palette.
    if (C.SlotPixels[slot] == 0) GiveSlot(slot, color);
    return slot;
  }
  const int16_t slot = FreeSlot();
  if (slot < 0) return slot;
  GiveSlot(uint8_t(slot), color);
  if (!C.Index.Enter(place, color, uint8_t(slot))) FillIndex();
  return slot;
}

bool TakeFrameSlots() {
  for (uint16_t i = 0; i < 256; ++i) {
    C.ValuePixels[i] = C.ValueParts[0][i] + C.ValueParts[1][i] + C.ValueParts[2][i] + C.ValueParts[3][i];
    C.SlotPixels[i] -= C.ReplacedParts[0][i] + C.ReplacedParts[1][i] + C.ReplacedParts[2][i] + C.ReplacedParts[3][i];
  }
  for (uint16_t value = 0; value < 256; ++value) {
    if (C.ValuePixels[value] == 0) continue;
    const int16_t slot = SlotFor(C.ValueColors[value]);
    if (slot < 0) return false;
    C.ValueSlots[value] = uint8_t(slot);
    C.SlotPixels[size_t(slot)] += C.ValuePixels[value];
  }
  return true;
}

void ChooseSlots(const Color* pixels, size_t count, uint32_t surroundPixels, uint8_t* shown) {
  C.Approximate = !ChooseExactSlots(pixels, count, surroundPixels, shown);
  if (C.Approximate) ChooseCutSlots(pixels, count, surroundPixels, shown);
}

bool LoadSlotPalette() {
  if (!C.SlotsChanged) return false;
  C.SlotsChanged = false;
  display::ColorMap map;
  map.HasTable = true;
  std::array<uint8_t, PaletteSlots> entryOfSlot{};
  const bool fullPalette = display::DisplayState.ColorCount >= 256;
  uint16_t entries = 0;
  for (uint16_t slot = 0; slot < PaletteSlots; ++slot) {
    // On a screen of fewer colours only the colours shown count in the reduction.
    if (!fullPalette && C.SlotPixels[slot] == 0) continue;
    const Color color = C.SlotColors[slot];
    map.Rgb[entries] = {uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)};
    entryOfSlot[slot] = uint8_t(entries++);
  }
  map.MaxIndex = uint16_t(std::max<uint16_t>(entries, 1) - 1);
  const std::array<uint8_t, 17> registers = display::EgaPalette;
  display::BuildPalette(map);
  display::LoadPalette(CurrentMode);
  bool redraw = display::EgaPalette != registers && !fullPalette;
  for (uint16_t slot = 0; slot < PaletteSlots; ++slot) {
    const uint8_t value = display::PaletteMap[entryOfSlot[slot]];
    if (C.SlotPixels[slot] > 0 && !C.NewSlots[slot] && value != C.ScreenValues[slot]) redraw = true;
    C.ScreenValues[slot] = value;
  }
  C.NewSlots.fill(false);
  HandOverValuesUntranslated();
  return redraw;
}

}  // namespace viewer
