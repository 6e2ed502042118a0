// Viewing one file: the buffered byte source, the abort that unwinds back to
// ViewGifFile, and the beep and Esc test that the viewer shares.
#include "viewer/view.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "display/display.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "viewer/comments.h"
#include "viewer/gif_stream.h"
#include "viewer/placement.h"
#include "viewer/viewer.h"

namespace viewer {

namespace {

// Thrown by AbortView; caught only by ViewGifFile.
struct AbortSignal {};
// Thrown by the byte source when the file ends after the picture was begun;
// caught only by ViewGifFile, which keeps what was drawn.
struct FileEndedSignal {};

constexpr uint8_t EscCharacter = 27;

// The open file and its read buffer, for BufferedByteReader.
struct ViewFileRecord {
  dos::Handle GifFile = 0;
  uint8_t* ReadBuffer = nullptr;
  uint16_t BufPos = 999;  // 1-based position of the next byte
  uint16_t BufCount = 0;
};
ViewFileRecord ViewFile;

// Owns the per-view state: the read buffer's slot, the comment lines and the
// open file, each given up on every way out of the view.
class ViewScope {
 public:
  explicit ViewScope(uint8_t* buffer) {
    ViewFile = {};
    ViewFile.ReadBuffer = buffer;
    CommentLines.clear();
  }
  ~ViewScope() {
    CloseFile();
    CommentLines.clear();
    ViewFile = {};
  }
  ViewScope(const ViewScope&) = delete;
  ViewScope& operator=(const ViewScope&) = delete;

  bool Open(std::string_view path) {
    open_ = dos::OpenRead(path, ViewFile.GifFile) == 0;
    return open_;
  }
  // A close error is ignored.
  void CloseFile() {
    if (open_) dos::Close(ViewFile.GifFile);
    open_ = false;
  }

 private:
  bool open_ = false;
};

[[noreturn]] void FileEnded() {
  if (!display::GraphicsActive) AbortView(true);
  throw FileEndedSignal{};
}

}  // namespace

uint8_t BufferedByteReader() {
  if (ViewFile.BufPos > ViewFile.BufCount) {
    uint16_t got = 0;
    dos::Read(ViewFile.GifFile, ViewFile.ReadBuffer, ReadBufferSize, got);
    ViewFile.BufCount = got;
    ViewFile.BufPos = 1;
    if (got == 0) FileEnded();
  }
  return ViewFile.ReadBuffer[ViewFile.BufPos++ - 1];
}

uint16_t BufferedHeldBytes(uint8_t* to, uint16_t count) {
  if (ViewFile.BufPos > ViewFile.BufCount) return 0;
  const uint16_t taken = std::min(count, uint16_t(ViewFile.BufCount - ViewFile.BufPos + 1));
  std::memcpy(to, ViewFile.ReadBuffer + ViewFile.BufPos - 1, taken);
  ViewFile.BufPos = uint16_t(ViewFile.BufPos + taken);
  return taken;
}

void AbortView(bool withBeep) {
  if (display::GraphicsActive) display::LeaveGraphicsMode();
  if (withBeep) {
    Beep();
    Beep();
  }
  throw AbortSignal{};
}

void Beep() {
  platform::SoundOn(440);
  platform::Delay(100);
  platform::SoundOff();
}

bool EscPressed() {
  if (!platform::KeyPressed()) return false;
  return uint8_t(platform::ReadKey()) == EscCharacter;
}

bool ViewGifFile(std::string_view path) {
  ByteSource = BufferedByteReader;
  HeldBytes = BufferedHeldBytes;
  RowStepper = StepRow;
  const std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[ReadBufferSize]);
  if (!buffer) return false;
  ViewScope view(buffer.get());
  if (!view.Open(path)) return false;
  bool complete = true;
  try {
    ReadGifStream();
  } catch (const AbortSignal&) {
    return false;
  } catch (const FileEndedSignal&) {
    complete = false;
  }
  // A file cut short sounds the warning beeps instead of the success beep.
  Beep();
  if (!complete) Beep();
  view.CloseFile();
  if (!CommentLines.empty()) ShowComments();
  return true;
}

}  // namespace viewer
