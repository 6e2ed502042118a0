#include "toolkit/field.h"

#include <algorithm>

#include "toolkit/screen.h"

namespace toolkit {
namespace {

constexpr uint16_t UnderlineCursor = 0x0607;

}  // namespace

void ShowField(uint16_t row, uint8_t attr, std::string_view prompt, std::string_view text) {
  const size_t columns = Screen.Columns;
  const size_t room = prompt.size() < columns ? columns - prompt.size() - 1 : 0;  // the cursor's cell
  std::string shown(prompt.substr(0, columns));
  shown += text.substr(text.size() > room ? text.size() - room : 0);
  const size_t cursor = shown.size();
  shown.resize(columns, ' ');
  WriteString(row, 1, attr, shown);
  SetCursor({uint16_t((row - 1) << 8 | std::min(cursor, columns - 1)), UnderlineCursor});
}

}  // namespace toolkit
