/*
 * Carries the browser from screen set-up through its command loop to the final screen clear. Each
 * turn of the loop lets DirList work on input and hands its last command to Dispatch, which runs
 * the matching action from the browser's or the file commands' table. Actions answer through
 * shared state: QuitRequested is tested only between turns, so the action that sets it still runs
 * to its end, and EndingError keeps the list's error for after the run.
 */
#include "shell/shell.h"

#include <string>

#include "display/display.h"
#include "shell/browser.h"
#include "shell/commands.h"
#include "shell/dispatch.h"
#include "shell/fileops.h"
#include "shell/search.h"
#include "shell/startup.h"
#include "shell/status.h"
#include "shell/view.h"
#include "toolkit/screen.h"

namespace shell {

bool QuitRequested = false;
uint16_t EndingError = 0;
uint16_t StartTextMode = 3;
std::string SvgaSetting;

namespace {

void Quit(uint8_t) { QuitRequested = true; }

void ShowListError(uint8_t) {
  EndingError = DirList->GetLastError();
  toolkit::WriteString(toolkit::Screen.Rows, 1, toolkit::Screen.TextAttr, "Error " + std::to_string(EndingError));
  QuitRequested = true;
}

// Dispatch passes the command on to its action, which lets ViewOrEnter serve two commands and tell
// CmdEnter, which may open a folder, from CmdView.
constexpr CommandAction BrowserCommandTable[] = {
    {CmdTag, TagCurrentEntry}, {CmdToggleTag, TagCurrentEntry},    {CmdView, ViewOrEnter},
    {CmdEnter, ViewOrEnter},   {toolkit::CmdError, ShowListError}, {toolkit::CmdExit, Quit},
    {CmdParent, EnterParent},  {CmdReadAgain, ReadAgain},          {CmdOrder, NextOrder},
    {CmdSearch, QuickSearch},
};

// Stops start-up with the toolkit's status on the console; false then.
bool Created(uint16_t status, std::string_view list) {
  if (status == 0) return true;
  toolkit::WriteLine("Failed to Init " + std::string(list) + ",  Status = " + std::to_string(status));
  return false;
}

int RunSteps() {
  toolkit::ReReadScreenState();
  BuildCommandMap();
  if (!Created(CreateDirList(), "DirList")) return 0;
  ConfigureDirList();
  QuitRequested = false;
  EndingError = 0;
  toolkit::ClearWindow();
  if (!Created(CreatePathList(), "PathList")) return 0;
  ConfigurePathList();
  ChooseChipset();
  StartTextMode = toolkit::Screen.CurrentMode;
  toolkit::SetTextMode(StartTextMode);
  WriteBanner();
  toolkit::WriteText("Video found: " + std::string(display::Chipsets[display::ChipsetId].Name));
  WriteMenuLines();
  if (display::ChipsetId == display::Vesa) toolkit::WriteText(VesaDescription());
  toolkit::WriteLine("");
  ReadCurrentDirectory();
  // Needs the list filled, since it looks the given paths up among the entries.
  ViewGivenPictures();
  while (!QuitRequested) {
    // Comes before Process, so that the key that dismisses the last command's message is already
    // fed to the list.
    AwaitMessageKey();
    DirList->Process();
    Dispatch(DirList->GetLastCommand());
  }
  DirList.reset();
  toolkit::ClearWindow();
  return 0;
}

}  // namespace

const std::span<const CommandAction> BrowserCommands = BrowserCommandTable;

void Dispatch(uint8_t command) {
  // The browser's table is searched first and wins if both hold a command; a command in neither
  // does nothing.
  for (auto table : {BrowserCommands, FileCommands})
    for (const CommandAction& action : table)
      if (action.Command == command) {
        action.Action(command);
        return;
      }
}

int RunProgram() {
  try {
    return RunSteps();
  } catch (const StopProgram&) {
    return 0;
  }
}

void ResetShellState() {
  QuitRequested = false;
  EndingError = 0;
  StartTextMode = 3;
  SvgaSetting.clear();
  DirList.reset();
  PathList.reset();
  SavedScreen.reset();
  ResetStatus();
  ResetFileOperations();
  BuildCommandMap();
}

}  // namespace shell
