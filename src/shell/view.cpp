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
#include "toolkit/errors.h"
#include "toolkit/strings.h"
#include "toolkit/typeahead.h"
#include "viewer/gif_stream.h"
#include "viewer/view.h"
#include "viewer/viewer.h"

namespace shell {

std::unique_ptr<toolkit::ScreenCopy> SavedScreen;

void SaveBrowserScreen() {
  SavedScreen = toolkit::SaveRectangle(1, 1, toolkit::Screen.Columns, toolkit::Screen.Rows);
  if (!SavedScreen) throw StopProgram{};
}

// Needs a SaveBrowserScreen before it, as SavedScreen is dereferenced unchecked and is empty again
// afterwards.
void RestoreBrowserScreen() {
  toolkit::RestoreRectangle(*SavedScreen);
  SavedScreen.reset();
}

namespace {

constexpr uint16_t BackspaceKey = 0x0E08;

// Space goes on to the next picture of the list, Backspace back to the one
// before; 0 for any other key.
int StepOf(uint16_t key) {
  if (uint8_t(key) == ' ') return 1;
  return key == BackspaceKey ? -1 : 0;
}

// The nearest file entry from n on in the direction of step (folders are
// passed over); 0 when there is none, or n is no entry of the list.
uint16_t PictureBeside(uint16_t n, int step) {
  if (n == 0) return 0;
  for (int k = n + step; k >= 1 && k <= DirList->Count(); k += step) {
    const toolkit::DirEntry& entry = DirList->Entry(uint16_t(k));
    if (!(entry.Attr & dos::Directory) && entry.Name != "..") return uint16_t(k);
  }
  return 0;
}

// What a single view's steps met on their way, for the status row once it
// ends: the entry found changed on the disk (which ends the view), the last
// file passed over as no GIF file.
struct StepNotes {
  std::string Changed;
  std::string NotGif;
};

// The picture a step from entry n lands on: the nearest file entry in the
// step's direction that still is the file listed and a GIF file. A file
// that is no GIF file is passed over with the viewer's beep; 0 at the end
// of the list, or at an entry that changed on the disk since the list was
// read (noted: the list no longer says what comes next).
uint16_t StepTarget(uint16_t n, int step, StepNotes& notes) {
  for (uint16_t k = PictureBeside(n, step); k != 0; k = PictureBeside(k, step)) {
    const std::string path = DirList->EntryPath(k);
    uint8_t attr = 0;
    const uint16_t error = dos::GetAttributes(path, attr);
    if (error == dos::InvalidDiskChange) {
      notes.Changed = DirList->EntryName(k);
      return 0;
    }
    if (error == 0 && viewer::IsGifFile(path)) return k;
    viewer::Beep();
    notes.NotGif = DirList->EntryName(k);
  }
  return 0;
}

// A single view of the picture at path, entry n of the list (0: none). At
// the picture the viewer's keys move and fit it; Space and Backspace show
// the next and previous picture (its comments first), with the tone at the
// ends of the list; any other key returns to the browser, the highlight on
// the picture shown last. A file that is not a GIF file has had its tone and
// pause: the status row names it at once, with no key waited for, and the
// next key typed after it showed acts in the list. A step onto an entry that
// changed on the disk ends the view as Enter on it would: the status row
// says so and the folder is read again.
void ViewEntry(uint16_t n, std::string path) {
  SaveBrowserScreen();
  bool notGif = false;
  StepNotes notes;
  for (;;) {
    const viewer::ViewEnding ending = viewer::ViewGifFile(path, viewer::PlayUntilKey, viewer::PictureKeys::MoveAndFit);
    const bool shown = ending != viewer::ViewEnding::Aborted;
    notGif = FoundNoGifFile(ending);
    if (!shown) break;
    uint16_t key = 0, next = 0;
    for (;;) {
      key = viewer::ReadPictureKey();
      const int step = StepOf(key);
      if (step == 0) break;
      next = StepTarget(n, step, notes);
      if (next != 0 || !notes.Changed.empty()) break;
      toolkit::ErrorTone();
    }
    const bool commented = viewer::ShowCommentsAfter(key);
    if (next == 0) {
      if (commented && notes.Changed.empty()) platform::ReadKey();  // the comments, then any key
      break;
    }
    n = next;
    path = DirList->EntryPath(n);
  }
  display::LeaveGraphicsMode();
  RestoreBrowserScreen();
  if (n != 0 && n != DirList->Current()) {
    DirList->SetCurrent(n);
    DirList->Draw();
  }
  if (!notes.Changed.empty()) {
    ReportFailure(notes.Changed + " " + DosErrorText(dos::InvalidDiskChange));
    return ReadDirectoryAgain({notes.Changed});
  }
  if (!notes.NotGif.empty()) ShowMessage(notes.NotGif + " is not a GIF file");
  if (!notGif) return;
  toolkit::DropTypedAhead();
  ShowMessage(path.substr(path.find_last_of('\\') + 1) + " is not a GIF file");
}

}  // namespace

bool FoundNoGifFile(viewer::ViewEnding ending) {
  return ending == viewer::ViewEnding::Aborted && !viewer::GifSignature.empty() && !viewer::SignatureValid();
}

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
  ViewEntry(first, paths[0]);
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
  ViewEntry(n, path);
}

}  // namespace shell
