// Viewing one file: the buffered byte source, the abort that unwinds back to
// ViewGifFile, and the beep and Esc test that the viewer shares.
#include "viewer/view.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <list>
#include <memory>
#include <new>
#include <string>

#include "display/display.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "viewer/animation.h"
#include "viewer/comments.h"
#include "viewer/fit.h"
#include "viewer/gif_stream.h"
#include "viewer/placement.h"
#include "viewer/viewer.h"
#include "viewer/viewport.h"

namespace viewer {

namespace {

// Thrown by AbortView; caught only by ViewGifFile.
struct AbortSignal {};
constexpr uint8_t EscCharacter = 27;

// The open file and its read buffer, for BufferedByteReader.
struct ViewFileRecord {
  std::string Path;
  bool Open = false;
  dos::Handle GifFile = 0;
  uint8_t* ReadBuffer = nullptr;
  uint16_t BufPos = 999;  // 1-based position of the next byte
  uint16_t BufCount = 0;
  uint32_t BufStart = 0;  // file position of the buffer's first byte
};
ViewFileRecord ViewFile;
// The second reading position of an animation, while the other one reads.
ViewFileRecord ScanFile;
std::unique_ptr<uint8_t[]> ScanBuffer;

bool OpenGifFile() {
  ViewFile.Open = dos::OpenRead(ViewFile.Path, ViewFile.GifFile) == 0;
  return ViewFile.Open;
}

// A close error is ignored.
void CloseGifFile() {
  if (ViewFile.Open) dos::Close(ViewFile.GifFile);
  ViewFile.Open = false;
}

// Owns the per-view state: the read buffer's slot, the open files and an
// animation's screen copies, each given up on every way out of the view.
class ViewScope {
 public:
  ViewScope(uint8_t* buffer, std::string_view path) {
    ViewFile = ScanFile = {};
    ViewFile.Path = path;
    ViewFile.ReadBuffer = buffer;
  }
  ~ViewScope() {
    CloseGifFile();
    std::swap(ViewFile, ScanFile);
    CloseGifFile();
    ScanBuffer.reset();
    ReleaseAnimation();
    ViewFile = ScanFile = {};
  }
  ViewScope(const ViewScope&) = delete;
  ViewScope& operator=(const ViewScope&) = delete;
};

// The next block of the file into the buffer; false at the end of the file.
bool ReadNextBlock() {
  ViewFile.BufStart += ViewFile.BufCount;
  uint16_t got = 0;
  dos::Read(ViewFile.GifFile, ViewFile.ReadBuffer, ReadBufferSize, got);
  ViewFile.BufCount = got;
  ViewFile.BufPos = 1;
  return got != 0;
}

[[noreturn]] void FileEnded() {
  if (!display::GraphicsActive) AbortView(true);
  throw FileEndedSignal{};
}

}  // namespace

uint8_t BufferedByteReader() {
  if (ViewFile.BufPos > ViewFile.BufCount && !ReadNextBlock()) FileEnded();
  return ViewFile.ReadBuffer[ViewFile.BufPos++ - 1];
}

uint16_t BufferedHeldBytes(uint8_t* to, uint16_t count) {
  if (ViewFile.BufPos > ViewFile.BufCount) return 0;
  const uint16_t taken = std::min(count, uint16_t(ViewFile.BufCount - ViewFile.BufPos + 1));
  std::memcpy(to, ViewFile.ReadBuffer + ViewFile.BufPos - 1, taken);
  ViewFile.BufPos = uint16_t(ViewFile.BufPos + taken);
  return taken;
}

uint32_t GifFilePosition() { return ViewFile.BufStart + ViewFile.BufPos - 1; }

// The blocks before the one holding position are read and passed over; a
// file that cannot be opened again, or has become shorter, ends the view as
// a cut one does.
void RewindGifFile(uint32_t position) {
  CloseGifFile();
  ViewFile.BufStart = 0;
  ViewFile.BufCount = 0;
  if (!OpenGifFile()) FileEnded();
  do {
    if (!ReadNextBlock()) FileEnded();
  } while (position - ViewFile.BufStart >= ViewFile.BufCount);
  ViewFile.BufPos = uint16_t(position - ViewFile.BufStart + 1);
}

void OpenSecondPosition(uint32_t position) {
  if (!ScanBuffer) ScanBuffer.reset(new (std::nothrow) uint8_t[ReadBufferSize]);
  if (!ScanBuffer) AbortView(true);
  ScanFile = {};
  ScanFile.Path = ViewFile.Path;
  ScanFile.ReadBuffer = ScanBuffer.get();
  const AtSecondPosition second;
  RewindGifFile(position);
}

void SwitchReadingPosition() { std::swap(ViewFile, ScanFile); }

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
  platform::Delay(BeepMs);
  platform::SoundOff();
}

bool EscPressed() {
  if (!platform::KeyPressed()) return false;
  return uint8_t(platform::ReadKey()) == EscCharacter;
}

namespace {

// How a reading of the file ended.
enum class Reading { NotOpened, Aborted, Cut, ToTrailer };

// Reads the file at path with body under the abort point, through the
// buffered byte source and with stepper as the row stepper. An abort lets
// the comment lines go.
template <typename Body>
Reading ReadViewFile(std::string_view path, RowStepperProc stepper, Body body) {
  ByteSource = BufferedByteReader;
  HeldBytes = BufferedHeldBytes;
  RowStepper = stepper;
  const std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[ReadBufferSize]);
  if (!buffer) return Reading::NotOpened;
  ViewScope view(buffer.get(), path);
  if (!OpenGifFile()) return Reading::NotOpened;
  try {
    body();
  } catch (const AbortSignal&) {
    CommentLines.clear();
    return Reading::Aborted;
  } catch (const FileEndedSignal&) {
    return Reading::Cut;
  }
  return Reading::ToTrailer;
}

bool EndsPictureSilently(uint16_t key) { return uint8_t(key) == EscCharacter || key == BreakKeyWord; }

}  // namespace

ViewEnding ViewGifFile(std::string_view path, uint32_t playOnMs, PictureKeys keys) {
  GifSignature.clear();  // until this file's is read
  StartAnimationRecord(playOnMs);
  StartViewport(path, keys);
  CommentLines.clear();
  const Reading reading = ReadViewFile(path, StepRow, [] {
    ReadGifStream();
    Beep();
    PlayOn();
  });
  // An animation was movable while it played, over the copy now given up.
  if (Animation.Playing) EndMoving();
  if (reading == Reading::NotOpened || reading == Reading::Aborted) return ViewEnding::Aborted;
  // A file cut short sounds the warning beeps instead of the success beep.
  if (reading == Reading::Cut) {
    Beep();
    Beep();
  }
  if (!Animation.Playing) NoteMovable();
  // The picture stays until a key (an animation: the key that stopped it);
  // then the comments, unless that key is Esc or a break.
  if (keys == PictureKeys::EndView && !CommentLines.empty()) ShowCommentsAfter(platform::ReadKey());
  return reading == Reading::Cut ? ViewEnding::Cut : ViewEnding::Trailer;
}

bool IsGifFile(std::string_view path) {
  dos::Handle handle = 0;
  if (dos::OpenRead(path, handle) != 0) return false;
  std::array<char, 6> signature{};
  uint16_t got = 0;
  const bool read = dos::Read(handle, reinterpret_cast<uint8_t*>(signature.data()), 6, got) == 0;
  dos::Close(handle);
  return read && IsGifSignature(std::string_view(signature.data(), got));
}

bool ShowCommentsAfter(uint16_t key) {
  if (CommentLines.empty()) return false;
  if (!EndsPictureSilently(key)) ShowComments();
  CommentLines.clear();
  return true;
}

bool RedrawGifFile() {
  // The comments were read with the picture; they are not read twice.
  std::list<CommentLine> comments = std::move(CommentLines);
  // The scan starts again: delays met after a still's image do not make it
  // an animation the second time.
  StartAnimationRecord(Animation.PlayOnMs);
  Viewport.Redrawing = true;
  if (Viewport.Fitted) StartFit();
  const RowStepperProc stepper = Viewport.Fitted ? StepFitRow : Viewport.OnVirtual ? StepVirtualRow : StepPannedRow;
  const Reading reading = ReadViewFile(Viewport.Path, stepper, [] { ReadGifStream(); });
  const bool drawn = reading == Reading::Cut || reading == Reading::ToTrailer;
  if (Viewport.Fitted && drawn) DrawFit();
  ReleaseFit();
  Viewport.Redrawing = false;
  CommentLines = std::move(comments);
  if (reading == Reading::Aborted) CommentLines.clear();
  return drawn;
}

}  // namespace viewer
