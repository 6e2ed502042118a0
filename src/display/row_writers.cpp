// The row writers: each puts RowBuffer on one screen row in its mode's memory
// layout. Every writer clips at the screen's right edge: a row wider than the
// screen would otherwise run on into the next screen row.
#include <algorithm>

#include "display/display.h"
#include "platform/bios.h"
#include "platform/farmem.h"
#include "platform/ports.h"

namespace display {

namespace {

constexpr uint16_t CgaSegment = 0xB800;
constexpr uint16_t CgaBytesPerRow = 80;

// The number of RowBuffer bytes to draw: the image's width, cut at the right
// edge (the first column not drawn); 0 when the row starts at or beyond it.
uint16_t VisibleWidth(uint16_t rightEdge) {
  const uint16_t left = ImageWindow.Left;
  if (left >= rightEdge) return 0;
  const uint16_t width = uint16_t(ImageWindow.Right - left);
  return std::min<uint16_t>(width, uint16_t(rightEdge - left));
}

// Packs the row into an 80-byte line buffer, BitsPerPixel bits per pixel with
// the leftmost pixel in the high bits, and copies the bytes that hold its
// pixels to the interleaved CGA memory in one block. Pixels sharing those
// bytes outside the row are written as 0.
template <unsigned BitsPerPixel>
void WriteRowCga(uint16_t row) {
  constexpr unsigned PixelsPerByte = 8 / BitsPerPixel;
  constexpr uint8_t PixelMask = (1u << BitsPerPixel) - 1;
  const uint16_t edge = std::min<uint16_t>(DisplayState.ScreenWidth, CgaBytesPerRow * PixelsPerByte);
  const uint16_t count = VisibleWidth(edge);
  if (count == 0) return;
  const uint16_t first = ImageWindow.Left;
  const uint16_t firstByte = uint16_t(first / PixelsPerByte);
  std::array<uint8_t, CgaBytesPerRow> line{};
  for (uint16_t k = 0; k < count; ++k) {
    const unsigned column = first + k;
    const unsigned shift = 8 - BitsPerPixel * (1 + column % PixelsPerByte);
    line[column / PixelsPerByte - firstByte] |= uint8_t((RowBuffer[k] & PixelMask) << shift);
  }
  const uint16_t offset = uint16_t((row / 2) * CgaBytesPerRow + (row % 2) * 8192 + firstByte % CgaBytesPerRow);
  const uint16_t bytes = uint16_t((first + count - 1) / PixelsPerByte - firstByte + 1);
  platform::CopyToFar(CgaSegment, offset, line.data(), bytes);
}

}  // namespace

void WriteRowBiosPixel(uint16_t row) {
  const uint16_t count = VisibleWidth(DisplayState.ScreenWidth);
  for (uint16_t k = 0; k < count; ++k) {
    platform::Regs regs;
    regs.ax = uint16_t(0x0C00 | RowBuffer[k]);
    regs.bx = 0;
    regs.cx = uint16_t(ImageWindow.Left + k);
    regs.dx = row;
    platform::Int10(regs);
  }
}

void WriteRowCga4(uint16_t row) { WriteRowCga<2>(row); }
void WriteRowCga2(uint16_t row) { WriteRowCga<1>(row); }

void WriteRowPlanar(uint16_t row) {
  const uint16_t count = VisibleWidth(DisplayState.ScreenWidth);
  const uint16_t segment = DisplayState.VideoSegment;
  uint16_t offset = uint16_t(row * DisplayState.BytesPerRow + ImageWindow.Left / 8);
  uint8_t mask = uint8_t(0x80 >> (ImageWindow.Left % 8));
  for (uint16_t k = 0; k < count; ++k) {
    platform::Out16(0x3CE, uint16_t(mask << 8 | 0x08));
    platform::ReadFar(segment, offset);  // loads the latches
    platform::WriteFar(segment, offset, RowBuffer[k]);
    mask = uint8_t(mask >> 1 | mask << 7);
    if (mask == 0x80) ++offset;
  }
}

void WriteRowLinear(uint16_t row) {
  const uint16_t count = VisibleWidth(DisplayState.ScreenWidth);
  const uint16_t offset = uint16_t(row * DisplayState.ScreenWidth + ImageWindow.Left);
  platform::CopyToFar(DisplayState.VideoSegment, offset, RowBuffer.data(), count);
}

void WriteRowBanked(uint16_t row) {
  const uint16_t count = VisibleWidth(DisplayState.ScreenWidth);
  if (count == 0) return;
  const uint32_t address = uint32_t(row) * DisplayState.ScreenWidth + ImageWindow.Left;
  const uint16_t bank = uint16_t(address >> 16);
  const uint16_t offset = uint16_t(address);
  const uint16_t segment = DisplayState.VideoSegment;
  if (bank == DisplayState.CurrentBank && (address + count) >> 16 == DisplayState.CurrentBank) {
    platform::CopyToFar(segment, offset, RowBuffer.data(), count);
    return;
  }
  if (bank != DisplayState.CurrentBank) SetBank(bank);
  // The bytes up to the window's end, then the next bank selected after the
  // window's last byte, and the rest from its offset 0.
  const uint32_t head = std::min<uint32_t>(count, 0x10000u - offset);
  platform::CopyToFar(segment, offset, RowBuffer.data(), head);
  if (offset + head == 0x10000u) {
    SetBank(uint16_t(bank + 1));
    platform::CopyToFar(segment, 0, RowBuffer.data() + head, count - head);
  }
}

}  // namespace display
