/*
 * Draws a one-row text field and edits its text. ReadLine redraws the whole row through ShowField
 * before each key, so the screen follows the text without separate updates.
 */
#include "toolkit/field.h"

#include "platform/keyboard.h"
#include "toolkit/errors.h"
#include "toolkit/screen.h"
#include "toolkit/typeahead.h"

namespace toolkit {
namespace {

constexpr uint8_t Enter = 13, Esc = 27, Backspace = 8, CtrlC = 3;
constexpr uint16_t CtrlBreak = 0x0000;
constexpr uint16_t UnderlineCursor = 0x0607;

uint8_t CharacterOf(uint16_t key) { return uint8_t(key); }
// Extended keys come with character 0 (or E0h from the enhanced keys).
bool HasCharacter(uint16_t key) { return CharacterOf(key) != 0 && !(CharacterOf(key) == 0xE0 && (key >> 8) != 0); }

}  // namespace

void ShowField(uint16_t row, uint8_t attr, std::string_view prompt, std::string_view text) {
  const size_t columns = Screen.Columns;
  // With 80 columns and a prompt of 10 this leaves 69 characters; a longer text loses its
  // beginning.
  const size_t room = prompt.size() < columns ? columns - prompt.size() - 1 : 0;  // the cursor's cell
  std::string shown(prompt.substr(0, columns));
  shown += text.substr(text.size() > room ? text.size() - room : 0);
  const size_t cursor = shown.size();
  shown.resize(columns, ' ');
  WriteString(row, 1, attr, shown);
  // Row in the high byte, column in the low, both from 0: row 25 behind 12 characters gives 180Ch.
  // A full row puts the cursor on its last cell.
  SetCursor({uint16_t((row - 1) << 8 | std::min(cursor, columns - 1)), UnderlineCursor});
}

std::optional<std::string> ReadLine(uint16_t row, uint8_t attr, std::string_view prompt, size_t maxLength) {
  const CursorState cursor = GetCursor();
  DropTypedAhead();
  std::string text;
  std::optional<std::string> result;
  for (;;) {
    ShowField(row, attr, prompt, text);
    const uint16_t key = platform::ReadKey();
    const uint8_t c = CharacterOf(key);
    // Ctrl-Break has character 0, so it must be tested before keys without a character are passed
    // over.
    if (key == CtrlBreak || (HasCharacter(key) && (c == Esc || c == CtrlC))) break;
    if (!HasCharacter(key)) continue;
    if (c == Enter) {
      result = text;
      break;
    }
    if (c == Backspace) {
      if (!text.empty()) text.pop_back();
    } else if (text.size() < maxLength) {
      text += char(c);
    } else {
      ErrorTone();
    }
  }
  SetCursor(cursor);
  return result;
}

}  // namespace toolkit
