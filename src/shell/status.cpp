/*
 * Writes progress, messages and questions to one screen row. Progress and messages go through
 * ShowStatus, which fills the whole row; ShowMessage also sets MessageShown, the only state kept
 * here. The command loop calls AwaitMessageKey before the list takes input, and the flag makes it
 * hold the message until a key or mouse action. Ask writes to the row directly and waits for its
 * answer itself, leaving the flag alone.
 */
#include "shell/status.h"

#include <string>

#include "platform/dos.h"
#include "platform/keyboard.h"
#include "shell/browser.h"
#include "toolkit/errors.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/typeahead.h"

namespace shell {
namespace {

constexpr uint16_t StatusRow = 25;
constexpr uint8_t StatusAttr = 0x0F;

constexpr std::string_view StopHint = "Esc stops";

bool MessageShown = false;

}  // namespace

void ShowStatus(std::string_view text) {
  std::string row(text.substr(0, toolkit::Screen.Columns));
  row.resize(toolkit::Screen.Columns, ' ');
  toolkit::WriteString(StatusRow, 1, StatusAttr, row);
}

void ClearStatus() { ShowStatus(""); }

void ShowProgress(std::string_view text) {
  // With 80 columns, room is 80 - 9 - 1 = 70: the text is cut to 70, a blank follows, and the hint
  // fills columns 72 to 80. The subtraction is unsigned, so the screen must have at least 10
  // columns.
  const size_t room = toolkit::Screen.Columns - StopHint.size() - 1;
  std::string row(text.substr(0, room));
  row.resize(room + 1, ' ');
  ShowStatus(row + std::string(StopHint));
}

void ShowMessage(std::string_view text) {
  ShowStatus(text);
  MessageShown = true;
}

void ReportFailure(std::string_view text) {
  toolkit::ErrorTone();
  ShowMessage(text);
}

void AwaitMessageKey() {
  if (!MessageShown) return;
  DirList->Draw();
  DirList->FeedKey(toolkit::ReadKeyOrMouse());
  ClearStatus();
  MessageShown = false;
}

uint8_t Ask(std::string_view prompt, size_t eraseWidth) {
  // Unlike ShowStatus this does not pad the row, so eraseWidth must be at least the prompt's
  // length to blank it all.
  toolkit::WriteString(StatusRow, 1, StatusAttr, prompt);
  toolkit::DropTypedAhead();
  platform::WaitForKey();
  toolkit::WriteString(StatusRow, 1, StatusAttr, std::string(eraseWidth, ' '));
  // Only the character byte is kept: a function key gives 0, which Confirm takes as a no.
  return static_cast<uint8_t>(platform::ReadKey() & 0xFF);
}

bool Confirm(std::string_view prompt, size_t eraseWidth) {
  const uint8_t key = Ask(prompt, eraseWidth);
  return key == 'y' || key == 'Y';
}

std::string StoppedText(uint32_t done, uint32_t total, std::string_view past) {
  return std::to_string(done) + " of " + std::to_string(total) + " " + std::string(past) + "; stopped";
}

std::string ForGoodText(std::string_view what, uint32_t count) {
  return std::string(what) + " deleted for good: no trash took " + (count == 1 ? "it" : "them");
}

void ShowNothingTagged() { ShowMessage("No file is tagged"); }

// The phrases are worded to follow a name or a colon, as in "A.GIF changed on the disk".
std::string DosErrorText(uint16_t error) {
  switch (error) {
    case dos::FileNotFound: return "file not found";
    case dos::PathNotFound: return "path not found";
    case dos::AccessDenied: return "access denied";
    case dos::DriveNotReady: return "the drive's folder is gone";
    case dos::InvalidDiskChange: return "changed on the disk";
    case dos::FileExists: return "that name is taken";
    case dos::InvalidName: return "a name cannot hold / \\ or control characters";
    case dos::NameTooLong: return "the name is too long";
    default: return "DOS error " + std::to_string(error);
  }
}

void ResetStatus() { MessageShown = false; }

}  // namespace shell
