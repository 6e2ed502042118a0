/*
 * Shows the key help over the list and returns once a key closes it. Its text is constant tables,
 * checked at compile time to fit their columns. ShowHelp saves the cells beneath, cuts the tables
 * into pages, and draws the current page through WriteHelpRow before each key it reads. The loop
 * has one way out, which leads to putting the saved cells back.
 */
#include "shell/help.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "toolkit/screen.h"

namespace shell {
namespace {

// One row of the window. A default one has two empty views, which WriteHelpRow turns into a blank
// row.
struct HelpLine {
  std::string_view Keys;
  std::string_view Does;
};

// The key map's bindings, as the README's tables give them: the browser's,
// and those at a picture.
constexpr HelpLine BrowserHelp[] = {
    {"arrows, PgUp, PgDn", "move the highlight (Left/Right: a column)"},
    {"Home, End (Ctrl-Q R, Ctrl-Q C)", "first, last entry"},
    {"Enter", "view the picture, or open the folder"},
    {"Backspace", "up one folder"},
    {"V", "view the highlighted picture"},
    {"T", "tag and go to the next entry"},
    {"Space", "switch the tag and go to the next entry"},
    {"Ins, +, Del, -", "tag, switch the tag, untag"},
    {"Ctrl-J", "tag every file, or untag all"},
    {"F7, F8 (Ctrl-K B, Ctrl-K K)", "a block's first entry, then tag to here"},
    {"Ctrl-K H", "untag all"},
    {"D, C, M", "delete, copy, move the highlighted file"},
    {"Alt-D, Alt-C, Alt-M", "delete, copy, move every tagged file"},
    {"Alt-V, Alt-S", "view the tagged pictures, or a slide show"},
    {"R, N", "rename the entry, make a new folder"},
    {"I", "the picture's size, colours, frames, date"},
    {"O", "order: by name, newest, largest first"},
    {"/", "quick search by the first letters"},
    {"Ctrl-R", "read the folder again"},
    {"Esc, Ctrl-C, Ctrl-Break", "stop a run of files or a tree; else leave"},
};
// The first line has no second text and so reads as the heading of its page.
constexpr HelpLine PictureHelp[] = {
    {"At a picture (Enter, V)", ""},
    {"Space, Backspace", "the next, the previous picture"},
    {"Z", "a larger picture whole, or full size"},
    {"arrows, PgUp, PgDn", "move over it: an eighth, a screen"},
    {"Home, End", "its top left, bottom right corner"},
    {"any other key", "back to the list"},
};
// The row under each page: on every page but the last, and on the last.
constexpr HelpLine MoreFooter = {"PgDn", "more keys; any other key closes the help"};
constexpr HelpLine LastFooter = {"PgUp", "the keys before; others close the help"};

// The window inside its frame, its last row for the page's keys; the key
// column's width. Both columns keep a blank at their right.
constexpr uint8_t Left = 4, Top = 3, Right = 77, Bottom = 23;
// Rows 3 to 22 take lines, 20 in all, and row 23 is left for the footer. BrowserHelp fills one
// page exactly, so another line there would start a page of its own.
constexpr size_t PageRows = Bottom - Top;
constexpr size_t KeysWidth = 32;
constexpr uint16_t PgUpKey = 0x4900, PgDnKey = 0x5100;
constexpr uint8_t FrameAttr = 0x1B, TitleAttr = 0x1E, TextAttr = 0x1F, KeysAttr = 0x1E;
// The key column begins with a blank, so 31 characters are the most its 32 cells take. The other
// column has 77 - 4 + 1 - 32 = 42 cells and takes 41.
constexpr bool FitsItsColumns(const HelpLine& line) {
  return line.Keys.size() < KeysWidth && line.Does.size() < Right - Left + 1 - KeysWidth;
}
// A longer text would otherwise be cut by the resize in WriteHelpRow without a word.
static_assert(std::ranges::all_of(BrowserHelp, FitsItsColumns) && std::ranges::all_of(PictureHelp, FitsItsColumns) &&
                  FitsItsColumns(MoreFooter) && FitsItsColumns(LastFooter),
              "every line fits its columns");

// Pads both texts to their full width, so a row covers whatever the page before left there.
void WriteHelpRow(uint16_t row, std::string_view keys, std::string_view does) {
  std::string text(1, ' ');
  text += keys;
  text.resize(KeysWidth, ' ');
  toolkit::WriteString(row, Left, KeysAttr, text);
  std::string rest(does);
  rest.resize(Right - Left + 1 - KeysWidth, ' ');
  toolkit::WriteString(row, uint16_t(Left + KeysWidth), TextAttr, rest);
}

}  // namespace

void ShowHelp() {
  // One cell more on each side than the window, because the frame lies outside it.
  std::unique_ptr<toolkit::ScreenCopy> under =
      toolkit::SaveRectangle(uint8_t(Left - 1), uint8_t(Top - 1), uint8_t(Right + 1), uint8_t(Bottom + 1));
  // Without the copy the list could not be put back, so nothing is drawn.
  if (!under) return;
  toolkit::WriteFrame(Left, Top, Right, Bottom, FrameAttr);
  constexpr std::string_view Title = " Keys ";
  // Centred on the frame's top row: 4 + (74 - 6) / 2 puts the six characters at column 38.
  toolkit::WriteString(Top - 1, uint16_t(Left + (Right - Left + 1 - Title.size()) / 2), TitleAttr, Title);
  // Each table begins a page, and goes on to the next after PageRows lines;
  // PgDn and PgUp turn the pages, any other key closes the help.
  std::vector<std::span<const HelpLine>> pages;
  for (std::span<const HelpLine> lines :
       {std::span<const HelpLine>(BrowserHelp), std::span<const HelpLine>(PictureHelp)})
    for (size_t first = 0; first < lines.size(); first += PageRows)
      pages.push_back(lines.subspan(first, std::min(PageRows, lines.size() - first)));
  for (size_t page = 0;;) {
    // Runs over all the rows, also on a short page: the 6 picture lines are followed by 14 blank
    // ones.
    for (size_t k = 0; k < PageRows; ++k) {
      const HelpLine line = k < pages[page].size() ? pages[page][k] : HelpLine{};
      WriteHelpRow(uint16_t(Top + k), line.Keys, line.Does);
    }
    const bool more = page + 1 < pages.size();
    const HelpLine& footer = more ? MoreFooter : LastFooter;
    WriteHelpRow(Bottom, footer.Keys, footer.Does);
    const uint16_t key = platform::ReadKey();
    if (key == PgDnKey && more) {
      ++page;
    } else if (key == PgUpKey && page > 0) {
      --page;
    } else if (key != PgDnKey && key != PgUpKey) {
      // PgDn on the last page and PgUp on the first don't get here; they only draw the same page
      // again.
      break;
    }
  }
  toolkit::RestoreRectangle(*under);
}

}  // namespace shell
