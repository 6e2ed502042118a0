// The mouse driver of the emulated PC (INT 33h): the pointer's position in
// virtual pixels, the buttons with their press and release counts, the wheel,
// and the text cursor, which it draws into text memory itself as a DOS
// driver does: the cell under it saved and replaced by the masked cell, put
// back when the cursor moves or hides. The host screens report the pointer
// through Pc::MouseMoved, MouseButton and MouseWheel.
#pragma once
#include <array>
#include <cstdint>

#include "machine/pc/pc.h"
#include "platform/bios.h"

namespace pc {

struct MouseDriver {
  // Buttons in the driver's numbering: 0 left, 1 right, 2 middle.
  static constexpr int Buttons = 3;

  struct Event {
    uint16_t count = 0;
    uint16_t x = 0, y = 0;  // where the last one happened
  };

  int16_t hides = 1;  // the cursor shows at 0
  uint16_t x = 0, y = 0;
  uint16_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  uint8_t down = 0;  // bit per button
  std::array<Event, Buttons> presses{}, releases{};
  int wheel = 0;  // notches since the last read, positive towards the user
  bool wheelAsked = false;
  uint16_t screenMask = 0x77FF, cursorMask = 0x7700;
  // No cursor is drawn before a host or the program has placed the pointer.
  bool placed = false;

  // The cell the cursor is drawn on, and what it held.
  bool drawn = false;
  uint32_t drawnAt = 0;
  uint64_t drawnInMode = 0;
  uint8_t savedCharacter = 0, savedAttribute = 0;
};

void MouseService(Pc::State& s, platform::Regs& r);

// What the host screens report: a position as x of width across and y of
// height down the shown screen, a button going down or up, wheel notches.
void ReportMouseMove(Pc::State& s, int x, int width, int y, int height);
void ReportMouseButton(Pc::State& s, int button, bool down);
void ReportMouseWheel(Pc::State& s, int notches);

}  // namespace pc
