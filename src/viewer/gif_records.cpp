// The records of a GIF file as the viewer keeps them, their readers, and the
// viewer's process-wide variables.
#include <algorithm>

#include "display/picture.h"
#include "viewer/animation.h"
#include "viewer/comments.h"
#include "viewer/fit.h"
#include "viewer/gif_stream.h"
#include "viewer/placement.h"
#include "viewer/view.h"
#include "viewer/viewer.h"
#include "viewer/viewport.h"

namespace viewer {

using display::ColorMaps;

// Turns the file's bytes, pulled one at a time through ByteSource, into process-wide records.
// ByteSource must be set before a reader runs, and the readers must follow the file's order, since
// each leaves the stream just past what it consumed, colour table included. The screen's table
// goes to ColorMaps[0]; each image's descriptor overwrites ColorMaps[1].
ByteSourceProc ByteSource = nullptr;
HeldBytesProc HeldBytes = nullptr;
RowStepperProc RowStepper = nullptr;
ScreenDescriptorRecord ScreenDescriptor{};
ImageDescriptorRecord ImageDescriptor{};
std::string GifSignature;
uint8_t CurrentMode = 0;
RowCursorRecord RowCursor{};
std::list<CommentLine> CommentLines;

void ResetViewerState() {
  ByteSource = nullptr;
  HeldBytes = nullptr;
  RowStepper = nullptr;
  ScreenDescriptor = {};
  ImageDescriptor = {};
  GifSignature.clear();
  CurrentMode = 0;
  RowCursor = {};
  CommentLines.clear();
  StartAnimationRecord(PlayUntilKey);
  StartViewport("", PictureKeys::EndView);
  ReleaseFit();
}

uint16_t ReadWord() {
  // A statement of its own, because C++ leaves the order of two calls within one expression open;
  // bytes 34 12 (hex) give 0x1234.
  const uint8_t low = ByteSource();
  return uint16_t(low | ByteSource() << 8);
}

void ReadSignature() {
  GifSignature.clear();
  for (int i = 0; i < 6; ++i) GifSignature.push_back(char(ByteSource()));
}

bool SignatureValid() { return IsGifSignature(GifSignature); }

bool IsGifSignature(std::string_view s) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // The size test comes first, so that the indexing stays inside s.
  return s.size() == 6 && s.compare(0, 3, "GIF") == 0 && digit(s[3]) && digit(s[4]) && s[5] >= 'a' && s[5] <= 'z';
}

namespace {

// The flags of a packed field common to both descriptors, then the table.
void ReadTableFlags(display::ColorMap& map, uint8_t packed) {
  map.HasTable = (packed & 0x80) != 0;
  map.BitsPerPixel = uint16_t((packed & 7) + 1);
  // Set even without a table: low bits 7 give 8 bits and a MaxIndex of 255.
  map.MaxIndex = uint16_t((1u << map.BitsPerPixel) - 1);
}

void ReadColorTable(display::ColorMap& map) {
  // No bytes are read here, and Rgb keeps its earlier entries.
  if (!map.HasTable) return;
  // MaxIndex can be 255, which an 8-bit counter could never pass.
  for (uint16_t i = 0; i <= map.MaxIndex; ++i) {
    for (uint8_t& component : map.Rgb[i]) component = ByteSource();
  }
}

}  // namespace

void ReadScreenDescriptor() {
  ScreenDescriptor.LogicalWidth = ReadWord();
  ScreenDescriptor.LogicalHeight = ReadWord();
  const uint8_t packed = ByteSource();
  display::ColorMap& map = ColorMaps[0];
  map.IsGlobal = true;
  map.Interlaced = false;
  map.ColorResolution = uint16_t(((packed >> 4) & 7) + 1);
  map.Background = ByteSource();
  ReadTableFlags(map, packed);
  // The sort flag is 0x08 here but 0x20 in an image descriptor, so ReadTableFlags leaves it out.
  map.Sorted = (packed & 0x08) != 0;
  map.AspectRatio = ByteSource();
  ReadColorTable(map);
}

void ReadImageDescriptor() {
  ImageDescriptor.ImageLeft = ReadWord();
  ImageDescriptor.ImageTop = ReadWord();
  ImageDescriptor.ImageWidth = ReadWord();
  ImageDescriptor.ImageHeight = ReadWord();
  const uint8_t packed = ByteSource();
  display::ColorMap& map = ColorMaps[1];
  map.IsGlobal = false;
  map.AspectRatio = map.ColorResolution = map.Background = 0;
  map.Interlaced = (packed & 0x40) != 0;
  map.Sorted = (packed & 0x20) != 0;
  ReadTableFlags(map, packed);
  ReadColorTable(map);
}

bool ReadSubBlock(SubBlock& buffer) {
  buffer[0] = ByteSource();
  // A length of 255 ends at the buffer's last element; after shorter blocks the bytes beyond the
  // length are stale.
  for (uint16_t i = 1; i <= buffer[0]; ++i) buffer[i] = ByteSource();
  return buffer[0] != 0;
}

}  // namespace viewer
