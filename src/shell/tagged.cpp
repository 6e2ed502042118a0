#include "shell/tagged.h"

#include <algorithm>
#include <string>
#include <vector>

#include "display/display.h"
#include "platform/dos.h"
#include "platform/timer.h"
#include "shell/browser.h"
#include "shell/status.h"
#include "shell/view.h"
#include "toolkit/typeahead.h"
#include "viewer/viewer.h"

namespace shell {
namespace {

// The slide delay runs in steps this long, so that Esc or a break ends it
// soon.
constexpr uint32_t SlideStep = 100;

// The files of a run that were no GIF files (each had its beep and its
// empty screen): "A.GIF is not a GIF file", "A.GIF and 2 more are not GIF
// files"; "" for none.
std::string NotGifText(const std::vector<std::string>& names) {
  if (names.empty()) return "";
  if (names.size() == 1) return names[0] + " is not a GIF file";
  return names[0] + " and " + std::to_string(names.size() - 1) + " more are not GIF files";
}

// Graphics mode is left once, after the last picture; then the browser
// screen comes back. The pictures shown lose their tags; the status row says
// how far a run stopped before its last picture went, which files were no
// GIF files, what failed and what was deleted for good.
void EndTaggedRun(const std::vector<uint16_t>& shown, uint32_t walked, uint32_t total,
                  const std::vector<std::string>& notGif, const std::string& failure = "", uint32_t forGood = 0) {
  display::LeaveGraphicsMode();
  RestoreBrowserScreen();
  for (uint16_t n : shown) DirList->Untag(n);
  std::string said = walked < total ? StoppedText(walked, total, "shown") : "";
  if (!notGif.empty()) said += (said.empty() ? "" : "; ") + NotGifText(notGif);
  if (forGood > 0) said += (said.empty() ? "" : "; ") + ForGoodText(std::to_string(forGood), forGood);
  if (failure.empty()) {
    if (!said.empty()) ShowMessage(said);
  } else {
    ReportFailure(said.empty() ? failure : said + "; " + failure);
  }
}

void SlideWait(toolkit::RunWatch& watch) {
  for (uint32_t waited = 0; waited < SlideDelay && !watch.Stopped(); waited += SlideStep)
    platform::Delay(std::min(SlideStep, SlideDelay - waited));
}

}  // namespace

void ViewTagged(uint8_t) {
  const uint32_t total = CountTagged();
  if (total == 0) return ShowNothingTagged();
  SaveBrowserScreen();
  std::vector<uint16_t> shown;
  uint32_t walked = 0;
  std::string failure;   // a delete that failed
  std::string changed;   // the entry of a picture changed on the disk
  uint32_t forGood = 0;  // the pictures deleted for good, where no trash took them
  std::vector<std::string> notGif;
  {
    toolkit::RunWatch watch;
    uint16_t n = DirList->FirstTagged();
    while (n <= DirList->Count()) {
      std::string path = DirList->EntryPath(n);
      if (FoundNoGifFile(viewer::ViewGifFile(path))) notGif.push_back(DirList->EntryName(n));
      shown.push_back(n);
      ++walked;
      // A break during the picture: no key to wait for. The key that ended
      // an animation is the one after the picture.
      if (watch.BreakCame()) break;
      uint8_t key = static_cast<uint8_t>(watch.ReadKey() & 0xFF);
      if (watch.Stopped()) break;
      if (key != 'D' && key != 'd') {
        n = DirList->NextTagged(n);
      } else if (bool gone = false; uint16_t error = dos::DeleteFile(path, &gone)) {
        failure = DirList->EntryName(n) + " not deleted: " + DosErrorText(error);
        if (error == dos::InvalidDiskChange) changed = DirList->EntryName(n);
        n = DirList->NextTagged(n);
      } else {
        forGood += gone;
        shown.pop_back();
        DirList->RemoveEntry(n);
        n = DirList->NextTagged(n - 1);  // the entries behind moved up into n
      }
    }
  }
  EndTaggedRun(shown, walked, total, notGif, failure, forGood);
  if (!changed.empty()) ReadDirectoryAgain({changed});
}

void SlideShow(uint8_t) {
  const uint32_t total = CountTagged();
  if (total == 0) return ShowNothingTagged();
  SaveBrowserScreen();
  std::vector<uint16_t> shown;
  std::vector<std::string> notGif;
  {
    toolkit::RunWatch watch;
    for (uint16_t n = DirList->FirstTagged(); n <= DirList->Count(); n = DirList->NextTagged(n)) {
      // An animation plays through the wait itself.
      if (FoundNoGifFile(viewer::ViewGifFile(DirList->EntryPath(n), SlideDelay)))
        notGif.push_back(DirList->EntryName(n));
      shown.push_back(n);
      if (!viewer::PlayedThroughWait()) SlideWait(watch);
      if (watch.Stopped()) break;
    }
  }
  EndTaggedRun(shown, uint32_t(shown.size()), total, notGif);
}

}  // namespace shell
