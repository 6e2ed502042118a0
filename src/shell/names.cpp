#include "shell/names.h"

#include <optional>
#include <string>

#include "platform/dos.h"
#include "shell/browser.h"
#include "shell/status.h"
#include "toolkit/field.h"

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

}  // namespace

void RenameCurrent(uint8_t) {
  const uint16_t n = DirList->Current();
  const std::string name = DirList->EntryName(n);
  if (name == "..") return ReportFailure("The folder above cannot be renamed from here");
  const std::optional<std::string> typed = AskName("Rename " + name + " to: ");
  if (!typed) return;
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
