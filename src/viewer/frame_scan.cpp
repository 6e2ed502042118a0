// The scan of an animation's file: the frames' controls and places, the
// looping extension, and the way to a frame.
#include "viewer/frame_scan.h"

#include <algorithm>

#include "viewer/view.h"
#include "viewer/viewer.h"

namespace viewer {

namespace {

constexpr std::array<char, 11> NetscapeLooping = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
constexpr std::array<char, 11> AnimExtsLooping = {'A', 'N', 'I', 'M', 'E', 'X', 'T', 'S', '1', '.', '0'};

FrameScanRecord& S = FrameScan;

// Passes over count bytes of the file, in bulk where the byte source holds them.
void PassOver(uint32_t count) {
  SubBlock scratch;
  while (count > 0) {
    const uint16_t wanted = uint16_t(std::min<uint32_t>(count, scratch.size()));
    uint16_t got = HeldBytes ? HeldBytes(scratch.data(), wanted) : 0;
    if (got == 0) {
      ByteSource();
      got = 1;
    }
    count -= got;
  }
}

void PassOverSubBlocks() {
  for (uint8_t length = ByteSource(); length != 0; length = ByteSource()) PassOver(length);
}

}  // namespace

FrameScanRecord FrameScan{};

DisposalMethod DisposalOf(uint8_t field) {
  switch (field) {
    case 0: return DisposalMethod::Unspecified;
    case 2: return DisposalMethod::Background;
    case 3: return DisposalMethod::Previous;
    default: return DisposalMethod::Keep;
  }
}

void NoteGraphicControl(const SubBlock& block) {
  if (block[0] < 4) return;
  S.PendingControl = {DisposalOf((block[1] >> 2) & 7), (block[1] & 1) != 0, block[4],
                      uint16_t(block[2] | block[3] << 8)};
  if (S.PendingControl.Delay != 0) S.Marked = true;
}

bool IsLoopingIdentifier(const SubBlock& block) {
  const auto identifier = [&](const std::array<char, 11>& name) {
    return block[0] == name.size() && std::equal(name.begin(), name.end(), block.begin() + 1);
  };
  return identifier(NetscapeLooping) || identifier(AnimExtsLooping);
}

// Delays of 0 and 1 hundredth are taken as 10, as common viewers do.
uint32_t FrameDelayMs(uint16_t delay) { return delay < 2 ? 100 : delay * 10u; }

bool NoteApplication(SubBlock& block) {
  if (!IsLoopingIdentifier(block)) return true;
  S.Marked = S.Looping = true;
  const bool more = ReadSubBlock(block);
  if (more && block[0] >= 3 && block[1] == 1) S.LoopCount = uint16_t(block[2] | block[3] << 8);
  return more;
}

void StartFrameScan() {
  S.First = {S.PendingControl, GifFilePosition()};
  S.PendingControl = {};
  OpenSecondPosition(S.First.Position);
}

// Comments are collected in the first loop, once. A file cut short has no
// frame after the last one it holds.
void ScanPastFrame() {
  const AtSecondPosition second;
  S.Next.reset();
  try {
    ReadImageDescriptor();
    ByteSource();  // the code size
    PassOverSubBlocks();
    for (;;) {
      switch (ByteSource()) {
        case ImageIntroducer:
          S.Next = FrameRecord{S.PendingControl, GifFilePosition()};
          S.PendingControl = {};
          return;
        case ExtensionIntroducer: ReadExtension(S.FirstLoop); break;
        case Trailer: S.TrailerRead = true; return;
        default: break;
      }
    }
  } catch (const FileEndedSignal&) {
    S.Cut = true;
  }
}

void RestartFrameScan() {
  S.FirstLoop = false;
  const AtSecondPosition second;
  RewindGifFile(S.First.Position);
}

void GoToFrame(const FrameRecord& frame) {
  if (GifFilePosition() > frame.Position) RewindGifFile(frame.Position);
  PassOver(frame.Position - GifFilePosition());
}

}  // namespace viewer
