// The reference decoder: the LZW decoder as it was before it was made fast,
// unchanged but for its names and for taking the first code as following a
// clear code. One 16 KB table per image holds the string
// table and, in its Pending bytes, the output stack; codes are cut from a
// 64-byte window that is refilled from the data sub-blocks only when three
// bytes or fewer are left, one ByteSource call per byte; every pixel is
// translated through PaletteMap as it is stored.
#include "reference/reference_decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "display/display.h"
#include "display/picture.h"
#include "viewer/gif_stream.h"
#include "viewer/lzw_decoder.h"
#include "viewer/view.h"

namespace viewer::reference {

namespace {

struct LzwEntry {
  uint16_t Prefix;
  uint8_t Suffix;
  uint8_t Pending;  // one slot of the output stack
};

constexpr uint16_t WindowSize = 64;
constexpr uint16_t RefillIndex = WindowSize - 3;
// What ReadCode gives when the data ended before the end code.
constexpr uint16_t NoMoreCodes = 0xFFFF;
constexpr uint16_t MaxCodeWidth = 12;

constexpr std::array<uint16_t, MaxCodeWidth + 1> CodeMask = [] {
  std::array<uint16_t, MaxCodeWidth + 1> masks{};
  for (uint16_t n = 1; n <= MaxCodeWidth; ++n) masks[n] = uint16_t((1u << n) - 1);
  return masks;
}();

// The window and where the data sub-blocks stand. The bit position and the
// count of filled bits live in the decoder, which reads them for every code.
struct BitInput {
  std::array<uint8_t, WindowSize> BitWindow{};
  uint16_t SubBlockLeft = 0;
  bool DataEnded = false;

  // Keeps the unread tail, fills the rest from the sub-blocks; returns the
  // new bit position and sets filledBits.
  uint16_t RefillWindow(uint16_t bitPosition, uint16_t& filledBits);
  // Reads the rest of the sub-blocks, their terminator included.
  void SkipData();
};

uint16_t BitInput::RefillWindow(uint16_t bitPosition, uint16_t& filledBits) {
  const uint16_t index = bitPosition >> 3;
  const uint16_t filledBytes = filledBits >> 3;
  uint16_t filled = 0;
  if (index < WindowSize) {
    std::memmove(BitWindow.data(), BitWindow.data() + index, WindowSize - index);
    filled = filledBytes > index ? uint16_t(filledBytes - index) : 0;
  }
  while (!DataEnded && filled < WindowSize) {
    if (SubBlockLeft == 0) {
      SubBlockLeft = ByteSource();
      if (SubBlockLeft == 0) {
        DataEnded = true;
        break;
      }
    }
    const uint16_t take = std::min<uint16_t>(SubBlockLeft, uint16_t(WindowSize - filled));
    for (uint8_t *to = BitWindow.data() + filled, *end = to + take; to != end; ++to) *to = ByteSource();
    filled = uint16_t(filled + take);
    SubBlockLeft = uint16_t(SubBlockLeft - take);
  }
  filledBits = uint16_t(filled * 8);
  return bitPosition & 7;
}

void BitInput::SkipData() {
  uint16_t filledBits = 0;
  while (!DataEnded) RefillWindow(8 * WindowSize, filledBits);
}

class LzwDecoder {
 public:
  LzwDecoder(LzwEntry* table, uint16_t codeSize, BitInput& input)
      : table_(table),
        input_(input),
        width_(ImageDescriptor.ImageWidth),
        rowsLeft_(ImageDescriptor.ImageHeight),
        CodeSize(codeSize) {}
  int16_t Run();

 private:
  // Decodes up to the end code, the end of the data or the image's last
  // row; true when it stopped at that row.
  bool DecodeRows();
  void ResetCodes();
  uint16_t ReadCode();
  // False once the image's last row has been handed over.
  bool StorePixel(uint8_t pixel);
  // Pops the output stack into RowBuffer, in string order, up to the image's
  // last row; false when that row was reached.
  bool StoreString(uint16_t depth);
  // Pushes the string of code behind what the stack holds; false when the
  // chain is longer than the stack, which only damaged data can make.
  bool PushString(uint16_t code, uint16_t& depth);
  void AddEntry();

  LzwEntry* const table_;
  BitInput& input_;
  const uint8_t* const map_ = display::PaletteMap.data();
  uint8_t* const row_ = display::RowBuffer.data();
  const uint16_t width_;
  uint16_t rowsLeft_;
  const uint16_t CodeSize;
  uint16_t CodeWidth = 0;
  uint16_t ClearCode = 0;
  uint16_t EndCode = 0;
  uint16_t FirstFree = 0;
  uint16_t NextFree = 0;
  uint16_t WidthLimit = 0;
  uint16_t OldCode = 0;
  uint16_t FirstChar = 0;
  uint16_t column_ = 0;
  uint16_t bitPosition_ = 8 * WindowSize;  // the first ReadCode fills the window
  uint16_t filledBits_ = 0;                // bits of the window holding this image's data
};

inline uint16_t LzwDecoder::ReadCode() {
  if ((bitPosition_ >> 3) >= RefillIndex) bitPosition_ = input_.RefillWindow(bitPosition_, filledBits_);
  if (bitPosition_ + CodeWidth > filledBits_) return NoMoreCodes;
  const uint8_t* bytes = input_.BitWindow.data() + (bitPosition_ >> 3);
  const uint32_t value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16;
  const uint16_t code = uint16_t((value >> (bitPosition_ & 7)) & CodeMask[CodeWidth]);
  bitPosition_ = uint16_t(bitPosition_ + CodeWidth);
  return code;
}

void LzwDecoder::ResetCodes() {
  CodeWidth = uint16_t(CodeSize + 1);
  ClearCode = uint16_t(1u << CodeSize);
  EndCode = uint16_t(ClearCode + 1);
  FirstFree = NextFree = uint16_t(ClearCode + 2);
  WidthLimit = uint16_t(1u << CodeWidth);
}

inline bool LzwDecoder::StorePixel(uint8_t pixel) {
  // Columns past the buffer (images wider than it) are decoded, not stored.
  if (column_ < display::RowBufferSize) row_[column_] = pixel;
  if (++column_ >= width_) {
    RowStepper();
    column_ = 0;
    return --rowsLeft_ != 0;
  }
  return true;
}

inline bool LzwDecoder::PushString(uint16_t code, uint16_t& depth) {
  LzwEntry* const table = table_;
  uint16_t d = depth;
  while (code >= FirstFree) {
    if (d == LzwTableSize) return false;
    const LzwEntry entry = table[code];  // one load for both fields
    table[d++].Pending = entry.Suffix;
    code = entry.Prefix;
  }
  if (d == LzwTableSize) return false;
  FirstChar = code;
  table[d++].Pending = uint8_t(code);
  depth = d;
  return true;
}

inline bool LzwDecoder::StoreString(uint16_t depth) {
  const LzwEntry* const table = table_;
  const uint32_t end = uint32_t(column_) + depth;
  // The common case: the string ends inside the row and inside the buffer.
  if (end < width_ && end <= display::RowBufferSize) {
    uint8_t* out = row_ + column_;
    column_ = uint16_t(end);
    while (depth != 0) *out++ = map_[table[--depth].Pending];
    return true;
  }
  while (depth != 0) {
    if (!StorePixel(map_[table[--depth].Pending])) return false;
  }
  return true;
}

inline void LzwDecoder::AddEntry() {
  if (NextFree >= LzwTableSize) return;  // full until the next clear code
  // One store for the whole entry, so that a walk soon after loads it whole;
  // its Pending slot is free, the stack being empty between codes.
  table_[NextFree] = LzwEntry{OldCode, uint8_t(FirstChar), 0};
  if (++NextFree == WidthLimit && CodeWidth < MaxCodeWidth) {
    ++CodeWidth;
    WidthLimit = uint16_t(WidthLimit << 1);
  }
}

int16_t LzwDecoder::Run() {
  if (rowsLeft_ == 0 || DecodeRows()) input_.SkipData();
  return DecodeDone;
}

bool LzwDecoder::DecodeRows() {
  ResetCodes();
  uint16_t code = ReadCode();
  // The first code follows a clear code whether or not the data starts with
  // one; each pass of this loop starts at a clear code or at that first code.
  for (;;) {
    if (code == EndCode || code == NoMoreCodes) return false;
    if (code == ClearCode) {
      ResetCodes();
      code = ReadCode();
      if (code == NoMoreCodes) return false;
    }
    // Taken as a root code without a test; codes above 255 (code size 8)
    // are stored by their low 8 bits.
    OldCode = FirstChar = code;
    if (!StorePixel(map_[code & 0xFF])) return true;
    for (;;) {
      code = ReadCode();
      if (code == EndCode || code == NoMoreCodes || code == ClearCode) break;
      const uint16_t inCode = code;
      // A code not yet in the table is the string of OldCode and FirstChar.
      const bool unknown = code >= NextFree;
      table_[0].Pending = uint8_t(FirstChar);
      uint16_t depth = unknown;
      code = unknown ? OldCode : code;
      if (!PushString(code, depth)) return false;
      if (!StoreString(depth)) return true;
      AddEntry();
      OldCode = inCode;
    }
  }
}

}  // namespace

int16_t DecodeImage() {
  const std::unique_ptr<LzwEntry[]> table(new (std::nothrow) LzwEntry[LzwTableSize]());
  if (!table) return NoTableMemory;
  const uint16_t codeSize = ByteSource();
  if (codeSize < 2 || codeSize > 8) return BadCodeSize;
  BitInput input;
  return LzwDecoder(table.get(), codeSize, input).Run();
}

}  // namespace viewer::reference
