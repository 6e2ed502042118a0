#include "shell/tagged.h"

#include "display/display.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "shell/browser.h"
#include "shell/view.h"
#include "viewer/viewer.h"

namespace shell {
namespace {

constexpr uint8_t Esc = 27;

// Graphics mode is left once, after the last picture; then the browser
// screen comes back and every tag goes, shown or not.
void EndTaggedRun() {
  display::LeaveGraphicsMode();
  RestoreBrowserScreen();
  DirList->UntagAll();
}

}  // namespace

void ViewTagged(uint8_t) {
  SaveBrowserScreen();
  uint16_t n = DirList->FirstTagged();
  while (n <= DirList->Count()) {
    std::string path = DirList->EntryPath(n);
    viewer::ViewGifFile(path);
    platform::WaitForKey();
    uint8_t key = static_cast<uint8_t>(platform::ReadKey() & 0xFF);
    if (key == Esc) break;
    if (key == 'D' || key == 'd') {
      dos::DeleteFile(path);
      DirList->RemoveEntry(n);
      n = DirList->NextTagged(n - 1);  // the entries behind moved up into n
    } else {
      n = DirList->NextTagged(n);
    }
  }
  EndTaggedRun();
}

void SlideShow(uint8_t) {
  SaveBrowserScreen();
  for (uint16_t n = DirList->FirstTagged(); n <= DirList->Count(); n = DirList->NextTagged(n)) {
    // An animation plays through the wait itself.
    viewer::ViewGifFile(DirList->EntryPath(n), SlideDelay);
    if (!viewer::PlayedThroughWait()) platform::Delay(SlideDelay);
  }
  EndTaggedRun();
}

}  // namespace shell
