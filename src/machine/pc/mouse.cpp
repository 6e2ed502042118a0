#include "machine/pc/mouse.h"

#include <algorithm>

#include "machine/pc/pc_state.h"

namespace pc {

namespace {

constexpr uint16_t kDriverInstalled = 0xFFFF;
constexpr uint16_t kTwoButtons = 2;
constexpr uint16_t kWheelSignature = 0x574D;  // "WM"
constexpr int kCellPixels = 8;
constexpr int kLeastWidth = 640;

// The screen as the driver counts it: every mode at least 640 across, so
// that 40-column text has cells 16 wide and 320-pixel graphics modes count
// each pixel twice; 80-column text has cells of 8x8.
struct VirtualScreen {
  int width, height;
  bool text;
  int cellWidth;  // text modes
};

VirtualScreen Virtual(const Pc::State& s) {
  const ModeInfo& mode = s.adapter->Mode();
  if (mode.layout != Layout::Text) return {std::max<int>(mode.width, kLeastWidth), mode.height, false, 1};
  const int cellWidth = std::max(kCellPixels, kLeastWidth / std::max<int>(mode.width, 1));
  return {mode.width * cellWidth, mode.height * kCellPixels, true, cellWidth};
}

// The text memory address of the cell at a virtual position, on the active page.
uint32_t CellAddress(const Pc::State& s, const VirtualScreen& screen, int x, int y) {
  const uint32_t segment = s.Bda8(bda::CrtMode) == 0x07 ? 0xB000 : 0xB800;
  const uint16_t offset =
      uint16_t(s.Bda16(bda::CrtStart) + ((y / kCellPixels) * s.Bda16(bda::CrtCols) + x / screen.cellWidth) * 2);
  return segment * 16 + offset;
}

// Puts back the cell under the cursor, unless a mode set has cleared the
// screen since it was drawn.
void Erase(Pc::State& s) {
  MouseDriver& m = s.mouse;
  if (!m.drawn) return;
  m.drawn = false;
  if (m.drawnInMode != s.modeChanges) return;
  s.Write(m.drawnAt, m.savedCharacter);
  s.Write(m.drawnAt + 1, m.savedAttribute);
}

void Draw(Pc::State& s) {
  MouseDriver& m = s.mouse;
  const VirtualScreen screen = Virtual(s);
  if (m.hides > 0 || !m.placed || !screen.text || m.x >= screen.width || m.y >= screen.height) return;
  const uint32_t at = CellAddress(s, screen, m.x, m.y);
  m.savedCharacter = s.Read(at);
  m.savedAttribute = s.Read(at + 1);
  const uint16_t cell = uint16_t(((m.savedCharacter | m.savedAttribute << 8) & m.screenMask) ^ m.cursorMask);
  s.Write(at, uint8_t(cell));
  s.Write(at + 1, uint8_t(cell >> 8));
  m.drawn = true;
  m.drawnAt = at;
  m.drawnInMode = s.modeChanges;
}

struct Point {
  int x, y;
};

// A position kept inside the ranges and the screen and, in text modes, on a
// cell's corner.
Point Clipped(const Pc::State& s, int x, int y) {
  const MouseDriver& m = s.mouse;
  const VirtualScreen screen = Virtual(s);
  x = std::min(std::clamp(x, int(m.minX), int(m.maxX)), screen.width - 1);
  y = std::min(std::clamp(y, int(m.minY), int(m.maxY)), screen.height - 1);
  if (screen.text) {
    x -= x % screen.cellWidth;
    y -= y % kCellPixels;
  }
  return {x, y};
}

// Places the pointer; the cursor follows.
void MoveTo(Pc::State& s, int x, int y) {
  MouseDriver& m = s.mouse;
  const Point p = Clipped(s, x, y);
  if (m.placed && m.x == p.x && m.y == p.y) return;
  Erase(s);
  m.x = uint16_t(p.x);
  m.y = uint16_t(p.y);
  m.placed = true;
  Draw(s);
}

void Reset(Pc::State& s) {
  Erase(s);
  MouseDriver& m = s.mouse;
  const VirtualScreen screen = Virtual(s);
  const uint8_t down = m.down;
  const bool placed = m.placed;
  m = MouseDriver{};
  m.down = down;
  m.maxX = uint16_t(screen.width - 1);
  m.maxY = uint16_t(screen.height - 1);
  const Point centre = Clipped(s, screen.width / 2, screen.height / 2);
  m.x = uint16_t(centre.x);
  m.y = uint16_t(centre.y);
  m.placed = placed;
}

void SetRange(Pc::State& s, uint16_t& low, uint16_t& high, const platform::Regs& r) {
  MouseDriver& m = s.mouse;
  low = std::min(r.cx, r.dx);
  high = std::max(r.cx, r.dx);
  const Point p = Clipped(s, m.x, m.y);
  if (m.placed) {
    MoveTo(s, p.x, p.y);
  } else {
    m.x = uint16_t(p.x);
    m.y = uint16_t(p.y);
  }
}

// Presses or releases of button BX since the last call.
void TakeEvents(std::array<MouseDriver::Event, MouseDriver::Buttons>& events, uint8_t down, platform::Regs& r) {
  r.ax = down;
  if (r.bx >= MouseDriver::Buttons) {
    r.bx = r.cx = r.dx = 0;
    return;
  }
  MouseDriver::Event& event = events[r.bx];
  r.bx = event.count;
  r.cx = event.x;
  r.dx = event.y;
  event.count = 0;
}

// The wheel's notches since the last read, as a signed byte.
uint8_t TakeWheel(MouseDriver& m) {
  const int notches = std::clamp(m.wheel, -128, 127);
  m.wheel = 0;
  return uint8_t(notches);
}

}  // namespace

void MouseService(Pc::State& s, platform::Regs& r) {
  MouseDriver& m = s.mouse;
  switch (r.ax) {
    case 0x0000:
      Reset(s);
      r.ax = kDriverInstalled;
      r.bx = kTwoButtons;
      break;
    case 0x0001:
      if (m.hides > 0 && --m.hides == 0) Draw(s);
      break;
    case 0x0002:
      if (m.hides++ == 0) Erase(s);
      break;
    case 0x0003:
      r.bx = m.down;
      if (m.wheelAsked) r.set_bh(TakeWheel(m));
      r.cx = m.x;
      r.dx = m.y;
      break;
    case 0x0004: MoveTo(s, r.cx, r.dx); break;
    case 0x0005: TakeEvents(m.presses, m.down, r); break;
    case 0x0006: TakeEvents(m.releases, m.down, r); break;
    case 0x0007: SetRange(s, m.minX, m.maxX, r); break;
    case 0x0008: SetRange(s, m.minY, m.maxY, r); break;
    case 0x000A:
      if (r.bx != 0) break;  // the hardware cursor is not offered
      Erase(s);
      m.screenMask = r.cx;
      m.cursorMask = r.dx;
      Draw(s);
      break;
    case 0x0011:
      m.wheelAsked = true;
      r.ax = kWheelSignature;
      r.bx = 0;
      r.cx = 1;
      break;
    default: break;
  }
}

void ReportMouseMove(Pc::State& s, int x, int width, int y, int height) {
  if (width <= 0 || height <= 0) return;
  const VirtualScreen screen = Virtual(s);
  MoveTo(s, int(int64_t(std::clamp(x, 0, width - 1)) * screen.width / width),
         int(int64_t(std::clamp(y, 0, height - 1)) * screen.height / height));
}

void ReportMouseButton(Pc::State& s, int button, bool down) {
  MouseDriver& m = s.mouse;
  if (button < 0 || button >= MouseDriver::Buttons) return;
  const uint8_t bit = uint8_t(1 << button);
  if (bool(m.down & bit) == down) return;
  m.down ^= bit;
  MouseDriver::Event& event = (down ? m.presses : m.releases)[size_t(button)];
  if (event.count < 0xFFFF) ++event.count;
  event.x = m.x;
  event.y = m.y;
}

// Counted only for a program that has asked for the wheel.
void ReportMouseWheel(Pc::State& s, int notches) {
  if (s.mouse.wheelAsked) s.mouse.wheel = std::clamp(s.mouse.wheel + notches, -128, 127);
}

}  // namespace pc
