#include "host/terminal/terminal_host.h"

#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "host/keys.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/picture_painter.h"
#include "host/terminal/terminal_modes.h"
#include "host/terminal/terminal_probe.h"
#include "host/terminal/text_painter.h"

namespace host {

namespace {

// The 80x25 text screen, one row of it left out where the terminal has 24.
constexpr int kNeededColumns = 80, kNeededRows = 24;
constexpr uint32_t kDefaultEscapeMs = 50;
constexpr int kProbeWaitMs = 500;
constexpr uint64_t kTextIntervalMs = 20, kPictureIntervalMs = 150;

// The mouse reports presses, releases and every motion (1000, 1002, 1003:
// a terminal without the later modes keeps the earlier), in the SGR form
// (1006).
constexpr const char* kEnter = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
// Cleared before the alternate screen is left, for terminals that have none.
constexpr const char* kLeave =
    "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[2J\x1b[H\x1b[?7h\x1b[?25h\x1b[?1049l";

uint64_t NowMs() {
  return uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// GIFDESK_ESCDELAY: how long (ms) an Esc waits for the rest of a sequence.
uint32_t EscapeMs() {
  const char* value = std::getenv("GIFDESK_ESCDELAY");
  if (!value || !*value) return kDefaultEscapeMs;
  char* end = nullptr;
  const long ms = std::strtol(value, &end, 10);
  if (*end != '\0' || ms < 0) return kDefaultEscapeMs;
  return uint32_t(std::min(ms, 10000L));
}

bool WindowSize(int fd, winsize& size) { return ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0; }

}  // namespace

struct TerminalHost::Impl {
  Impl(int in, int out, const TerminalEnvironment& environment)
      : inFd(in),
        outFd(out),
        modes(in, out, kEnter, kLeave),
        decoder(EscapeMs()),
        picture(Probe(environment)),
        text(picture.Options().depth) {
    ReadGeometry();
  }

  PictureOptions Probe(const TerminalEnvironment& environment);
  void ReadGeometry();
  void ReadInput(int timeoutMs, bool wake);
  void Drain(pc::Pc& pc, int timeoutMs);
  void DeliverMouse(pc::Pc& pc, const std::vector<MouseReport>& reports) const;
  int WaitMs() const;
  void Present(pc::Pc& pc, bool atOnce);
  bool Fits() const;
  bool ShowSizeNote();

  // Probe, run while picture is built, uses every member above picture.
  int inFd, outFd;
  TerminalModes modes;
  KeyDecoder decoder;
  TerminalReplies replies;
  bool inputClosed = false;
  PicturePainter picture;
  TextPainter text;
  TerminalGeometry geometry;
  bool redraw = true;      // the terminal no longer shows what was presented
  bool sizeNoted = false;  // the too-small note is on the terminal
  int rowLeftOut = -1;     // the text screen's row the terminal does not show
  uint64_t shownVideo = 0, shownMode = 0;
  uint64_t lastPresentMs = 0, pictureCostMs = 0;
};

// Asks, then reads answers until the device attributes arrive or the wait is
// over. Keys typed meanwhile stay in the decoder for the program.
PictureOptions TerminalHost::Impl::Probe(const TerminalEnvironment& environment) {
  modes.Write(ProbeQueries(environment));
  const uint64_t end = NowMs() + kProbeWaitMs;
  for (uint64_t now = NowMs(); !decoder.Replies().deviceAttributes && !inputClosed && now < end; now = NowMs())
    ReadInput(int(end - now), false);
  replies = decoder.Replies();
  if (replies.kittyKeyboardFlags >= 0) modes.Extend("\x1b[>1u", "\x1b[<u");
  // Alt as an Esc prefix where the terminal would set the top bit instead.
  if (replies.metaSendsEscape == 0) modes.Extend("\x1b[?1036h", "\x1b[?1036l");
  PictureOptions options = ChoosePicture(environment, replies);
  if (options.graphics == Graphics::Kitty) modes.Extend("", PicturePainter(options).Clear());
  return options;
}

void TerminalHost::Impl::ReadGeometry() {
  winsize size{};
  if (!WindowSize(outFd, size)) return;
  geometry.columns = size.ws_col;
  geometry.rows = size.ws_row;
  if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
    geometry.cellWidth = std::max(1, size.ws_xpixel / size.ws_col);
    geometry.cellHeight = std::max(1, size.ws_ypixel / size.ws_row);
  } else if (replies.cellWidth > 0 && replies.cellHeight > 0) {
    geometry.cellWidth = replies.cellWidth;
    geometry.cellHeight = replies.cellHeight;
  }
}

// Waits up to timeoutMs (-1 for ever) for input, or also for a resize or a
// continue when wake is set, and gives what the terminal sent to the decoder.
void TerminalHost::Impl::ReadInput(int timeoutMs, bool wake) {
  if (inputClosed) return;
  pollfd p[2] = {{inFd, POLLIN, 0}, {modes.WakeFd(), POLLIN, 0}};
  if (::poll(p, wake ? 2 : 1, timeoutMs) <= 0 || !(p[0].revents & (POLLIN | POLLHUP | POLLERR))) return;
  char buffer[4096];
  const ssize_t n = ::read(inFd, buffer, sizeof buffer);
  if (n > 0) decoder.Feed(std::string_view(buffer, size_t(n)), NowMs());
  inputClosed = n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN);
}

// Reads what the terminal sent, notices resizes and continues, and hands
// finished keys to the PC.
void TerminalHost::Impl::Drain(pc::Pc& pc, int timeoutMs) {
  ReadInput(timeoutMs, true);
  const bool resized = modes.TakeResized();
  if (modes.TakeContinued() || resized) {
    ReadGeometry();
    redraw = true;
  }
  decoder.Tick(NowMs());
  // While the PC's screen does not fit, keys would act on what nobody sees:
  // only the keys that leave are taken.
  for (const uint16_t key : decoder.TakeKeys())
    if (Fits() || key == BiosKeyWord(PcKey::Esc, 0) || key == BiosKeyWord(PcKey::Character, Ctrl, 'c')) pc.PushKey(key);
  DeliverMouse(pc, decoder.TakeMouse());
}

// The mouse on the PC's screen as the terminal shows it: the text screen's
// cells where it is centred, the whole terminal over a picture. Outside the
// screen, and while it does not fit, only a release counts, so that no
// button stays down.
void TerminalHost::Impl::DeliverMouse(pc::Pc& pc, const std::vector<MouseReport>& reports) const {
  if (reports.empty()) return;
  const pc::TextScreen screen = pc.Text();
  const bool inText = screen.columns > 0;
  const int columns = inText ? screen.columns : geometry.columns, rows = inText ? screen.rows : geometry.rows;
  const int leftOut = inText ? rowLeftOut : -1;
  const ScreenOrigin origin =
      inText ? CentredOrigin(columns, rows - (leftOut >= 0), geometry.columns, geometry.rows) : ScreenOrigin{0, 0};
  for (const MouseReport& report : reports) {
    const int column = report.column - origin.left, shownRow = report.row - origin.top;
    const int row = leftOut >= 0 && shownRow >= leftOut ? shownRow + 1 : shownRow;
    const bool inside = Fits() && column >= 0 && column < columns && row >= 0 && row < rows;
    if (!inside && report.kind != MouseReport::Release) continue;
    if (inside) pc.MouseMoved(column, columns, row, rows);
    switch (report.kind) {
      case MouseReport::Press: pc.MouseButton(report.button, true); break;
      case MouseReport::Release: pc.MouseButton(report.button, false); break;
      case MouseReport::Wheel: pc.MouseWheel(report.notches); break;
      case MouseReport::Motion: break;
    }
  }
}

// How long a blocking wait may sleep: until a lone Esc is due, else until
// something arrives.
int TerminalHost::Impl::WaitMs() const {
  const std::optional<uint64_t> due = decoder.Deadline();
  if (!due) return -1;
  const uint64_t now = NowMs();
  return *due > now ? int(*due - now) : 0;
}

bool TerminalHost::Impl::Fits() const { return geometry.columns >= kNeededColumns && geometry.rows >= kNeededRows; }

// While the terminal is smaller than the PC's screen, one line says so.
bool TerminalHost::Impl::ShowSizeNote() {
  if (Fits()) {
    if (sizeNoted) redraw = true;
    sizeNoted = false;
    return false;
  }
  if (!sizeNoted || redraw) {
    const std::string note = "gifdesk needs " + std::to_string(kNeededColumns) + "x" + std::to_string(kNeededRows) +
                             "; this terminal is " + std::to_string(geometry.columns) + "x" +
                             std::to_string(geometry.rows) + "; Esc leaves";
    modes.Write("\x1b[?25l" + picture.Clear() + "\x1b[H\x1b[0m" + note);
    sizeNoted = true;
    redraw = false;
  }
  return true;
}

void TerminalHost::Impl::Present(pc::Pc& pc, bool atOnce) {
  const bool modeChanged = pc.ModeChanges() != shownMode;
  if (!redraw && !modeChanged && pc.VideoChanges() == shownVideo) return;
  if (ShowSizeNote()) return;
  const uint64_t now = NowMs();
  const bool inText = pc.InTextMode();
  // While a picture is drawn, it is shown again only after eight times what
  // showing it cost the last time, so that drawing stays fast.
  const uint64_t interval = inText ? kTextIntervalMs : std::max(kPictureIntervalMs, 8 * pictureCostMs);
  if (!atOnce && !modeChanged && !redraw && now - lastPresentMs < interval) return;
  std::string out;
  if (modeChanged || redraw) {
    out = picture.Clear();
    text.Forget();
  }
  shownVideo = pc.VideoChanges();
  shownMode = pc.ModeChanges();
  if (inText) {
    const pc::TextScreen screen = pc.Text();
    rowLeftOut = RowLeftOut(screen, geometry.rows);
    out += text.Paint(WithoutRow(screen, rowLeftOut), geometry.columns, geometry.rows, pc.BiosMode() == 0x07);
  } else {
    out += picture.Paint(pc.ScanOut(), geometry);
  }
  modes.Write(out);
  redraw = false;
  lastPresentMs = NowMs();
  // What a picture costs to encode and to get through to the terminal.
  if (!inText) pictureCostMs = lastPresentMs - now;
}

TerminalHost::TerminalHost(int inFd, int outFd)
    : impl_(std::make_unique<Impl>(inFd, outFd, TerminalEnvironment::FromProcess())) {}

TerminalHost::~TerminalHost() = default;

std::string TerminalHost::SizeProblem(int outFd) {
  winsize size{};
  if (!WindowSize(outFd, size)) return {};
  if (size.ws_col >= kNeededColumns && size.ws_row >= kNeededRows) return {};
  return "needs a terminal of at least " + std::to_string(kNeededColumns) + "x" + std::to_string(kNeededRows) +
         "; this one is " + std::to_string(size.ws_col) + "x" + std::to_string(size.ws_row);
}

// A blocking wait lasts until a key is waiting, an idle call until a key or
// the mouse came.
void TerminalHost::Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t) {
  Impl& t = *impl_;
  const uint64_t seen = pc.InputEvents();
  t.Drain(pc, 0);
  t.Present(pc, kind != pc::WaitKind::Poll);
  // With the input gone, a timed key wait ends as a blocking one does: on Esc.
  if (kind == pc::WaitKind::Timed && t.inputClosed && !pc.HasKey()) pc.PushKey(BiosKeyWord(PcKey::Esc, 0));
  if (kind != pc::WaitKind::Block && kind != pc::WaitKind::Idle) return;
  while (!pc.HasKey() && !t.inputClosed && (kind == pc::WaitKind::Block || pc.InputEvents() == seen)) {
    t.Drain(pc, t.WaitMs());
    t.Present(pc, true);
  }
}

void TerminalHost::ToneOn(pc::Pc&, uint16_t) { impl_->modes.Write("\a"); }

}  // namespace host
