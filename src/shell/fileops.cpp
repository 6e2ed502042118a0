#include "shell/fileops.h"

#include <string_view>

#include "platform/dos.h"
#include "platform/keyboard.h"
#include "toolkit/filecopy.h"
#include "toolkit/screen.h"
#include "toolkit/strings.h"
#include "shell/browser.h"
#include "shell/commands.h"

namespace shell {

std::string DestDir;
std::string SrcDir;
char DestDrive = 0;
uint16_t CopyResult = 0;
std::array<uint8_t, 4096> CopyBuffer;

namespace {

constexpr uint16_t PromptRow = 25;
constexpr uint8_t PromptAttr = 0x0F;
constexpr size_t SingleErase = 39;  // also erases the drive question

// The texts of one operation. A tagged prompt is erased with as many blanks
// as it has characters.
struct Operation {
  std::string_view verb;
  std::string_view taggedPrompt;
  std::string_view drivePrompt;
};

constexpr Operation Delete{"Delete", "Delete all tagged files (Y/N)?", ""};
constexpr Operation Copy{"Copy", "Copy all tagged files (Y/N)?", "Copy To Which Drive?"};
constexpr Operation Move{"Move", "Move all tagged files (Y/N)?", "Move To Which Drive?"};

bool IsMove(uint8_t command) { return command == CmdMove || command == CmdMoveTagged; }

const Operation& CopyOrMove(uint8_t command) { return IsMove(command) ? Move : Copy; }

// Writes the prompt, waits for a key, erases the prompt, then reads the key.
uint8_t Ask(std::string_view prompt, size_t eraseWidth) {
  toolkit::WriteString(PromptRow, 1, PromptAttr, prompt);
  platform::WaitForKey();
  toolkit::WriteString(PromptRow, 1, PromptAttr, std::string(eraseWidth, ' '));
  return static_cast<uint8_t>(platform::ReadKey() & 0xFF);
}

bool Confirm(std::string_view prompt, size_t eraseWidth) {
  uint8_t key = Ask(prompt, eraseWidth);
  return key == 'y' || key == 'Y';
}

bool ConfirmCurrent(const Operation& operation) {
  std::string name = DirList->EntryName(DirList->Current());
  return Confirm(std::string(operation.verb) + " '" + name + "'" + " (Y/N)?", SingleErase);
}

// The drive question and the pick in its tree; false ends the operation.
// SrcDir is the highlighted entry's directory, which every tagged entry
// shares.
bool AskDestination(const Operation& operation) {
  uint8_t key = Ask(operation.drivePrompt, SingleErase);
  DestDrive = toolkit::UpperChar(static_cast<char>(key));
  if (DestDrive < 'A' || DestDrive > 'Z') return false;
  DestDir = PathList->PickDestination(DestDrive);
  if (DestDir.empty()) return false;
  DestDir = toolkit::WithBackslash(DestDir);
  SrcDir = toolkit::DirectoryOf(DirList->EntryPath(DirList->Current()));
  return true;
}

// Copies entry n into DestDir under its own name.
uint16_t CopyEntry(uint16_t n) {
  CopyResult = toolkit::CopyFile(DirList->EntryPath(n), DestDir + DirList->EntryName(n), CopyBuffer.data(),
                                 static_cast<uint16_t>(CopyBuffer.size()));
  return CopyResult;
}

}  // namespace

void DeleteCurrent(uint8_t) {
  uint16_t n = DirList->Current();
  if (!ConfirmCurrent(Delete)) return;
  dos::DeleteFile(DirList->EntryPath(n));
  DirList->RemoveEntry(n);
}

void CopyOrMoveCurrent(uint8_t command) {
  const Operation& operation = CopyOrMove(command);
  uint16_t n = DirList->Current();
  if (!ConfirmCurrent(operation) || !AskDestination(operation) || DestDir == SrcDir) return;
  // The copy is complete and on the disk when it gives 0; only then does a
  // move take the source away.
  if (CopyEntry(n) != toolkit::CopyDone || !IsMove(command)) return;
  dos::DeleteFile(DirList->EntryPath(n));
  DirList->RemoveEntry(n);
}

void DeleteTagged(uint8_t) {
  if (!Confirm(Delete.taggedPrompt, Delete.taggedPrompt.size())) return;
  for (uint16_t n = DirList->FirstTagged(); n <= DirList->Count(); n = DirList->NextTagged(n))
    dos::DeleteFile(DirList->EntryPath(n));
  DirList->RemoveTagged();
}

void CopyOrMoveTagged(uint8_t command) {
  const Operation& operation = CopyOrMove(command);
  if (!Confirm(operation.taggedPrompt, operation.taggedPrompt.size()) || !AskDestination(operation) ||
      DestDir == SrcDir)
    return;
  for (uint16_t n = DirList->FirstTagged(); n <= DirList->Count(); n = DirList->NextTagged(n))
    if (CopyEntry(n) == toolkit::CopyDone && IsMove(command)) dos::DeleteFile(DirList->EntryPath(n));
  if (IsMove(command)) DirList->RemoveTagged();
}

}  // namespace shell
