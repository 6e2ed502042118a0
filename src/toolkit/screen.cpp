/*
 * Keeps Screen, a record of mode, size and window, and draws by putting character and attribute
 * bytes straight into text memory. The positioned writers all pass through WriteCells, which stops
 * at the screen's end. Console output goes through WriteText, which handles wrapping and scrolling
 * itself in a text mode and leaves them to the BIOS teletype in a graphics mode. Cell addresses
 * depend on Screen, so ReReadScreenState must run after a mode change made outside SetTextMode.
 */
#include "toolkit/screen.h"

#include <algorithm>
#include <new>
#include <tuple>

#include "platform/bios.h"
#include "platform/bios_data.h"
#include "platform/farmem.h"
#include "platform/sound.h"
#include "platform/timer.h"

namespace toolkit {

// Until ReReadScreenState runs, this holds assumed defaults, not what the BIOS reports.
ScreenStateRecord Screen;

namespace {

namespace bda = platform::bda;

// Codes not listed count as VGA, among them the VGA's own 07h and 08h.
uint8_t AdapterClassFromDisplayCode(uint8_t code) {
  switch (code) {
    case 0x01: return Mono;
    case 0x02: return CgaClass;
    case 0x04:
    case 0x05: return EgaClass;
    case 0x06: return PgaClass;
    case 0x0A:
    case 0x0B:
    case 0x0C: return McgaClass;
    default: return VgaClass;
  }
}

// As a real program tells the classes apart: the display combination code
// (VGA and MCGA), then the EGA information call, then the CRTC base port.
uint8_t ReadAdapterClass() {
  platform::Regs regs;
  regs.ax = 0x1A00;
  platform::Int10(regs);
  // AL comes back as 1Ah where the BIOS knows this call; otherwise BL means nothing and the next
  // test decides.
  if (regs.al() == 0x1A) return AdapterClassFromDisplayCode(regs.bl());
  regs = {};
  regs.ax = 0x1200;
  regs.bx = 0x0010;
  platform::Int10(regs);
  // An EGA BIOS replaces BL with its memory size; an unchanged 10h means that the call is unknown.
  if (regs.bl() != 0x10) return EgaClass;
  uint16_t crtc = uint16_t(platform::ReadFar(bda::Segment, bda::Addr6845) |
                           platform::ReadFar(bda::Segment, bda::Addr6845 + 1) << 8);
  return crtc == 0x03B4 ? Mono : CgaClass;
}

// Two bytes per cell, from the start of text memory: row 2, column 3 on 80 columns is (80 + 2) * 2
// = 164.
uint16_t CellOffset(uint16_t row, uint16_t column) { return uint16_t(((row - 1) * Screen.Columns + (column - 1)) * 2); }

uint32_t CellCount() { return uint32_t(Screen.Columns) * Screen.Rows; }

// True when the 1-based cell lies on the screen; writes stop at its end.
bool OnScreen(uint16_t row, uint16_t column) {
  // The tests against 0 matter because frames of windows at the screen's edge ask for row or
  // column 0.
  return row >= 1 && column >= 1 && column <= Screen.Columns && row <= Screen.Rows;
}

void PutCell(uint16_t offset, uint8_t character, uint8_t attr) {
  platform::WriteFar(TextSegment(), offset, character);
  platform::WriteFar(TextSegment(), uint16_t(offset + 1), attr);
}

// Writes characters from a cell onwards, ending at the last cell of the screen.
template <typename NextCell>
void WriteCells(uint16_t row, uint16_t column, uint32_t count, NextCell next) {
  // A start off the screen drops the whole run, including cells that would have continued on the
  // next row.
  if (!OnScreen(row, column)) return;
  uint32_t first = uint32_t(row - 1) * Screen.Columns + (column - 1);
  // Ten characters from row 25, column 75 on an 80 by 25 screen start at cell 1994 and stop at
  // 2000, so 6 are written. next runs once per written cell, which lets callers count along in it.
  uint32_t last = std::min<uint32_t>(CellCount(), first + count);
  for (uint32_t cell = first; cell < last; ++cell) {
    auto [character, attr] = next();
    PutCell(uint16_t(cell * 2), character, attr);
  }
}

// Copies from the top down, so each row is read before it is overwritten. A window of one row is
// just blanked.
void ScrollWindowUp() {
  uint16_t width = uint16_t(Screen.WindowRight - Screen.WindowLeft + 1);
  std::vector<uint8_t> line(width * 2u);
  for (uint16_t row = Screen.WindowTop; row < Screen.WindowBottom; ++row) {
    platform::CopyFromFar(line.data(), TextSegment(), CellOffset(uint16_t(row + 1), Screen.WindowLeft), width * 2u);
    platform::CopyToFar(TextSegment(), CellOffset(row, Screen.WindowLeft), line.data(), width * 2u);
  }
  WriteRepeated(Screen.WindowBottom, Screen.WindowLeft, Screen.TextAttr, ' ', width);
}

// Console output straight into text memory, inside the current window.
void WriteTextInTextMode(std::string_view text) {
  CursorState cursor = GetCursor();
  // The BIOS position counts from 0, the window from 1. A cursor outside the window starts at its
  // nearest edge.
  int row = std::clamp<int>((cursor.Position >> 8) + 1, Screen.WindowTop, Screen.WindowBottom);
  int column = std::clamp<int>((cursor.Position & 0xFF) + 1, Screen.WindowLeft, Screen.WindowRight);
  // Leaves the column alone; the carriage return resets it, which is why WriteLine sends both.
  auto lineFeed = [&] {
    if (row < Screen.WindowBottom) ++row;
    else ScrollWindowUp();
  };
  for (char c : text) {
    switch (uint8_t(c)) {
      case '\r': column = Screen.WindowLeft; break;
      case '\n': lineFeed(); break;
      // Moves back without erasing and stops at the left edge.
      case 8:
        if (column > Screen.WindowLeft) --column;
        break;
      case 7: Bell(); break;
      default:
        // The wrap waits for the next printing character, so within one call a full bottom line
        // followed by CR and LF scrolls once, not twice.
        if (column > Screen.WindowRight) {
          column = Screen.WindowLeft;
          lineFeed();
        }
        PutCell(CellOffset(uint16_t(row), uint16_t(column)), uint8_t(c), Screen.TextAttr);
        ++column;
    }
  }
  // A full last column leaves the cursor there until the next character wraps.
  GotoRowColumn(uint8_t(row), uint8_t(std::min<int>(column, Screen.WindowRight)));
}

// AH=0Eh writes at the cursor and advances it; BH is page 0 and BL the colour used in graphics
// modes.
void Teletype(uint8_t character) {
  platform::Regs regs;
  regs.ax = uint16_t(0x0E00 | character);
  regs.bx = 0x000F;
  platform::Int10(regs);
}

// The BIOS stores the number of rows less one.
uint8_t GraphicsRows() { return uint8_t(platform::ReadFar(bda::Segment, bda::Rows) + 1); }

// A VESA mode set leaves the BIOS's mode byte as it was; a VESA BIOS names
// the mode in force (4F03h). Its modes from 100h on are graphics modes but
// for the text modes 108h to 10Ch.
bool InVesaGraphicsMode() {
  platform::Regs regs;
  regs.ax = 0x4F03;
  platform::Int10(regs);
  // Drops the two flag bits above the mode number.
  const uint16_t mode = regs.bx & 0x3FFF;
  // AX = 004Fh reports success, so a BIOS without VESA gives false. Mode 103h gives true, the text
  // mode 109h false.
  return regs.ax == 0x004F && mode >= 0x100 && !(mode >= 0x108 && mode <= 0x10C);
}

}  // namespace

// Asks the BIOS each time and not Screen, so it notices mode changes that the record has missed.
// The VESA call is made when the mode byte alone suggests text.
bool InTextMode() {
  uint8_t mode = platform::ReadFar(bda::Segment, bda::CrtMode);
  return (mode <= 3 || mode == 7) && !InVesaGraphicsMode();
}

uint16_t TextSegment() { return (Screen.CurrentMode & 0xFF) == 7 ? 0xB000 : 0xB800; }

void ReReadScreenState() {
  // Comes first, because the class decides whether the BIOS row count can be used.
  Screen.AdapterClass = ReadAdapterClass();
  uint8_t mode = platform::ReadFar(bda::Segment, bda::CrtMode);
  Screen.Columns = platform::ReadFar(bda::Segment, bda::CrtCols);
  // A CGA or MDA BIOS does not keep the row count.
  bool keepsRows = Screen.AdapterClass >= McgaClass;
  Screen.Rows = keepsRows ? uint8_t(platform::ReadFar(bda::Segment, bda::Rows) + 1) : 25;
  // Bit 8 marks more than 25 rows; comparisons with a BIOS mode therefore mask the low byte.
  Screen.CurrentMode = uint16_t(mode | (Screen.Rows > 25 ? 0x100 : 0));
  SetWindow(1, 1, Screen.Columns, Screen.Rows);
}

void SetTextMode(uint16_t mode) {
  platform::Regs regs;
  // The mask keeps AH at 0, the set-mode function; bit 8 of mode would select another one.
  regs.ax = uint16_t(mode & 0xFF);
  platform::Int10(regs);
  ReReadScreenState();
}

// Stores the edges unchecked. Callers must pass them in order and on the screen, since clamping,
// widths and scrolling rely on that.
void SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  Screen.WindowLeft = left;
  Screen.WindowTop = top;
  Screen.WindowRight = right;
  Screen.WindowBottom = bottom;
}

void ClearWindow() {
  if (!InTextMode()) {
    // The teletype scrolls the picture screen up, filling with colour 0: one
    // line feed more than the character rows, for the lines below the last
    // full row (600 lines hold 37 rows of 16 lines and 8 lines more).
    uint8_t rows = GraphicsRows();
    // From the last row each line feed scrolls; higher up, the first ones would merely move the
    // cursor.
    GotoRowColumn(rows, 1);
    for (uint8_t i = 0; i <= rows; ++i) Teletype('\n');
    GotoRowColumn(1, 1);
    return;
  }
  uint16_t width = uint16_t(Screen.WindowRight - Screen.WindowLeft + 1);
  for (uint16_t row = Screen.WindowTop; row <= Screen.WindowBottom; ++row)
    WriteRepeated(row, Screen.WindowLeft, Screen.TextAttr, ' ', width);
  GotoRowColumn(Screen.WindowTop, Screen.WindowLeft);
}

void WriteText(std::string_view text) {
  if (InTextMode()) {
    WriteTextInTextMode(text);
    return;
  }
  // On this path neither the window nor TextAttr has any effect.
  for (char c : text) Teletype(uint8_t(c));
}

void WriteLine(std::string_view text) {
  WriteText(text);
  WriteText("\r\n");
}

// The caller waits until the tone has ended.
void Bell() {
  platform::SoundOn(880);
  platform::Delay(150);
  platform::SoundOff();
}

// Control characters are not acted on here; their codes go into the cells like any others.
void WriteString(uint16_t row, uint16_t column, uint8_t attr, std::string_view text) {
  size_t i = 0;
  WriteCells(row, column, uint32_t(text.size()), [&] { return std::pair{uint8_t(text[i++]), attr}; });
}

// Switches nest: with 1 on and then 2, the second 2 returns to attribute 1 and the second 1 to
// attribute 0. before holds, for each switch, the attribute to go back to.
void WriteSwitched(uint16_t row, uint16_t column, const std::array<uint8_t, 4>& attrs, std::string_view text) {
  std::array<bool, 4> on{};
  std::array<uint8_t, 4> before{};
  uint8_t current = 0;
  uint32_t visible = 0;
  // Collected first, since WriteCells needs the number of cells and the switches take none.
  std::vector<std::pair<uint8_t, uint8_t>> cells;
  for (char c : text) {
    uint8_t ch = uint8_t(c);
    if (ch >= 1 && ch <= 3) {
      if (on[ch]) {
        current = before[ch];
      } else {
        before[ch] = current;
        current = ch;
      }
      on[ch] = !on[ch];
      continue;
    }
    cells.emplace_back(ch, attrs[current]);
    ++visible;
  }
  size_t i = 0;
  WriteCells(row, column, visible, [&] { return cells[i++]; });
}

void WriteRepeated(uint16_t row, uint16_t column, uint8_t attr, uint8_t character, uint16_t count) {
  WriteCells(row, column, count, [&] { return std::pair{character, attr}; });
}

// Parts that fall off the screen are dropped by WriteCells, so a frame around a full-screen window
// draws nothing. The 16-bit casts keep right + 1 and bottom + 1 from wrapping at 255.
void WriteFrame(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attr) {
  constexpr uint8_t TopLeft = 0xC9, TopRight = 0xBB, BottomLeft = 0xC8, BottomRight = 0xBC;
  constexpr uint8_t Horizontal = 0xCD, Vertical = 0xBA;
  const uint16_t width = uint16_t(right - left + 1);
  for (auto [row, leftCorner, rightCorner] :
       {std::tuple{uint16_t(top - 1), TopLeft, TopRight}, std::tuple{uint16_t(bottom + 1), BottomLeft, BottomRight}}) {
    WriteRepeated(row, uint16_t(left - 1), attr, leftCorner, 1);
    WriteRepeated(row, left, attr, Horizontal, width);
    WriteRepeated(row, uint16_t(right + 1), attr, rightCorner, 1);
  }
  for (uint16_t row = top; row <= bottom; ++row) {
    WriteRepeated(row, uint16_t(left - 1), attr, Vertical, 1);
    WriteRepeated(row, uint16_t(right + 1), attr, Vertical, 1);
  }
}

// Off the screen the result is 0, which a cell can also hold.
uint8_t CharacterAt(uint16_t row, uint16_t column) {
  return OnScreen(row, column) ? platform::ReadFar(TextSegment(), CellOffset(row, column)) : 0;
}

uint8_t AttributeAt(uint16_t row, uint16_t column) {
  return OnScreen(row, column) ? platform::ReadFar(TextSegment(), uint16_t(CellOffset(row, column) + 1)) : 0;
}

CursorState GetCursor() {
  platform::Regs regs;
  regs.ax = 0x0300;
  platform::Int10(regs);
  return {regs.dx, regs.cx};
}

// Position and shape take separate BIOS calls. Setting the shape also brings back a cursor that
// was hidden through it.
void SetCursor(const CursorState& cursor) {
  platform::Regs regs;
  regs.ax = 0x0200;
  regs.dx = cursor.Position;
  platform::Int10(regs);
  regs = {};
  regs.ax = 0x0100;
  regs.cx = cursor.Shape;
  platform::Int10(regs);
}

// Row 5, column 10 becomes 0409h. Both must be at least 1; the shape stays as it is.
void GotoRowColumn(uint8_t row, uint8_t column) {
  platform::Regs regs;
  regs.ax = 0x0200;
  regs.dx = uint16_t((row - 1) << 8 | uint8_t(column - 1));
  platform::Int10(regs);
}

// The rectangle is not clipped, so it must lie on the screen. A full 80 by 25 screen takes 4000
// bytes.
std::unique_ptr<ScreenCopy> SaveRectangle(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  std::unique_ptr<ScreenCopy> copy(new (std::nothrow) ScreenCopy);
  if (!copy) return nullptr;
  copy->Left = left;
  copy->Top = top;
  copy->Right = right;
  copy->Bottom = bottom;
  uint32_t width = uint32_t(right - left + 1) * 2;
  // The vector reports lack of memory by throwing, unlike the nothrow new above; both end in null
  // for the caller.
  try {
    copy->Cells.resize(width * uint32_t(bottom - top + 1));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  for (uint8_t row = top; row <= bottom; ++row)
    platform::CopyFromFar(copy->Cells.data() + (row - top) * width, TextSegment(), CellOffset(row, left), width);
  copy->Cursor = GetCursor();
  return copy;
}

// Addresses come from the present Screen, so mode and column count must be those of the time of
// saving. The copy is left intact and can be put back again.
void RestoreRectangle(const ScreenCopy& copy) {
  uint32_t width = uint32_t(copy.Right - copy.Left + 1) * 2;
  for (uint8_t row = copy.Top; row <= copy.Bottom; ++row)
    platform::CopyToFar(TextSegment(), CellOffset(row, copy.Left), copy.Cells.data() + (row - copy.Top) * width, width);
  SetCursor(copy.Cursor);
}

// Resets the record alone; the display, its mode and the cursor do not change.
void ResetScreenState() { Screen = ScreenStateRecord{}; }

}  // namespace toolkit
