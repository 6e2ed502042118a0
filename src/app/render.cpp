#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

#include "app/drives.h"
#include "app/options.h"
#include "app/run.h"
#include "display/display.h"
#include "host/headless/headless.h"
#include "host/headless/shots.h"
#include "host/keys.h"
#include "machine/dos/drives.h"
#include "machine/pc/pc.h"
#include "platform/dos.h"
#include "shell/startup.h"
#include "toolkit/screen.h"
#include "viewer/animation.h"
#include "viewer/gif_stream.h"
#include "viewer/viewer.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The display's figures at one moment: the picture's mode, or the text mode
// when the screen shows text (no picture, or a view aborted).
struct Picture {
  uint8_t mode;
  uint16_t width, height, colors, chipset;
};

// The rows at the 4:3 shape the monitor shows them in: repeated (nearest
// row) up to three quarters of their width; as they are when they have that
// shape already, or are taller.
pc::IndexedRows AtDisplayShape(pc::IndexedRows rows) {
  const int height = rows.width * 3 / 4, from = rows.height;
  if (height <= from) return rows;
  rows.height = height;
  rows.row = [row = std::move(rows.row), from, height](int y) { return row(y * from / height); };
  return rows;
}

// Writes OUT.png of the screen as it stands, straight from the PC's screen
// (a frame is megabytes), and gives the display's figures.
Picture KeepScreen(const pc::Pc& machine, const RenderOptions& options) {
  pc::IndexedRows rows = machine.ScanOutIndexedRows();
  const Picture picture = display::GraphicsActive ? Picture{viewer::CurrentMode, display::DisplayState.ScreenWidth,
                                                            display::DisplayState.ScreenHeight,
                                                            display::DisplayState.ColorCount, display::ChipsetId}
                                                  : Picture{uint8_t(toolkit::Screen.CurrentMode), uint16_t(rows.width),
                                                            uint16_t(rows.height), 16, display::ChipsetId};
  host::WritePng(options.aspect ? AtDisplayShape(std::move(rows)) : rows, options.out);
  return picture;
}

// A headless screen that keeps the picture as it stands when the finished
// picture's tone sounds: the first 440 Hz tone while a graphics mode is on
// (the failure beeps come after graphics mode is left, the not-a-GIF beep
// before it is entered); for an animation that is after the last frame of
// its first loop. A file cut short sounds a second tone there. Asked for
// frame K of an animation, it keeps the screen while frame K is shown
// instead (its delay, or the tone for the loop's last frame). Either way an
// animation is stopped at the tone, as by a key; until then its frames take
// their time on the virtual clock. The picture is written then; a failure
// to write it is kept for after the view.
class RenderHost : public host::HeadlessHost {
 public:
  explicit RenderHost(const RenderOptions& options) : options_(options) {}
  void ToneOn(pc::Pc& machine, uint16_t hertz) override {
    if (hertz != 440 || !display::GraphicsActive) return;
    const bool playing = viewer::Animation.Playing;
    if (std::exchange(beeped_, true)) return;
    if (!finished && (!options_.frame || (playing && FrameShown()))) Keep(machine);
    if (playing) machine.PushKey(host::BiosKeyWord(host::PcKey::Esc, 0));
  }
  void Pump(pc::Pc& machine, pc::WaitKind kind, uint32_t milliseconds) override {
    if (kind != pc::WaitKind::Timed) return host::HeadlessHost::Pump(machine, kind, milliseconds);
    if (!finished && FrameShown()) Keep(machine);
  }
  std::optional<Picture> finished;
  std::exception_ptr unwritten;

 private:
  bool FrameShown() const { return options_.frame && viewer::Animation.FramesDrawn == *options_.frame; }
  void Keep(const pc::Pc& machine) {
    try {
      finished = KeepScreen(machine, options_);
    } catch (...) {
      finished = Picture{};
      unwritten = std::current_exception();
    }
  }
  const RenderOptions& options_;
  bool beeped_ = false;
};

// result= says whether the picture was shown (read to its trailer or cut
// short), ended= how the view ended.
std::string SummaryLine(const Picture& p, viewer::ViewEnding ending) {
  constexpr const char* kEndings[] = {"trailer", "cut", "abort"};
  const bool result = ending != viewer::ViewEnding::Aborted;
  char mode[8];
  std::snprintf(mode, sizeof mode, "%02X", p.mode);
  return "mode=" + std::string(mode) + "h " + std::to_string(p.width) + "x" + std::to_string(p.height) +
         " colors=" + std::to_string(p.colors) + " chipset=" + std::string(display::Chipsets[p.chipset].Name) +
         " result=" + (result ? "true" : "false") + " ended=" + kEndings[int(ending)] +
         (viewer::Animation.Playing ? " frames=" + std::to_string(viewer::Animation.FramesDrawn) : "");
}

int Render(const RenderOptions& options, std::ostream& out) {
  pc::Pc machine(options.adapter);
  RequirePictureFile(options.file);
  // OUT.png is written over: never over the picture itself (the same name, a link to it).
  std::error_code sameError;
  if (fs::equivalent(options.file, options.out, sameError)) {
    throw UsageError("\"" + options.out.string() + "\" is the picture \"" + options.file.string() + "\" itself");
  }
  const fs::path folder = fs::absolute(options.file).parent_path();
  dos::MapDrive('C', folder);
  dos::SetCurrentDrive('C');
  const std::optional<std::string> path = DosPathOf('C', folder, options.file);
  if (!path) throw UsageError("\"" + options.file.string() + "\" has no DOS name");
  if (options.svga) setenv("SVGA", options.svga->c_str(), 1);

  pc::SetCurrent(&machine);
  RenderHost screen(options);
  screen.Attach(machine);
  toolkit::ReReadScreenState();
  shell::ChooseChipset();
  const viewer::ViewEnding ending = viewer::ViewGifFile(*path);
  machine.SetHost(nullptr);
  pc::SetCurrent(nullptr);
  if (screen.unwritten) std::rethrow_exception(screen.unwritten);
  if (options.frame && !viewer::Animation.Playing) {
    throw UsageError("--frame: " + options.file.string() + " is no animation");
  }
  // frames= counts the frames shown: all of the first loop's, or those
  // before the view was aborted or the file ended.
  if (options.frame && !screen.finished) {
    throw UsageError("--frame " + std::to_string(*options.frame) + ": " + options.file.string() + " shows " +
                     std::to_string(viewer::Animation.FramesDrawn) + " frames");
  }
  // No moment kept: the screen as the view left it.
  const Picture picture = screen.finished ? *screen.finished : KeepScreen(machine, options);
  out << SummaryLine(picture, ending) << '\n';
  return ending == viewer::ViewEnding::Trailer ? 0 : 1;
}

}  // namespace

int RunRender(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  return Guarded(err, "gifdesk-render", [&] {
    const RenderOptions options = ParseRenderOptions(args);
    if (!options.help) return Render(options, out);
    out << RenderUsage();
    return 0;
  });
}

}  // namespace app
