#include "toolkit/mouse.h"

#include <algorithm>

#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/multiplex.h"
#include "platform/timer.h"
#include "toolkit/screen.h"

namespace toolkit {

MouseStateRecord Mouse;

namespace {

// The driver's virtual pixels per cell: 8 down, 8 across 80 columns, at
// least 640 across the screen.
constexpr int CellPixels = 8;
constexpr int LeastWidth = 640;
constexpr uint16_t DriverInstalled = 0xFFFF;
constexpr uint16_t WheelSignature = 0x574D;

platform::Regs Int33(uint16_t ax, uint16_t bx = 0) {
  platform::Regs regs;
  regs.ax = ax;
  regs.bx = bx;
  platform::Int33(regs);
  return regs;
}

void CheckMouse() {
  Mouse.Checked = true;
  Mouse.Installed = Int33(0x0000).ax == DriverInstalled;
  Mouse.HasWheel = Mouse.Installed && Int33(0x0011).ax == WheelSignature;
}

uint32_t ClockTicks() {
  platform::Regs regs;
  platform::Int1A(regs);
  return uint32_t(regs.cx) << 16 | regs.dx;
}

void SetCell(uint16_t x, uint16_t y) {
  Mouse.Row = uint8_t(y / CellPixels + 1);
  Mouse.Column = uint8_t(x / std::max(CellPixels, LeastWidth / std::max<int>(Screen.Columns, 1)) + 1);
}

// A second left press on the first one's cell in time; a third press starts
// over.
bool SecondClick(uint16_t presses) {
  const uint32_t now = ClockTicks();
  const bool second =
      presses >= 2 || (Mouse.FirstClick && Mouse.Row == Mouse.FirstClickRow && Mouse.Column == Mouse.FirstClickColumn &&
                       now >= Mouse.FirstClickTicks && now - Mouse.FirstClickTicks <= DoubleClickTicks);
  Mouse.FirstClick = !second;
  Mouse.FirstClickTicks = now;
  Mouse.FirstClickRow = Mouse.Row;
  Mouse.FirstClickColumn = Mouse.Column;
  return second;
}

// Forgets presses and wheel notches counted before the wait.
void ForgetEarlierMouse() {
  Int33(0x0005, 0);
  Int33(0x0005, 1);
  if (Mouse.HasWheel) Int33(0x0003);
}

// The mouse key of a press or of the wheel since the last look, if any.
bool TakeMouseKey(uint16_t& key) {
  const platform::Regs left = Int33(0x0005, 0);
  const platform::Regs right = Int33(0x0005, 1);
  if (left.bx != 0 || right.bx != 0) {
    const platform::Regs& press = left.bx != 0 ? left : right;
    SetCell(press.cx, press.dx);
    Mouse.DoubleClick = false;
    if ((left.bx != 0 && right.bx != 0) || (press.ax & 0x03) == 0x03) {
      key = BothButtonsKey;
    } else if (left.bx != 0) {
      key = LeftButtonKey;
      Mouse.DoubleClick = SecondClick(left.bx);
    } else {
      key = RightButtonKey;
    }
    return true;
  }
  if (!Mouse.HasWheel) return false;
  const platform::Regs state = Int33(0x0003);
  if (state.bh() == 0) return false;
  SetCell(state.cx, state.dx);
  Mouse.WheelNotches = int8_t(state.bh());
  key = WheelKey;
  return true;
}

void Idle() {
  platform::Regs regs;
  regs.ax = 0x1680;
  platform::Int2F(regs);
}

}  // namespace

uint16_t ReadKeyOrMouse() {
  if (!Mouse.Checked) CheckMouse();
  if (!Mouse.Installed) return platform::ReadKey();
  ForgetEarlierMouse();
  Int33(0x0001);
  uint16_t key = 0;
  while (!platform::KeyPressed() && !TakeMouseKey(key)) Idle();
  Int33(0x0002);
  return key != 0 ? key : platform::ReadKey();
}

void ResetMouseState() { Mouse = MouseStateRecord{}; }

}  // namespace toolkit
