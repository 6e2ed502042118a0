// libFuzzer target: ViewGifFile over arbitrary bytes on a fresh emulated PC
// with a virtual clock, the bytes written as C:\FUZZ.GIF; an animation plays
// a dozen frames, a picture larger than the screen (an animation while it
// plays) is moved, fitted and moved back by the keys of a single view. The picture information of the same
// bytes must agree with what the view found.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "display/display.h"
#include "fuzz_folder.h"
#include "machine/dos/drives.h"
#include "machine/pc/pc.h"
#include "platform/dos.h"
#include "support/reset.h"
#include "support/viewer_pc.h"
#include "viewer/animation.h"
#include "viewer/frame_scan.h"
#include "viewer/picture_info.h"
#include "viewer/viewer.h"
#include "viewer/viewport.h"

namespace {

// The moving keys of a single view: End, Left, Z, Z, Home (drawn again in
// video memory or from the file or the copy of an animation's logical
// screen, reduced, and at full size again).
constexpr uint16_t MovingKeys[] = {0x4F00, 0x4B00, 0x2C7A, 0x2C7A, 0x4700};

// Lets an animation play some frames (and loops), then stops it as a key
// would; every blocking wait gets Esc. An animation that the keys may move
// gets the moving keys while it plays, one at each of its first frames'
// waits and Right while a frame is decoded, and must stay in its graphics
// mode.
class PlayingHost : public pc::Host {
 public:
  void Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t) override {
    const bool movable = viewer::Animation.Playing && viewer::Viewport.Movable;
    if (kind == pc::WaitKind::Timed && movable && !display::GraphicsActive) abort();
    if (kind == pc::WaitKind::Poll && movable && !typed_ && viewer::Animation.FramesDrawn == 2 && !pc.HasKey()) {
      pc.PushKey(0x4D00);
      typed_ = true;
    }
    if (kind != pc::WaitKind::Timed || pc.HasKey()) return;
    ++timedWaits_;
    if (movable && timedWaits_ <= int(std::size(MovingKeys))) pc.PushKey(MovingKeys[timedWaits_ - 1]);
    if (timedWaits_ > 12) pc.PushKey(0x011B);
  }

 private:
  int timedWaits_ = 0;
  bool typed_ = false;
};

// The picture information agrees with the view: a picture shown is a GIF
// file, told an animation by the same records before its first image; the
// scan of an animation's frames and the information meet the same end (the
// trailer, or the end of the file). A still picture's data end at its
// decoder's end code, which the information does not look for: the view may
// take the bytes after it for blocks, the information passes over every
// sub-block, so their ends are not compared.
void CheckPictureInfo(bool shown) {
  viewer::PictureInfoRecord info;
  if (viewer::ReadPictureInfo("C:\\FUZZ.GIF", info) != 0) abort();
  if (shown && (!info.IsGif || info.Animation != viewer::Animation.Playing)) abort();
  if ((viewer::FrameScan.Cut && info.Complete) || (viewer::FrameScan.TrailerRead && !info.Complete)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(fuzzing::Folder() / "FUZZ.GIF", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  pc::Pc machine("vga");
  machine.UseVirtualClock(true);
  PlayingHost host;
  machine.SetHost(&host);
  pc::SetCurrent(&machine);
  testsupport::PrepareViewerPc(fuzzing::Folder());
  const bool shown = viewer::ViewGifFile("C:\\FUZZ.GIF", viewer::PlayUntilKey, viewer::PictureKeys::MoveAndFit) !=
                     viewer::ViewEnding::Aborted;
  // True leaves the picture's mode on, false leaves text mode.
  if (shown != display::GraphicsActive) abort();
  // A still picture: a picture that cannot be drawn again is left in text
  // mode and moves no more. An animation is movable only while it plays.
  if (viewer::Animation.Playing && viewer::Viewport.Movable) abort();
  for (uint16_t key : MovingKeys) {
    if (!viewer::Viewport.Movable) break;
    if (!viewer::MovePicture(key)) abort();
    if (viewer::Viewport.Movable != display::GraphicsActive) abort();
  }
  viewer::ShowCommentsAfter(0x011B);
  display::LeaveGraphicsMode();
  CheckPictureInfo(shown);
  testsupport::ResetProgramAndMachine();  // closes the picture
  machine.SetHost(nullptr);
  pc::SetCurrent(nullptr);
  return 0;
}
