// The text screen as the terminal shows it: the painter's output run through
// a terminal emulator and read back cell by cell.
#include <gtest/gtest.h>

#include <array>

#include "host/terminal/text_painter.h"
#include "platform/codepage.h"
#include "terminal_vterm.h"

namespace {

using host::ColourDepth;
using host::TextPainter;
using host::test::EmulatedTerminal;

using host::test::kTextColours;

// An 80x25 screen of blanks in light grey on black.
pc::TextScreen BlankScreen() {
  pc::TextScreen s;
  s.columns = 80;
  s.rows = 25;
  s.cells.assign(80 * 25, {' ', 0x07});
  return s;
}

// A screen holding every character and every attribute.
pc::TextScreen EveryCellScreen() {
  // The character repeats after 256 cells because 7 is odd, so the first 256 cells hold each code
  // once. The attribute adds i / 80 to shift the pairing: cell 0 has character 0 with attribute 0,
  // and cell 256 has character 0 again but attribute 3. Without that term a character would meet
  // the same attribute at each repeat.
  pc::TextScreen s = BlankScreen();
  for (size_t i = 0; i < s.cells.size(); ++i) s.cells[i] = {uint8_t(i * 7), uint8_t(i * 13 + i / 80)};
  s.cursorRow = 22;
  s.cursorColumn = 5;
  s.cursorVisible = true;
  return s;
}

// Compares the terminal with s, whose top left cell is expected at terminal row top and column
// left. The assertions leave this function at the first wrong cell, so one fault does not print
// 2000 failures, but the calling test goes on.
void ExpectShown(const EmulatedTerminal& term, const pc::TextScreen& s, int left, int top) {
  for (int row = 0; row < s.rows; ++row) {
    for (int column = 0; column < s.columns; ++column) {
      const pc::TextCell c = s.cells[size_t(row * s.columns + column)];
      const VTermScreenCell cell = term.Cell(top + row, left + column);
      // With blinking on, bit 7 of the attribute is the blink flag and three bits are left for the
      // background; with it off, all four choose the background. Attribute 0x9E is thus blinking
      // on colour 1, or steady on colour 9.
      const uint8_t bg = (c.attribute >> 4) & (s.blinkEnabled ? 7 : 15);
      // The emulator reports an empty cell as character 0, which counts here as a space, so the
      // painter may erase a blank instead of writing it.
      ASSERT_EQ(cell.chars[0] ? cell.chars[0] : U' ', uint32_t(platform::Cp437Unicode[c.character]))
          << "row " << row << " column " << column;
      ASSERT_EQ(term.Rgb(cell.fg), kTextColours[c.attribute & 15]) << "row " << row << " column " << column;
      ASSERT_EQ(term.Rgb(cell.bg), kTextColours[bg]) << "row " << row << " column " << column;
      ASSERT_EQ(bool(cell.attrs.blink), s.blinkEnabled && (c.attribute & 0x80)) << "row " << row;
    }
  }
}

TEST(TerminalScreen, EveryCharacterAndAttributeReadsBackInTrueColour) {
  for (const bool blink : {true, false}) {
    // Both meanings of attribute bit 7 are tried, with a new painter and terminal for each so that
    // nothing carries over from the first pass.
    pc::TextScreen s = EveryCellScreen();
    s.blinkEnabled = blink;
    EmulatedTerminal term(80, 25);
    TextPainter painter(ColourDepth::TrueColour);
    term.Write(painter.Paint(s, 80, 25, false));
    ExpectShown(term, s, 0, 0);
    EXPECT_TRUE(term.CursorVisible());
    EXPECT_EQ(term.Cursor().row, 22);
    EXPECT_EQ(term.Cursor().col, 5);
  }
}

TEST(TerminalScreen, OnlyChangedCellsAreWrittenAgain) {
  pc::TextScreen s = EveryCellScreen();
  EmulatedTerminal term(80, 25);
  TextPainter painter(ColourDepth::TrueColour);
  const std::string first = painter.Paint(s, 80, 25, false);
  term.Write(first);
  // The painter remembers what it painted last, so an unchanged screen gives no bytes at all, not
  // even a cursor move.
  EXPECT_EQ(painter.Paint(s, 80, 25, false), "");
  // The changes are the first cell, the last one (index 1999) and one in the middle: index 1000 is
  // row 12, column 40.
  s.cells[0] = {'A', 0x1F};
  s.cells[80 * 24 + 79] = {0xDB, 0x4E};
  s.cells[1000] = {'z', 0x07};
  const std::string second = painter.Paint(s, 80, 25, false);
  // Painting all 2000 cells again would need at least a byte for each, so a result under 200 bytes
  // shows that the unchanged ones were left out.
  EXPECT_LT(second.size(), 200u);
  term.Write(second);
  ExpectShown(term, s, 0, 0);
}

TEST(TerminalScreen, CentredInALargerTerminalWithBlankAround) {
  const pc::TextScreen s = EveryCellScreen();
  EmulatedTerminal term(100, 31);
  // The defaults are black on white, so the border is black only if the painter colours it itself.
  // The junk and the red left switched on below must not show through the first painting either.
  term.SetDefaultColours(0x000000, 0xFFFFFF);
  term.Write("junk everywhere\r\n\x1b[31mred junk");
  TextPainter painter(ColourDepth::TrueColour);
  term.Write(painter.Paint(s, 100, 31, false));
  // The margins are half of what is left over: (100 - 80) / 2 = 10 columns and (31 - 25) / 2 = 3
  // rows.
  ExpectShown(term, s, 10, 3);
  for (const auto& [row, column] : {std::pair{0, 0}, {30, 99}, {15, 5}, {2, 50}}) {
    EXPECT_EQ(term.Cell(row, column).chars[0], 0u);
    EXPECT_EQ(term.Rgb(term.Cell(row, column).bg), 0x000000u);  // the border's black
  }
  EXPECT_EQ(term.Cursor().row, 3 + 22);
  EXPECT_EQ(term.Cursor().col, 10 + 5);
}

TEST(TerminalScreen, ACursorTurnedOffIsHidden) {
  pc::TextScreen s = EveryCellScreen();
  EmulatedTerminal term(80, 25);
  TextPainter painter(ColourDepth::TrueColour);
  term.Write(painter.Paint(s, 80, 25, false));
  // No cell changes here, so the second painting must notice the cursor's state apart from the
  // cells.
  s.cursorVisible = false;
  term.Write(painter.Paint(s, 80, 25, false));
  EXPECT_FALSE(term.CursorVisible());
}

// With fewer colours each text colour still shows as itself: the 256-colour
// cube's nearest entry, or the terminal's own colour of the same name.
TEST(TerminalScreen, FewerColoursKeepEveryColourApart) {
  pc::TextScreen s = BlankScreen();
  // The background is the colour's own lower three bits, and bit 7 stays clear, so blinking plays
  // no part. Colour 12 gives attribute 0x4C.
  for (int c = 0; c < 16; ++c) s.cells[size_t(c)] = {'x', uint8_t(c | (c & 7) << 4)};
  for (const ColourDepth depth : {ColourDepth::Palette256, ColourDepth::Sixteen}) {
    EmulatedTerminal term(80, 25);
    TextPainter painter(depth);
    term.Write(painter.Paint(s, 80, 25, false));
    std::array<uint32_t, 16> seen{};
    for (int c = 0; c < 16; ++c) {
      const VTermScreenCell cell = term.Cell(0, c);
      seen[size_t(c)] = term.Rgb(cell.fg);
      if (depth == ColourDepth::Palette256) {
        const uint32_t want = kTextColours[size_t(c)], got = seen[size_t(c)];
        for (int shift : {0, 8, 16})
          EXPECT_LE(std::abs(int(want >> shift & 0xFF) - int(got >> shift & 0xFF)), 0x30) << "colour " << c;
      } else {
        // With sixteen colours the cell must name a palette entry and not an RGB value, so that
        // the terminal's own colours apply.
        ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg));
        // PC colours have blue in bit 0 and red in bit 2, ANSI colours the other way round; bit 3
        // is bright in both. PC colour 1 becomes 4, and colour 9 becomes 4 + 8 = 12.
        static constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
        EXPECT_EQ(cell.fg.indexed.idx, kAnsi[size_t(c & 7)] + (c & 8)) << "colour " << c;
      }
    }
    for (int a = 0; a < 16; ++a)
      for (int b = a + 1; b < 16; ++b) EXPECT_NE(seen[size_t(a)], seen[size_t(b)]) << a << " " << b;
  }
}

// The last argument of Paint selects the monochrome reading: 0x01 is underlined text and not blue,
// 0x70 is black on grey, 0x00 is hidden because both colours are the same, and 0x0F is bright.
TEST(TerminalScreen, MonochromeAttributesUnderlineReverseAndHide) {
  pc::TextScreen s = BlankScreen();
  s.cells[0] = {'u', 0x01};
  s.cells[1] = {'r', 0x70};
  s.cells[2] = {'h', 0x00};
  s.cells[3] = {'b', 0x0F};
  EmulatedTerminal term(80, 25);
  TextPainter painter(ColourDepth::TrueColour);
  term.Write(painter.Paint(s, 80, 25, true));
  EXPECT_EQ(term.Cell(0, 0).attrs.underline, 1u);
  EXPECT_EQ(term.Rgb(term.Cell(0, 1).fg), 0x000000u);
  EXPECT_EQ(term.Rgb(term.Cell(0, 1).bg), 0xAAAAAAu);
  EXPECT_EQ(term.Rgb(term.Cell(0, 2).fg), term.Rgb(term.Cell(0, 2).bg));
  EXPECT_EQ(term.Rgb(term.Cell(0, 3).fg), 0xFFFFFFu);
}

}  // namespace

namespace {

// A browser-like screen: text on rows 0-2, row 3 blank, the list and the
// menu lines below, the bottom row as given.
pc::TextScreen BrowserScreen(const std::string& bottom, const std::string& row3) {
  pc::TextScreen s = BlankScreen();
  // Colours only the cells the text covers, so an empty text leaves the row blank in 0x07. A text
  // must fit in 80 columns: a longer one runs into the next row, or past the end of the cells from
  // row 24.
  const auto put = [&](int row, const std::string& text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i) s.cells[size_t(row * 80) + i] = {uint8_t(text[i]), attribute};
  };
  for (int row = 0; row < 24; ++row) put(row, row == 3 ? row3 : "row " + std::to_string(row), 0x07);
  put(24, bottom, 0x1F);
  return s;
}

}  // namespace

// 24 rows: the blank bottom row goes, else the first blank row, else the top;
// what is left reads back in order, and the cursor moves with its row.
TEST(TerminalScreen, TwentyFourRowsLeaveOutTheRowThatCostsLeast) {
  struct Case {
    const char* what;
    std::string bottom, row3;
    int cursorRow;
    int leftOut;
  };
  const Case cases[] = {
      {"blank status row", "", "", 10, 24},
      {"a message: the blank row 3 goes", "Delete 'A.GIF' (Y/N)?", "", 24, 3},
      {"no blank row: the top goes", "Copy To Which Drive?", "holiday beach day 1.gif", 24, 0},
      {"the cursor on the row left out", "", "", 24, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::TextScreen s = BrowserScreen(c.bottom, c.row3);
    s.cursorRow = c.cursorRow;
    s.cursorColumn = 2;
    s.cursorVisible = true;
    ASSERT_EQ(host::RowLeftOut(s, 24), c.leftOut);
    // A row is dropped only when the terminal has exactly 24 rows; for 25 and for 23 the answer is
    // -1.
    EXPECT_EQ(host::RowLeftOut(s, 25), -1);
    EXPECT_EQ(host::RowLeftOut(s, 23), -1);
    const pc::TextScreen shown = host::WithoutRow(s, c.leftOut);
    EmulatedTerminal term(80, 24);
    TextPainter painter(ColourDepth::TrueColour);
    term.Write(painter.Paint(shown, 80, 24, false));
    for (int row = 0; row < 24; ++row) {
      // Rows below the gap move up by one. With row 3 left out, terminal row 2 shows screen row 2
      // and terminal row 3 shows screen row 4.
      const int from = row < c.leftOut ? row : row + 1;
      for (int column = 0; column < 80; ++column) {
        const VTermScreenCell cell = term.Cell(row, column);
        ASSERT_EQ(cell.chars[0] ? cell.chars[0] : U' ', uint32_t(s.cells[size_t(from * 80 + column)].character))
            << "terminal row " << row << " column " << column;
      }
    }
    // A cursor on the dropped row has nowhere to go and is hidden. Otherwise it follows its row:
    // with row 3 left out, a cursor on row 24 appears on terminal row 23.
    EXPECT_EQ(term.CursorVisible(), c.cursorRow != c.leftOut);
    if (c.cursorRow != c.leftOut) {
      EXPECT_EQ(term.Cursor().row, c.cursorRow < c.leftOut ? c.cursorRow : c.cursorRow - 1);
    }
  }
}
