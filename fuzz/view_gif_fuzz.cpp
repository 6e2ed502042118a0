// libFuzzer target: ViewGifFile over arbitrary bytes on a fresh emulated PC
// with a virtual clock, the bytes written as C:\FUZZ.GIF; an animation plays
// a dozen frames. The picture information of the same bytes must agree: a
// file the view read to its trailer is a GIF file read to its trailer.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "display/display.h"
#include "machine/dos/drives.h"
#include "machine/pc/pc.h"
#include "platform/dos.h"
#include "support/reset.h"
#include "support/viewer_pc.h"
#include "viewer/animation.h"
#include "viewer/picture_info.h"
#include "viewer/viewer.h"

namespace {

// The folder of drive C:, made once and removed when the run ends.
class FuzzFolder {
 public:
  FuzzFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gifdesk-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    path_ = pattern;
  }
  ~FuzzFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& Folder() {
  static const FuzzFolder folder;
  return folder.Path();
}

// Lets an animation play some frames (and loops), then stops it as a key
// would; every blocking wait gets Esc.
class PlayingHost : public pc::Host {
 public:
  void Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t) override {
    if (kind == pc::WaitKind::Timed && ++timedWaits_ > 12 && !pc.HasKey()) pc.PushKey(0x011B);
  }

 private:
  int timedWaits_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(Folder() / "FUZZ.GIF", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  pc::Pc machine("vga");
  machine.UseVirtualClock(true);
  PlayingHost host;
  machine.SetHost(&host);
  pc::SetCurrent(&machine);
  testsupport::PrepareViewerPc(Folder());
  const bool shown = viewer::ViewGifFile("C:\\FUZZ.GIF") != viewer::ViewEnding::Aborted;
  // True leaves the picture's mode on, false leaves text mode.
  if (shown != display::GraphicsActive) abort();
  display::LeaveGraphicsMode();
  viewer::PictureInfoRecord info;
  if (viewer::ReadPictureInfo("C:\\FUZZ.GIF", info) != 0) abort();
  // Read to its trailer: shown with the one finished picture's beep (a file
  // cut short sounds the two warning beeps instead, and is shown too), and
  // for an animation, not stopped before the scan of its frames reached it.
  const bool toTrailer =
      shown && machine.Tones().size() == 1 && (!viewer::Animation.Playing || viewer::FrameScan.TrailerRead);
  if (toTrailer && !(info.IsGif && info.Complete)) abort();
  testsupport::ResetProgramAndMachine();  // closes the picture
  machine.SetHost(nullptr);
  pc::SetCurrent(nullptr);
  return 0;
}
