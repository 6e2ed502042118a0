#include "shell/view.h"

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "display/display.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "shell/browser.h"
#include "shell/commands.h"
#include "shell/status.h"
#include "shell/tagged.h"
#include "toolkit/strings.h"
#include "toolkit/typeahead.h"
#include "viewer/gif_stream.h"
#include "viewer/viewer.h"

namespace shell {

std::unique_ptr<toolkit::ScreenCopy> SavedScreen;

void SaveBrowserScreen() {
  SavedScreen = toolkit::SaveRectangle(1, 1, toolkit::Screen.Columns, toolkit::Screen.Rows);
  if (!SavedScreen) throw StopProgram{};
}

void RestoreBrowserScreen() {
  toolkit::RestoreRectangle(*SavedScreen);
  SavedScreen.reset();
}

namespace {

// A file that is not a GIF file has had its tone and pause: the status row
// names it at once, with no key waited for, and the next key typed after it
// showed acts in the list.
void ViewEntry(const std::string& path, const std::string& name) {
  SaveBrowserScreen();
  const bool shown = viewer::ViewGifFile(path);
  const bool notGif = !shown && !viewer::GifSignature.empty() && !viewer::SignatureValid();
  if (!notGif) {
    platform::WaitForKey();
    platform::ReadKey();
  }
  display::LeaveGraphicsMode();
  RestoreBrowserScreen();
  if (!notGif) return;
  toolkit::DropTypedAhead();
  ShowMessage(name + " is not a GIF file");
}

}  // namespace

void ViewGivenPictures() {
  std::vector<std::string> paths;
  std::istringstream tail(dos::CommandTail());
  for (std::string path; tail >> path;) paths.push_back(toolkit::UpperCase(path));
  if (paths.empty()) return;
  const std::set<std::string> wanted(paths.begin(), paths.end());
  uint16_t first = 0;
  for (uint16_t n = 1; n <= DirList->Count(); ++n) {
    if (!wanted.contains(DirList->EntryPath(n))) continue;
    if (first == 0) first = n;
    if (paths.size() > 1) DirList->Tag(n);
  }
  if (first != 0) DirList->SetCurrent(first);
  DirList->Draw();
  if (paths.size() > 1) return ViewTagged(CmdViewTagged);
  ViewEntry(paths[0], paths[0].substr(paths[0].find_last_of('\\') + 1));
}

void ViewOrEnter(uint8_t command) {
  uint16_t n = DirList->Current();
  std::string path = DirList->EntryPath(n);
  bool parent = DirList->EntryName(n) == "..";
  uint8_t attr = 0;
  const uint16_t error = dos::GetAttributes(path, attr);
  const bool known = error == 0;
  if (error == dos::InvalidDiskChange) {
    ReportFailure(DirList->EntryName(n) + " " + DosErrorText(error));
    return ReadDirectoryAgain({DirList->EntryName(n)});
  }
  if (!known && !parent) {
    toolkit::WriteText("\a");
    return;
  }
  if (command == CmdEnter && ((known && (attr & dos::Directory)) || parent)) {
    EnterDirectory(path);
    return;
  }
  ViewEntry(path, DirList->EntryName(n));
}

}  // namespace shell
