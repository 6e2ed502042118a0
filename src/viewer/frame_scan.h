// The scan of an animation: the markers before its first image, then each
// frame's control and place in the file, found by a second reading position
// one frame ahead of the frame drawn, so that nothing is kept of the frames
// but the first and the next, whatever the file holds.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "viewer/gif_stream.h"

namespace viewer {

// What becomes of a frame's rectangle before the next frame is drawn.
enum class DisposalMethod : uint8_t {
  Unspecified,  // 0: left as it is
  Keep,         // 1, and the undefined values 4 to 7: left as it is
  Background,   // 2: the background colour
  Previous,     // 3: what was under the frame
};
// The disposal of a graphic control's 3-bit field.
DisposalMethod DisposalOf(uint8_t field);

// What a graphic control extension says of the image after it.
struct FrameControl {
  DisposalMethod Disposal = DisposalMethod::Unspecified;
  bool HasTransparency = false;
  uint8_t TransparentIndex = 0;
  uint16_t Delay = 0;  // hundredths of a second
};

// One frame as the scan found it: its control and the file position of its
// image descriptor.
struct FrameRecord {
  FrameControl Control;
  uint32_t Position = 0;
};

struct FrameScanRecord {
  // Markers read so far: a graphic control with a delay, a looping extension.
  bool Marked = false;
  bool Looping = false;
  uint16_t LoopCount = 0;       // 0: for ever
  FrameControl PendingControl;  // the control read last, for the next image
  // The first frame, where every loop starts; the frame after the one the
  // scan passed last (none at the trailer, or where the file ends first).
  FrameRecord First;
  std::optional<FrameRecord> Next;
  bool Cut = false;          // the file ends before its trailer
  bool TrailerRead = false;  // the scan reached the trailer (a key may stop the playing before)
  // The first loop's comments are kept; later loops pass over them.
  bool FirstLoop = true;
};
extern FrameScanRecord FrameScan;

// Notes what a graphic control extension says (its first sub-block read
// into block), for the next image.
void NoteGraphicControl(const SubBlock& block);
// Whether an application extension's identifier sub-block (read into
// block) names a looping extension: NETSCAPE2.0 or ANIMEXTS1.0.
bool IsLoopingIdentifier(const SubBlock& block);
// How long a frame of this delay (hundredths) stays: 0 and 1 count as 10.
uint32_t FrameDelayMs(uint16_t delay);

// Notes a looping application extension (its identifier sub-block read into
// block) and reads its loop count sub-block; false when the extension's
// terminator was read.
bool NoteApplication(SubBlock& block);

// At the first image (its introducer read): the first frame noted and the
// scan's reading position opened at it.
void StartFrameScan();
// Passes over the frame at the scan's position and reads on to the next
// frame's image descriptor: FrameScan.Next.
void ScanPastFrame();
// The scan back at the first frame, for the next loop.
void RestartFrameScan();

// Makes the frame's descriptor the next thing read: on from here, or from
// the start again for an earlier frame.
void GoToFrame(const FrameRecord& frame);

}  // namespace viewer
