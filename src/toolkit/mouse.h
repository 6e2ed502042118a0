// The toolkit's mouse support: the mouse driver's buttons as key codes beside
// the keyboard's keys (EF00h the left button, EE00h the right one, ED00h both
// together, EC00h the wheel), with the cell they happened on and whether a
// left press was the second of a double click. The mouse cursor shows while
// the read waits.
#pragma once
#include <cstdint>

namespace toolkit {

enum MouseKeys : uint16_t {
  WheelKey = 0xEC00,
  BothButtonsKey = 0xED00,
  RightButtonKey = 0xEE00,
  LeftButtonKey = 0xEF00,
};

struct MouseStateRecord {
  bool Checked = false;  // the driver has been looked for
  bool Installed = false;
  bool HasWheel = false;
  // The last mouse key: its cell (1-based), a double click, the wheel's
  // notches (positive towards the user).
  uint8_t Row = 0, Column = 0;
  bool DoubleClick = false;
  int8_t WheelNotches = 0;
  // The left press that a second one may make a double click of.
  bool FirstClick = false;
  uint32_t FirstClickTicks = 0;
  uint8_t FirstClickRow = 0, FirstClickColumn = 0;
};
extern MouseStateRecord Mouse;

// Two left presses on one cell within this many clock ticks (about half a
// second) are a double click.
constexpr uint32_t DoubleClickTicks = 9;

inline bool IsMouseKey(uint16_t key) { return key >= WheelKey && key <= LeftButtonKey && uint8_t(key) == 0; }

// Waits for a key, a button press or the wheel and gives its key code; what
// the mouse did before the wait began does not count. Without a mouse
// driver, the keyboard read.
uint16_t ReadKeyOrMouse();

// Puts the mouse unit's state back to its initial value.
void ResetMouseState();

}  // namespace toolkit
