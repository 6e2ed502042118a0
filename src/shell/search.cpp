#include "shell/search.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "shell/browser.h"
#include "shell/status.h"
#include "toolkit/errors.h"
#include "toolkit/field.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/strings.h"

namespace shell {
namespace {

constexpr uint16_t StatusRow = 25;
constexpr uint8_t StatusAttr = 0x0F;
constexpr std::string_view Prompt = "Search: ";
constexpr uint8_t Enter = 13, Esc = 27, Backspace = 8;

// The entries' names in upper case: the DOS name, and the long name of an
// alias (only an alias has a long name that differs in more than case),
// asked of DOS once, when the search first comes to it.
class SearchNames {
 public:
  bool Begins(uint16_t n, const std::string& typed) {
    const std::string dosName = DirList->EntryName(n);
    if (dosName.starts_with(typed)) return true;
    if (dosName.find('~') == std::string::npos) return false;
    std::optional<std::string>& name = longNames_[n - 1];
    if (!name) {
      std::string longName;
      if (dos::GetLongName(DirList->EntryPath(n), longName) == 0) longName = longName.substr(longName.rfind('\\') + 1);
      name = toolkit::UpperCase(longName);
    }
    return name->starts_with(typed);
  }
  uint16_t FirstBeginning(const std::string& typed) {
    for (uint16_t n = 1; n <= DirList->Count(); ++n)
      if (Begins(n, typed)) return n;
    return 0;
  }

 private:
  std::vector<std::optional<std::string>> longNames_ = std::vector<std::optional<std::string>>(DirList->Count());
};

// A key that types a character: none of the keys without one, nor Ctrl
// with a letter, nor a mouse key.
bool TypesCharacter(uint16_t key) {
  const uint8_t c = uint8_t(key);
  return !toolkit::IsMouseKey(key) && c >= 0x20 && c != 0x7F && !(c == 0xE0 && (key >> 8) != 0);
}

}  // namespace

void QuickSearch(uint8_t) {
  SearchNames names;
  std::string typed;
  const toolkit::CursorState cursor = toolkit::GetCursor();
  for (;;) {
    DirList->Draw();
    toolkit::ShowField(StatusRow, StatusAttr, Prompt, typed);
    const uint16_t key = toolkit::ReadKeyOrMouse();
    const uint8_t c = toolkit::IsMouseKey(key) ? 0 : uint8_t(key);
    if (c == Enter || c == Esc) break;
    if (c == Backspace) {
      if (!typed.empty()) typed.pop_back();
      if (uint16_t n = typed.empty() ? 0 : names.FirstBeginning(toolkit::UpperCase(typed))) DirList->SetCurrent(n);
    } else if (!TypesCharacter(key)) {
      DirList->FeedKey(key);
      break;
    } else if (uint16_t n = names.FirstBeginning(toolkit::UpperCase(typed + char(c)))) {
      typed += char(c);
      DirList->SetCurrent(n);
    } else {
      toolkit::ErrorTone();
    }
  }
  toolkit::SetCursor(cursor);
  ClearStatus();
}

}  // namespace shell
