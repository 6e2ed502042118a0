/*
 * Turns a PC text screen into the escape sequences and UTF-8 text that bring a terminal up to
 * date. Paint compares the screen with the cells remembered from its previous call, and for a
 * changed cell turns the attribute into a Style, writes its colours through AppendRgbColour at the
 * painter's depth, then the character. What it remembers must match what the terminal holds, so
 * its output has to be sent whole and in order, and Forget called once anything else has drawn
 * there. RowLeftOut picks a row for WithoutRow to remove; its -1 leaves the screen unchanged.
 */
#include "host/terminal/text_painter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "machine/pc/cp437.h"

namespace host {

namespace {

// The 16 text colours as the adapter shows them by default.
constexpr std::array<uint32_t, 16> kTextColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The terminal's own colour numbers put red first where the PC puts blue.
constexpr std::array<uint8_t, 8> kAnsiOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// The nearest entry of the 256-colour cube (16..231) or grey ramp (232..255).
uint8_t Nearest256(uint32_t rgb) {
  static constexpr std::array<int, 6> kLevels = {0, 95, 135, 175, 215, 255};
  const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
  // The index of the cube level nearest to one channel; a tie keeps the darker level.
  const auto level = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(kLevels[size_t(i)] - v) < std::abs(kLevels[size_t(best)] - v)) best = i;
    return best;
  };
  const int lr = level(r), lg = level(g), lb = level(b);
  const auto distance = [&](int cr, int cg, int cb) {
    return (cr - r) * (cr - r) + (cg - g) * (cg - g) + (cb - b) * (cb - b);
  };
  const int cube = distance(kLevels[size_t(lr)], kLevels[size_t(lg)], kLevels[size_t(lb)]);
  // The ramp runs from 8 to 238 in steps of 10; adding 5 rounds the mean to the nearest step, and
  // the clamp covers means beyond either end.
  const int grey = std::min(23, std::max(0, ((r + g + b) / 3 - 8 + 5) / 10));
  const int greyValue = 8 + grey * 10;
  // Grey wins only when strictly nearer. AAAAAA (170 each) has cube level 175 at distance 75 and
  // grey 168 at distance 12, so it gives 232 + 16 = 248; black matches the cube exactly and gives
  // 16.
  if (distance(greyValue, greyValue, greyValue) < cube) return uint8_t(232 + grey);
  return uint8_t(16 + 36 * lr + 6 * lg + lb);
}

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// Row and column are 0-based here, while the terminal counts from 1.
void AppendMove(std::string& out, int row, int column) {
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, column + 1);
  out += 'H';
}

// The nearest of the 16 text colours.
uint8_t Nearest16(uint32_t rgb) {
  const auto distance = [rgb](uint32_t c) {
    int sum = 0;
    for (const int shift : {16, 8, 0}) {
      const int d = int(rgb >> shift & 0xFF) - int(c >> shift & 0xFF);
      sum += d * d;
    }
    return sum;
  };
  uint8_t best = 0;
  // The strict comparison keeps the lowest number on a tie; a colour taken from the table itself
  // comes back as its own number, at distance 0.
  for (uint8_t i = 1; i < 16; ++i)
    if (distance(kTextColours[i]) < distance(kTextColours[best])) best = i;
  return best;
}

// A text colour as a parameter of a colour sequence.
void AppendColour(std::string& out, ColourDepth depth, bool foreground, uint8_t colour) {
  AppendRgbColour(out, depth, foreground, kTextColours[colour]);
}

}  // namespace

void AppendRgbColour(std::string& out, ColourDepth depth, bool foreground, uint32_t rgb) {
  switch (depth) {
    case ColourDepth::TrueColour:
      out += foreground ? ";38;2;" : ";48;2;";
      AppendNumber(out, int(rgb >> 16 & 0xFF));
      out += ';';
      AppendNumber(out, int(rgb >> 8 & 0xFF));
      out += ';';
      AppendNumber(out, int(rgb & 0xFF));
      break;
    case ColourDepth::Palette256:
      out += foreground ? ";38;5;" : ";48;5;";
      AppendNumber(out, Nearest256(rgb));
      break;
    case ColourDepth::Sixteen: {
      const uint8_t colour = Nearest16(rgb);
      out += ';';
      // Bright colours lie 60 above the plain ones: foreground 12 (FF5555) is 30 + 60 + 1 = 91,
      // background 1 (0000AA) is 40 + 4 = 44.
      AppendNumber(out, (foreground ? 30 : 40) + (colour >= 8 ? 60 : 0) + kAnsiOrder[colour & 7]);
      break;
    }
  }
}

std::string ClearToBlack(ColourDepth depth) {
  std::string out = "\x1b[0";
  // The background has to be set before the erase, which fills the cells with it.
  AppendColour(out, depth, false, 0);
  return out + "m\x1b[2J";
}

// Colour adapters: foreground in bits 0-3, background in bits 4-6 and blink
// in bit 7 (or bits 4-7 with blink off). The monochrome adapter: reverse,
// invisible, underline and bright.
TextPainter::Style TextPainter::StyleOf(uint8_t attribute, bool blinkEnabled, bool monochrome) const {
  const bool blink = blinkEnabled && (attribute & 0x80);
  if (!monochrome) {
    // Attribute 9Fh is white on blue and blinking with blink on, white on bright blue (9) with it
    // off.
    return {uint8_t(attribute & 0x0F), uint8_t((attribute >> 4) & (blinkEnabled ? 0x07 : 0x0F)), blink, false};
  }
  const uint8_t bright = (attribute & 0x08) ? 15 : 7;
  // The mask drops the bright and blink bits, so 08h is as invisible as 00h, and 09h is underlined
  // like 01h but bright. Anything not listed shows as light on black.
  switch (attribute & 0x77) {
    case 0x00: return {0, 0, blink, false};
    case 0x70: return {0, uint8_t(!blinkEnabled && (attribute & 0x80) ? 15 : 7), blink, false};
    default: return {bright, 0, blink, (attribute & 0x77) == 0x01};
  }
}

void TextPainter::AppendStyle(std::string& out, const Style& style) const {
  // The leading 0 resets the pen, so blink or underline from the previous style cannot carry over.
  out += "\x1b[0";
  if (style.blink) out += ";5";
  if (style.underline) out += ";4";
  AppendColour(out, depth_, true, style.fg);
  AppendColour(out, depth_, false, style.bg);
  out += 'm';
}

ScreenOrigin CentredOrigin(int screenColumns, int screenRows, int columns, int rows) {
  return {std::max(0, (columns - screenColumns) / 2), std::max(0, (rows - screenRows) / 2)};
}

namespace {

// Blank characters on one background: nothing to read in the row.
bool BlankRow(const pc::TextScreen& screen, int row) {
  const pc::TextCell* cells = &screen.cells[size_t(row) * size_t(screen.columns)];
  // Only the background bits 4-6 are compared, with those of the row's first cell; foreground and
  // bit 7 do not matter.
  return std::all_of(cells, cells + screen.columns, [&](const pc::TextCell& c) {
    return (c.character == ' ' || c.character == 0 || c.character == 0xFF) &&
           (c.attribute & 0x70) == (cells[0].attribute & 0x70);
  });
}

}  // namespace

int RowLeftOut(const pc::TextScreen& screen, int rows) {
  if (screen.rows != rows + 1 || screen.rows < 2) return -1;
  const int bottom = screen.rows - 1;
  if (BlankRow(screen, bottom)) return bottom;
  for (int row = 0; row < bottom; ++row)
    if (BlankRow(screen, row)) return row;
  return 0;
}

pc::TextScreen WithoutRow(const pc::TextScreen& screen, int row) {
  if (row < 0 || row >= screen.rows) return screen;
  pc::TextScreen shown = screen;
  const auto width = ptrdiff_t(screen.columns);
  shown.cells.erase(shown.cells.begin() + row * width, shown.cells.begin() + (row + 1) * width);
  shown.rows = screen.rows - 1;
  // Both tests read the original cursor row. A cursor below the removed row moves up with its
  // text.
  if (screen.cursorRow == row) shown.cursorVisible = false;
  if (screen.cursorRow > row) --shown.cursorRow;
  return shown;
}

std::string TextPainter::Paint(const pc::TextScreen& screen, int columns, int rows, bool monochrome) {
  std::string out;
  const auto [left, top] = CentredOrigin(screen.columns, screen.rows, columns, rows);
  // A change of size, origin or mode makes the remembered cells useless; after Forget the empty
  // list differs in size from the screen's cells.
  const bool fresh = shown_.size() != screen.cells.size() || shownColumns_ != screen.columns ||
                     shownRows_ != screen.rows || shownLeft_ != left || shownTop_ != top ||
                     shownMonochrome_ != monochrome || shownBlink_ != screen.blinkEnabled;
  if (fresh) {
    out += ClearToBlack(depth_);
    shown_.assign(screen.cells.size(), pc::TextCell{0, 0});
  }
  // Empty until a cell is written, so the first one written always sets its style, whatever pen
  // the terminal had.
  std::optional<Style> current;
  int atRow = -1, atColumn = -1;  // where the terminal's cursor is, -1 unknown
  const int visibleColumns = std::min(screen.columns, columns - left);
  const int visibleRows = std::min(screen.rows, rows - top);
  for (int row = 0; row < visibleRows; ++row) {
    for (int column = 0; column < visibleColumns; ++column) {
      const size_t i = size_t(row) * size_t(screen.columns) + size_t(column);
      const pc::TextCell cell = screen.cells[i];
      if (!fresh && shown_[i].character == cell.character && shown_[i].attribute == cell.attribute) continue;
      shown_[i] = cell;
      // Writing a character advances the cursor, so a run of changed neighbours needs a single
      // move.
      if (atRow != top + row || atColumn != left + column) AppendMove(out, top + row, left + column);
      const Style style = StyleOf(cell.attribute, screen.blinkEnabled, monochrome);
      if (current != style) AppendStyle(out, style);
      current = style;
      pc::AppendCp437AsUtf8(out, cell.character);
      atRow = top + row;
      // After the terminal's last column the cursor's place is not certain.
      atColumn = left + column + 1 < columns ? left + column + 1 : -1;
    }
  }
  shownColumns_ = screen.columns;
  shownRows_ = screen.rows;
  shownLeft_ = left;
  shownTop_ = top;
  shownMonochrome_ = monochrome;
  shownBlink_ = screen.blinkEnabled;
  // Leaves the pen at its defaults between calls.
  if (current) out += "\x1b[0m";
  // A cursor in the part cut off by a small terminal is hidden.
  const bool cursorInside = screen.cursorRow < visibleRows && screen.cursorColumn < visibleColumns;
  const Cursor cursor{screen.cursorVisible && cursorInside, top + screen.cursorRow, left + screen.cursorColumn};
  // Written cells have displaced the terminal's cursor, so even an unchanged cursor must be placed
  // again; only with no output at all can it be left alone.
  if (out.empty() && cursor == shownCursor_) return out;
  shownCursor_ = cursor;
  // The cursor stays hidden while cells are written, so that it does not run across the screen.
  out.insert(0, "\x1b[?25l");
  if (cursor.visible) {
    AppendMove(out, cursor.row, cursor.column);
    out += "\x1b[?25h";
  }
  return out;
}

}  // namespace host
