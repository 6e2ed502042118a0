// The toolkit's screen unit: its idea of the text screen, kept in step with
// the BIOS, and console output at the cursor.
#pragma once
#include <cstdint>
#include <string_view>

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
void ClearWindow();

// Console output at the cursor, wrapping and scrolling; through the BIOS
// teletype while a graphics mode is on.
void WriteText(std::string_view text);
void WriteLine(std::string_view text);

}  // namespace toolkit
