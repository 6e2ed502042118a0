// What every part of the viewer shares during one view: the byte source, the
// row stepper slot, the abort and the two small sound and keyboard routines.
#pragma once
#include <cstdint>

namespace viewer {

using ByteSourceProc = uint8_t (*)();
using HeldBytesProc = uint16_t (*)(uint8_t* to, uint16_t count);
using RowStepperProc = void (*)();

// The next byte of the open GIF file; set by ViewGifFile to BufferedByteReader
// at the start of every view.
extern ByteSourceProc ByteSource;
// ByteSource's bulk entry: copies up to count of the bytes that ByteSource
// would deliver next and already holds in memory, and advances past them;
// returns how many, 0 when the next byte needs a ByteSource call. Set
// together with ByteSource; null for a source without one.
extern HeldBytesProc HeldBytes;
// Called by the decoder for every full RowBuffer; set by ViewGifFile to StepRow.
extern RowStepperProc RowStepper;

constexpr uint16_t ReadBufferSize = 8192;

// The next byte of the file, read in blocks of ReadBufferSize. At the end of
// the file the view ends: as an abort with two beeps while no graphics mode is
// on, else at once with what was drawn kept on the screen.
uint8_t BufferedByteReader();
// BufferedByteReader's bulk entry: the bytes left in the read buffer.
uint16_t BufferedHeldBytes(uint8_t* to, uint16_t count);

// Thrown by the byte source when the file ends after the picture was begun;
// caught by ViewGifFile, which keeps what was drawn, and by the scan of an
// animation, which plays the frames the file holds.
struct FileEndedSignal {};

// The file position of the next byte that BufferedByteReader delivers.
uint32_t GifFilePosition();
// Opens the view's file again, so that the next byte delivered is the one at
// position (an animation's first frame, for its next loop).
void RewindGifFile(uint32_t position);
// The view's file opened a second time at position, for reading ahead of
// what the first reading position reads (an animation's frames, scanned
// ahead of the frame drawn). SwitchReadingPosition makes ByteSource and the
// file functions above read at the other position.
void OpenSecondPosition(uint32_t position);
void SwitchReadingPosition();
// Reads at the second position for as long as it lives, whichever way the
// scope is left.
struct AtSecondPosition {
  AtSecondPosition() { SwitchReadingPosition(); }
  ~AtSecondPosition() { SwitchReadingPosition(); }
  AtSecondPosition(const AtSecondPosition&) = delete;
  AtSecondPosition& operator=(const AtSecondPosition&) = delete;
};

// Leaves graphics mode, beeps twice when asked, and unwinds to ViewGifFile.
[[noreturn]] void AbortView(bool withBeep);

constexpr uint16_t BeepMs = 100;
// 440 Hz for BeepMs.
void Beep();

// The key word a Ctrl-Break leaves (and a Ctrl-C while the program's break
// handler is set): like Esc, it ends a wait of the viewer's.
constexpr uint16_t BreakKeyWord = 0x0000;

// True when a key is waiting and it is Esc; any other waiting key is dropped.
bool EscPressed();

}  // namespace viewer
