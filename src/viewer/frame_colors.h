// The colours of an animation. The copy of the logical screen holds true
// colours; the screen shows each through one of 256 slots, the palette in
// force. A frame's colours take the slots that hold them already or, in
// their place, slots that nothing on the screen shows any more, so that the
// palette is the composed frame's own while it holds at most 256 colours;
// with more, the slots are the composed frame's 256 chosen by the median
// cut. On a screen of fewer colours the slots in use go through the same
// reduction as a still picture's table.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "viewer/frame_scan.h"
#include "viewer/median_cut.h"

namespace viewer {

constexpr uint16_t PaletteSlots = 256;
// FrameColorsRecord::TransparentValue when no pixel value is transparent.
constexpr uint16_t NoTransparency = 256;

// Where the colour held by a slot is found: open addressing over 1024 places
// of colour and slot; a place whose slot holds another colour by now is
// taken again for its colour.
class SlotIndex {
 public:
  static constexpr uint32_t Places = 1024;
  void Clear();
  // The place of color: the one holding it, else a free one.
  uint32_t PlaceOf(Color color) const;
  bool Holds(uint32_t place, Color color, const std::array<Color, PaletteSlots>& slotColors) const {
    return keys_[place] == color && slotColors[slots_[place]] == color;
  }
  uint8_t Slot(uint32_t place) const { return slots_[place]; }
  // Enters color at its place (from PlaceOf); false when the index is to be
  // cleared and filled again first.
  bool Enter(uint32_t place, Color color, uint8_t slot);

 private:
  static constexpr Color Empty = 0xFFFFFFFF;
  std::array<Color, Places> keys_{};
  std::array<uint8_t, Places> slots_{};
  uint32_t entered_ = 0;
};

struct FrameColorsRecord {
  // The background colour (the screen descriptor's entry of the global
  // table; black without one), and the colour of the screen around the
  // logical screen (the global table's first entry, black without one).
  Color Background = 0;
  Color Surround = 0;
  // The frame being drawn: the colour of each pixel value, the value drawn
  // as transparent, the pixels of each value it puts on the logical screen
  // and the slot each value takes.
  std::array<Color, 256> ValueColors{};
  uint16_t TransparentValue = NoTransparency;
  std::array<int32_t, 256> ValuePixels{};
  std::array<uint8_t, 256> ValueSlots{};
  // The frame's rows as they are decoded: the pixels of each value and of
  // each slot they replace, counted in four interleaved parts (so that a
  // run of one value does not wait on one counter), added up when the frame
  // is shown.
  std::array<std::array<int32_t, 256>, 4> ValueParts{};
  std::array<std::array<int32_t, PaletteSlots>, 4> ReplacedParts{};
  // The slots: the colour each holds, the screen pixels showing it (those
  // around the logical screen included), the value written to the screen
  // for it, whether it took a new colour since the palette was loaded.
  std::array<Color, PaletteSlots> SlotColors{};
  std::array<int32_t, PaletteSlots> SlotPixels{};
  std::array<uint8_t, PaletteSlots> ScreenValues{};
  std::array<bool, PaletteSlots> NewSlots{};
  bool SlotsChanged = false;
  uint8_t SurroundSlot = 0;
  uint8_t NextFree = 0;  // where the search for a free slot goes on
  // The slots hold the median cut's colours: the screen shows the composed
  // frame approximately.
  bool Approximate = false;
  SlotIndex Index;
  std::unique_ptr<MedianCut> Cut;  // made when first needed
};
extern FrameColorsRecord AnimationColors;

// At the start of the animation, after the screen descriptor.
void StartFrameColors();
// A loop starts: count pixels of the logical screen in the background
// colour and surroundPixels around it; the slot of each into shown.
void StartLoopSlots(size_t count, uint32_t surroundPixels, uint8_t* shown);
// The colours of the frame just described (its table, else the global one).
void SetFrameColors(const FrameControl& control);

// Counts the pixels of a frame row (values) that replace what the copy
// shows (shown, the slots), sign 1; sign -1 takes them back.
void CountFrameRow(const uint8_t* values, const uint8_t* shown, int32_t width, int32_t sign);
// The slot for color, taken if it holds none; -1 when no slot is free.
int16_t SlotFor(Color color);
// Slots for the values of the frame counted; false when they do not all find one.
bool TakeFrameSlots();
// Chooses every slot anew for the pixels of the copy (count of them) and the
// surroundPixels around it: each colour its own while there are at most 256,
// else the median cut's; writes each pixel's slot into shown.
void ChooseSlots(const Color* pixels, size_t count, uint32_t surroundPixels, uint8_t* shown);
// Loads the palette of the slots, when they changed, into the display;
// true when the screen is to be drawn again whole, because what it shows
// of colours kept changed too.
bool LoadSlotPalette();

}  // namespace viewer
