#include "shell/tagged.h"

#include <algorithm>
#include <string>
#include <vector>

#include "display/display.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "shell/browser.h"
#include "shell/status.h"
#include "shell/view.h"
#include "toolkit/breaks.h"
#include "viewer/viewer.h"

namespace shell {
namespace {

constexpr uint8_t Esc = 27;
// The slide delay runs in steps this long, so that a break ends it soon.
constexpr uint32_t SlideStep = 100;

// Graphics mode is left once, after the last picture; then the browser
// screen comes back. Every tag goes, shown or not, unless a break stopped
// the run: then only the pictures shown lose theirs.
void EndTaggedRun(const toolkit::BreakWatch& watch, const std::vector<uint16_t>& shown) {
  display::LeaveGraphicsMode();
  RestoreBrowserScreen();
  if (!watch.Pressed()) return DirList->UntagAll();
  for (uint16_t n : shown) DirList->Untag(n);
}

void SlideWait(const toolkit::BreakWatch& watch) {
  for (uint32_t waited = 0; waited < SlideDelay && !watch.Pressed(); waited += SlideStep)
    platform::Delay(std::min(SlideStep, SlideDelay - waited));
}

}  // namespace

void ViewTagged(uint8_t) {
  SaveBrowserScreen();
  toolkit::BreakWatch watch;
  std::vector<uint16_t> shown;
  uint16_t refused = 0;  // the DOS error of a delete that failed
  std::string kept;      // and the name of its picture
  uint16_t n = DirList->FirstTagged();
  while (n <= DirList->Count() && !watch.Pressed()) {
    std::string path = DirList->EntryPath(n);
    viewer::ViewGifFile(path);
    shown.push_back(n);
    if (watch.Pressed()) break;  // during the picture: no key to wait for
    platform::WaitForKey();
    uint8_t key = static_cast<uint8_t>(platform::ReadKey() & 0xFF);
    if (key == Esc || watch.Pressed()) break;
    if (key != 'D' && key != 'd') {
      n = DirList->NextTagged(n);
    } else if (uint16_t error = dos::DeleteFile(path)) {
      refused = error;
      kept = DirList->EntryName(n);
      n = DirList->NextTagged(n);
    } else {
      shown.pop_back();
      DirList->RemoveEntry(n);
      n = DirList->NextTagged(n - 1);  // the entries behind moved up into n
    }
  }
  EndTaggedRun(watch, shown);
  if (refused != 0) ReportFailure(kept + " not deleted: " + DosErrorText(refused));
}

void SlideShow(uint8_t) {
  SaveBrowserScreen();
  toolkit::BreakWatch watch;
  std::vector<uint16_t> shown;
  for (uint16_t n = DirList->FirstTagged(); n <= DirList->Count() && !watch.Pressed(); n = DirList->NextTagged(n)) {
    // An animation plays through the wait itself.
    viewer::ViewGifFile(DirList->EntryPath(n), SlideDelay);
    shown.push_back(n);
    if (!viewer::PlayedThroughWait()) SlideWait(watch);
  }
  EndTaggedRun(watch, shown);
}

}  // namespace shell
