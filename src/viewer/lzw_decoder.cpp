// The LZW decoder. One 16 KB table per image holds the string table and, in
// its Pending bytes, the output stack; codes are cut from a 64-byte window
// that is refilled from the data sub-blocks only when three bytes or fewer are
// left; every pixel is translated through PaletteMap as it is stored.
#include "viewer/lzw_decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "display/display.h"
#include "display/picture.h"
#include "viewer/gif_stream.h"
#include "viewer/view.h"

namespace viewer {

bool FailNextTableAllocation = false;

namespace {

constexpr uint16_t WindowSize = 64;
constexpr uint16_t RefillIndex = WindowSize - 3;
// What ReadCode gives when the data ended before the end code.
constexpr uint16_t NoMoreCodes = 0xFFFF;
constexpr uint16_t MaxCodeWidth = 12;
// Strings up to this length leave the stack in one fixed run of moves.
constexpr uint16_t ShortString = 8;
// Links of a prefix chain followed before the walk tests the chain's end.
constexpr uint16_t ChainSteps = 4;

constexpr std::array<uint16_t, MaxCodeWidth + 1> CodeMask = [] {
  std::array<uint16_t, MaxCodeWidth + 1> masks{};
  for (uint16_t n = 1; n <= MaxCodeWidth; ++n) masks[n] = uint16_t((1u << n) - 1);
  return masks;
}();

// The bit input: the window and where the data sub-blocks stand.
struct BitInput {
  std::array<uint8_t, WindowSize> BitWindow{};
  uint16_t bitPosition = 8 * WindowSize;  // the first ReadCode fills the window
  uint16_t filledBits = 0;                // bits of BitWindow holding this image's data
  uint16_t SubBlockLeft = 0;
  bool DataEnded = false;

  uint16_t ReadCode(uint16_t width);
  void RefillWindow();
};

void BitInput::RefillWindow() {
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
  bitPosition &= 7;
}

inline uint16_t BitInput::ReadCode(uint16_t width) {
  if ((bitPosition >> 3) >= RefillIndex) RefillWindow();
  if (bitPosition + width > filledBits) return NoMoreCodes;
  const uint8_t* bytes = BitWindow.data() + (bitPosition >> 3);
  const uint32_t value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16;
  const uint16_t code = uint16_t((value >> (bitPosition & 7)) & CodeMask[width]);
  bitPosition = uint16_t(bitPosition + width);
  return code;
}

class LzwDecoder {
 public:
  LzwDecoder(LzwEntry* table, uint16_t codeSize)
      : table_(table), width_(ImageDescriptor.ImageWidth), CodeSize(codeSize) {}
  int16_t Run();

 private:
  void ResetCodes();
  uint16_t ReadCode() { return input_.ReadCode(CodeWidth); }
  void StorePixel(uint8_t pixel);
  // Pops the output stack empty into RowBuffer, in string order.
  void StoreString(uint16_t depth);
  // Pushes the string of code behind what the stack holds; false when the
  // chain is longer than the stack, which only damaged data can make.
  bool PushString(uint16_t code, uint16_t& depth);
  void AddEntry();

  LzwEntry* const table_;
  const uint8_t* const map_ = display::PaletteMap.data();
  uint8_t* const row_ = display::RowBuffer.data();
  const uint16_t width_;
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
  BitInput input_;
};

void LzwDecoder::ResetCodes() {
  CodeWidth = uint16_t(CodeSize + 1);
  ClearCode = uint16_t(1u << CodeSize);
  EndCode = uint16_t(ClearCode + 1);
  FirstFree = NextFree = uint16_t(ClearCode + 2);
  WidthLimit = uint16_t(1u << CodeWidth);
}

inline void LzwDecoder::StorePixel(uint8_t pixel) {
  // Columns past the buffer (images wider than it) are decoded, not stored.
  if (column_ < display::RowBufferSize) row_[column_] = pixel;
  if (++column_ >= width_) {
    RowStepper();
    column_ = 0;
  }
}

inline bool LzwDecoder::PushString(uint16_t code, uint16_t& depth) {
  LzwEntry* const table = table_;
  uint16_t d = depth;
  // The first links of the chain without a branch on its length: a step that
  // meets the root pushes it in place and moves neither code nor depth.
  // (Masks rather than conditions, so that the compiler keeps it so.)
  for (uint16_t step = 0; step < ChainSteps; ++step) {
    const LzwEntry entry = table[code];
    const uint32_t link = code >= FirstFree;
    const uint32_t keep = link - 1;  // all ones at the root
    table[d].Pending = uint8_t((entry.Suffix & ~keep) | (code & keep));
    d = uint16_t(d + link);
    code = uint16_t((entry.Prefix & ~keep) | (code & keep));
  }
  while (code >= FirstFree) {
    if (d == LzwTableSize) return false;
    table[d++].Pending = table[code].Suffix;
    code = table[code].Prefix;
  }
  if (d == LzwTableSize) return false;
  FirstChar = code;
  table[d++].Pending = uint8_t(code);
  depth = d;
  return true;
}

inline void LzwDecoder::StoreString(uint16_t depth) {
  const LzwEntry* const table = table_;
  const uint32_t end = uint32_t(column_) + depth;
  // The common cases: the string ends inside the row and inside the buffer.
  if (end < width_ && end <= display::RowBufferSize) {
    uint8_t* out = row_ + column_;
    column_ = uint16_t(end);
    if (depth <= ShortString && uint32_t(out - row_) + ShortString <= display::RowBufferSize) {
      // A fixed run of moves, without a loop to mispredict: the slots past
      // the string's end are written with stale values, which the pixels that
      // follow in this row overwrite (a row is handed over only when full).
      for (uint16_t i = 0; i < ShortString; ++i) out[i] = map_[table[uint16_t(depth - 1 - i) & (LzwTableSize - 1)].Pending];
      return;
    }
    while (depth != 0) *out++ = map_[table[--depth].Pending];
    return;
  }
  while (depth != 0) StorePixel(map_[table[--depth].Pending]);
}

inline void LzwDecoder::AddEntry() {
  if (NextFree >= LzwTableSize) return;  // full until the next clear code
  table_[NextFree].Prefix = OldCode;
  table_[NextFree].Suffix = uint8_t(FirstChar);
  if (++NextFree == WidthLimit && CodeWidth < MaxCodeWidth) {
    ++CodeWidth;
    WidthLimit = uint16_t(WidthLimit << 1);
  }
}

int16_t LzwDecoder::Run() {
  ResetCodes();
  for (;;) {
    uint16_t code = ReadCode();
    if (code == EndCode || code == NoMoreCodes) return DecodeDone;
    if (code == ClearCode) {
      ResetCodes();
      code = ReadCode();
      if (code == NoMoreCodes) return DecodeDone;
      // Taken as a root code without a test; codes above 255 (code size 8)
      // are stored by their low 8 bits.
      OldCode = FirstChar = code;
      StorePixel(map_[code & 0xFF]);
      continue;
    }
    const uint16_t inCode = code;
    // A code not yet in the table is the string of OldCode and FirstChar.
    const bool unknown = code >= NextFree;
    table_[0].Pending = uint8_t(FirstChar);
    uint16_t depth = unknown;
    code = unknown ? OldCode : code;
    if (!PushString(code, depth)) return DecodeDone;
    StoreString(depth);
    AddEntry();
    OldCode = inCode;
  }
}

}  // namespace

int16_t DecodeImage() {
  std::unique_ptr<LzwEntry[]> table;
  if (FailNextTableAllocation) {
    FailNextTableAllocation = false;
  } else {
    table.reset(new (std::nothrow) LzwEntry[LzwTableSize]());
  }
  if (!table) return NoTableMemory;
  const uint16_t codeSize = ByteSource();
  if (codeSize < 2 || codeSize > 8) return BadCodeSize;
  return LzwDecoder(table.get(), codeSize).Run();
}

}  // namespace viewer
