// The toolkit's screen unit: its idea of the text screen, kept in step with
// the BIOS, direct writes into text memory, screen copies, the cursor, and
// console output at the cursor.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace toolkit {

enum AdapterClasses : uint8_t { Mono = 0, CgaClass = 1, McgaClass = 2, EgaClass = 3, VgaClass = 4, PgaClass = 5 };

struct ScreenStateRecord {
  uint16_t CurrentMode = 3;  // low byte the BIOS mode; bit 8 the 43/50-line font
  uint8_t Columns = 80;
  uint8_t Rows = 25;
  uint8_t AdapterClass = VgaClass;
  uint8_t TextAttr = 0x07;
  // The current window, 1-based and inclusive, in screen coordinates.
  uint8_t WindowLeft = 1, WindowTop = 1, WindowRight = 80, WindowBottom = 25;
};
extern ScreenStateRecord Screen;

// Reads mode, columns, rows and adapter class from the BIOS; the window
// becomes the whole screen.
void ReReadScreenState();
// INT 10h AH=00h with the mode number, then ReReadScreenState.
void SetTextMode(uint16_t mode);
// Fills the current window with blanks in TextAttr; cursor to its top-left.
// While a graphics mode is on, the whole picture screen is scrolled blank
// through the BIOS teletype instead.
void ClearWindow();
// Makes a rectangle of the screen (1-based, inclusive) the current window.
void SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);

// Console output at the cursor, wrapping and scrolling inside the current
// window; CR, LF, BS and BEL act as on a console. Through the BIOS teletype
// while a graphics mode is on.
void WriteText(std::string_view text);
void WriteLine(std::string_view text);
// The console bell that a BEL character sounds.
void Bell();

// The segment of the text screen: B000h in the monochrome mode 07h, else B800h.
uint16_t TextSegment();
// True while the BIOS mode is one of the text modes.
bool InTextMode();

// Writes text at a 1-based row and column in one attribute, straight into
// text memory; text that runs past the right edge goes on in the next row,
// and nothing is written beyond the last cell of the screen.
void WriteString(uint16_t row, uint16_t column, uint8_t attr, std::string_view text);
// The attribute-switch writer: characters 1 to 3 select attribute 1 to 3 of
// attrs on their first occurrence and return to the attribute in force before
// it on the next; they take no column. Writing starts in attrs[0].
void WriteSwitched(uint16_t row, uint16_t column, const std::array<uint8_t, 4>& attrs, std::string_view text);
// Writes count copies of one character in one attribute.
void WriteRepeated(uint16_t row, uint16_t column, uint8_t attr, uint8_t character, uint16_t count);
// A double-line frame one cell outside a rectangle (1-based, inclusive).
void WriteFrame(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attr);
// The character and attribute of one cell.
uint8_t CharacterAt(uint16_t row, uint16_t column);
uint8_t AttributeAt(uint16_t row, uint16_t column);

// Cursor position (high byte row, low byte column, 0-based) and shape (high
// byte start line, low byte end line), as INT 10h AH=03h reports them.
struct CursorState {
  uint16_t Position = 0;
  uint16_t Shape = 0;
};
CursorState GetCursor();
void SetCursor(const CursorState& cursor);
// Moves the cursor to a 1-based row and column.
void GotoRowColumn(uint8_t row, uint8_t column);

// A copy of a screen rectangle (1-based, inclusive) with the cursor.
struct ScreenCopy {
  uint8_t Left = 1, Top = 1, Right = 1, Bottom = 1;
  CursorState Cursor;
  std::vector<uint8_t> Cells;  // character and attribute byte per cell, row by row
};
// Null when there is no memory for the copy.
std::unique_ptr<ScreenCopy> SaveRectangle(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
// Puts the cells back and the cursor where it was.
void RestoreRectangle(const ScreenCopy& copy);

// Puts the screen unit's state back to its initial value.
void ResetScreenState();

}  // namespace toolkit
