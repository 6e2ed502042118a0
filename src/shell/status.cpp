#include "shell/status.h"

#include <string>

#include "platform/keyboard.h"
#include "shell/browser.h"
#include "toolkit/errors.h"
#include "toolkit/screen.h"

namespace shell {
namespace {

constexpr uint16_t StatusRow = 25;
constexpr uint8_t StatusAttr = 0x0F;

bool MessageShown = false;

}  // namespace

void ShowStatus(std::string_view text) {
  std::string row(text.substr(0, toolkit::Screen.Columns));
  row.resize(toolkit::Screen.Columns, ' ');
  toolkit::WriteString(StatusRow, 1, StatusAttr, row);
}

void ClearStatus() { ShowStatus(""); }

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
  platform::WaitForKey();
  ClearStatus();
  MessageShown = false;
}

std::string DosErrorText(uint16_t error) {
  switch (error) {
    case 2: return "file not found";
    case 3: return "path not found";
    case 5: return "access denied";
    case 21: return "the drive's folder is gone";
    default: return "DOS error " + std::to_string(error);
  }
}

void ResetStatus() { MessageShown = false; }

}  // namespace shell
