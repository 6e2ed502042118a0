// The GIF block stream and the records the viewer keeps of what it read.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace viewer {

struct ScreenDescriptorRecord {
  uint16_t LogicalWidth = 0;
  uint16_t LogicalHeight = 0;
};
struct ImageDescriptorRecord {
  uint16_t ImageLeft = 0;
  uint16_t ImageTop = 0;
  uint16_t ImageWidth = 0;
  uint16_t ImageHeight = 0;
};

extern ScreenDescriptorRecord ScreenDescriptor;
extern ImageDescriptorRecord ImageDescriptor;
extern std::string GifSignature;
// The VideoModeId chosen for the file being viewed.
extern uint8_t CurrentMode;

// A length byte and up to 255 data bytes.
using SubBlock = std::array<uint8_t, 256>;

uint16_t ReadWord();
void ReadSignature();
bool SignatureValid();
// "GIF", two digits and a small letter: the signatures the viewer takes.
bool IsGifSignature(std::string_view signature);
void ReadScreenDescriptor();
void ReadImageDescriptor();
// Reads one sub-block into buffer (length in buffer[0]); false at the terminator.
bool ReadSubBlock(SubBlock& buffer);

constexpr uint8_t ImageIntroducer = 0x2C;
constexpr uint8_t ExtensionIntroducer = 0x21;
constexpr uint8_t Trailer = 0x3B;

// Reads one extension after its introducer: comments are collected (unless
// the file is read again for an animation's next loop), graphic controls and
// looping extensions noted, everything else passed over.
void ReadExtension(bool collectComments = true);

// Reads the file from signature to trailer (an animation: through its first
// loop). Every other ending leaves through AbortView or, for a file cut
// short, FileEndedSignal.
void ReadGifStream();

}  // namespace viewer
