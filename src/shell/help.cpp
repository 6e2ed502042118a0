#include "shell/help.h"

#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "toolkit/screen.h"

namespace shell {
namespace {

struct HelpLine {
  std::string_view Keys;
  std::string_view Does;
};

// The key map's bindings, as the README's table gives them.
constexpr HelpLine HelpLines[] = {
    {"arrows, PgUp, PgDn", "move the highlight (Left, Right: a column)"},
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
    {"Alt-V, Alt-S", "the tagged pictures one by one, a slide show"},
    {"I", "what the picture is: size, colours, frames"},
    {"O", "the next order: by name, newest, largest first"},
    {"/", "find an entry by the first letters of its name"},
    {"Ctrl-R", "read the folder again"},
    {"Esc, Ctrl-C, Ctrl-Break", "stop a run of files; here: leave"},
};

// The window inside its frame; the key column's width.
constexpr uint8_t Left = 4, Top = 3, Right = 77, Bottom = 23;
constexpr size_t KeysWidth = 32;
constexpr uint8_t FrameAttr = 0x1B, TitleAttr = 0x1E, TextAttr = 0x1F, KeysAttr = 0x1E;
static_assert(std::size(HelpLines) < Bottom - Top + 1u, "every line and the last row fit the window");

void WriteHelpRow(uint16_t row, std::string_view keys, std::string_view does) {
  std::string text = " " + std::string(keys);
  text.resize(KeysWidth, ' ');
  toolkit::WriteString(row, Left, KeysAttr, text);
  std::string rest(does);
  rest.resize(Right - Left + 1 - KeysWidth, ' ');
  toolkit::WriteString(row, uint16_t(Left + KeysWidth), TextAttr, rest);
}

}  // namespace

void ShowHelp() {
  std::unique_ptr<toolkit::ScreenCopy> under =
      toolkit::SaveRectangle(uint8_t(Left - 1), uint8_t(Top - 1), uint8_t(Right + 1), uint8_t(Bottom + 1));
  if (!under) return;
  toolkit::WriteFrame(Left, Top, Right, Bottom, FrameAttr);
  constexpr std::string_view Title = " Keys ";
  toolkit::WriteString(Top - 1, uint16_t(Left + (Right - Left + 1 - Title.size()) / 2), TitleAttr, Title);
  uint16_t row = Top;
  for (const HelpLine& line : HelpLines) WriteHelpRow(row++, line.Keys, line.Does);
  while (row < Bottom) WriteHelpRow(row++, "", "");
  WriteHelpRow(Bottom, "F1", "this help; any key closes it");
  platform::ReadKey();
  toolkit::RestoreRectangle(*under);
}

}  // namespace shell
