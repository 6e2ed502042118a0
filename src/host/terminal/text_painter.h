// The PC's text screen as terminal cells: code page 437 through Unicode, the
// 16 text colours (true colour, 256 or 16 colours), blink, the cursor. Only
// cells that changed since the last picture are written again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine/pc/pc.h"

namespace host {

enum class ColourDepth { Sixteen, Palette256, TrueColour };

// A colour as a parameter of a colour sequence (';' first): direct, the
// nearest of the 256-colour cube and grey ramp, or the nearest of the 16.
void AppendRgbColour(std::string& out, ColourDepth depth, bool foreground, uint32_t rgb);

// Blanks the terminal in the black of the PC's border (where the terminal
// fills erased cells with the current background, as most do).
std::string ClearToBlack(ColourDepth depth);

// Where a PC screen of screenColumns x screenRows begins in a terminal of
// columns x rows (0-based column and row): centred, or at the top left of a
// terminal too small for it.
struct ScreenOrigin {
  int left, top;
};
ScreenOrigin CentredOrigin(int screenColumns, int screenRows, int columns, int rows);

// A text screen one row taller than the terminal loses the row that costs
// least: the bottom row while it is blank (the status row between
// messages), else the first blank row from the top, else the top row. -1
// where the screen fits in rows (or would lose more than one).
int RowLeftOut(const pc::TextScreen& screen, int rows);
// The screen without that row; the cursor on it is hidden.
pc::TextScreen WithoutRow(const pc::TextScreen& screen, int row);

class TextPainter {
 public:
  explicit TextPainter(ColourDepth depth) : depth_(depth) {}

  // The output that brings the terminal from what it showed to screen. The
  // PC screen is centred in a terminal of columns x rows; whatever lies
  // outside it is blank. After Forget, everything is drawn afresh.
  std::string Paint(const pc::TextScreen& screen, int columns, int rows, bool monochrome);
  void Forget() {
    shown_.clear();
    shownCursor_ = Cursor{};
  }

 private:
  struct Style {
    uint8_t fg, bg;
    bool blink, underline;
    bool operator==(const Style&) const = default;
  };
  Style StyleOf(uint8_t attribute, bool blinkEnabled, bool monochrome) const;
  void AppendStyle(std::string& out, const Style& style) const;

  struct Cursor {
    bool visible = false;
    int row = -1, column = -1;
    bool operator==(const Cursor&) const = default;
  };

  ColourDepth depth_;
  Cursor shownCursor_;
  std::vector<pc::TextCell> shown_;
  int shownColumns_ = 0, shownRows_ = 0, shownLeft_ = 0, shownTop_ = 0;
  bool shownMonochrome_ = false, shownBlink_ = false;
};

}  // namespace host
