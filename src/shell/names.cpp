#include "shell/names.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/dos.h"
#include "shell/browser.h"
#include "shell/status.h"
#include "toolkit/field.h"
#include "toolkit/screen.h"
#include "toolkit/strings.h"

namespace shell {
namespace {

constexpr uint16_t PromptRow = 25;
constexpr uint8_t PromptAttr = 0x0F;

// The name typed at the prompt; nothing when the user gave up or typed none.
std::optional<std::string> AskName(const std::string& prompt) {
  std::optional<std::string> name = toolkit::ReadLine(PromptRow, PromptAttr, prompt, MaxLongName);
  ClearStatus();
  if (name && name->empty()) name.reset();
  return name;
}

// Whether a file of this long name is still a picture of the list: the
// name ends in .gif, in any case, after something other than dots.
bool EndsInGif(std::string_view name) {
  name.remove_prefix(std::min(name.find_first_not_of('.'), name.size()));
  return name.size() > 4 && toolkit::UpperCase(name.substr(name.size() - 4)) == ".GIF";
}

// A picture renamed out of the list goes only when the user says so.
bool MayLeaveTheList(const std::string& name, const std::string& typed) {
  const std::string before = "Rename " + name + " to '";
  const std::string after = "' (no .gif: it leaves the list) (Y/N)?";
  const size_t fixed = before.size() + after.size();
  const size_t room = std::max<size_t>(toolkit::Screen.Columns, fixed + 5) - fixed;
  const std::string prompt = before + (typed.size() > room ? ShortenedInMiddle(typed, room) : typed) + after;
  return Confirm(prompt, prompt.size());
}

}  // namespace

void RenameCurrent(uint8_t) {
  const uint16_t n = DirList->Current();
  const std::string name = DirList->EntryName(n);
  if (name == "..") return ReportFailure("The folder above cannot be renamed from here");
  const std::optional<std::string> typed = AskName("Rename " + name + " to: ");
  if (!typed) return;
  const bool picture = !(DirList->Entry(n).Attr & dos::Directory);
  if (picture && !EndsInGif(*typed) && !MayLeaveTheList(name, *typed)) return;
  const bool tagged = DirList->IsTagged(n);
  std::string dosName;
  if (uint16_t error = dos::RenameLongName(DirList->EntryPath(n), *typed, dosName)) {
    ReportFailure(name + " not renamed: " + DosErrorText(error));
    if (error == dos::InvalidDiskChange) ReadDirectoryAgain({name});
    return;
  }
  ReadAgainAt(dosName);
  if (tagged && DirList->EntryName(DirList->Current()) == dosName) DirList->Tag(DirList->Current());
}

void MakeNewFolder(uint8_t) {
  const std::optional<std::string> typed = AskName("New folder: ");
  if (!typed) return;
  std::string dosName;
  if (uint16_t error = dos::MakeLongDirectory(DirList->Directory(), *typed, dosName))
    return ReportFailure("No folder made: " + DosErrorText(error));
  ReadAgainAt(dosName);
}

}  // namespace shell
