// The scan of an animation: the markers before its first image, then, from
// the first image to the trailer, each frame's control and rectangle, and
// the way back to a frame for drawing it.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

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

// One frame as the scan of the file found it.
struct FrameRecord {
  FrameControl Control;
  uint32_t Position = 0;                              // of its image descriptor in the file
  uint16_t Left = 0, Top = 0, Width = 0, Height = 0;  // on the logical screen
};

struct FrameScanRecord {
  // Markers read so far: a graphic control with a delay, a looping extension.
  bool Marked = false;
  bool Looping = false;
  uint16_t LoopCount = 0;       // 0: for ever
  FrameControl PendingControl;  // the control read last, for the next image
  bool Cut = false;             // the file ends before its trailer
  std::vector<FrameRecord> Frames;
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

// From the first image (its introducer read) to the trailer: comments are
// collected here, once. A file cut short is played once, up to where it ends.
void ScanAnimation();

// Makes the frame's descriptor the next thing read: on from here, or from
// the start again for an earlier frame.
void GoToFrame(const FrameRecord& frame);

}  // namespace viewer
