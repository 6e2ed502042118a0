// The reference decoder: the LZW decoder as it was before it was made fast,
// unchanged but for its names, for taking the first code as following a clear
// code, and for its input side, which is written from the rule below rather
// than shared with the program's decoder. One 16 KB table per image holds the
// string table and, in its Pending bytes, the output stack; every pixel is
// translated through PaletteMap as it is stored.
//
// When the image data is read. The program's decoder keeps the same rule,
// since the stream position after an image and the rows handed over before a
// cut file ends both show it. Bytes are counted in the data, the sub-blocks'
// data bytes one after the other, their length bytes left out.
// - Data is read in batches, each just before a code is cut: before the
//   image's first code, and before a code whose first bit lies in byte
//   S + 61 or later, S being the byte where the code that read the previous
//   batch began.
// - A batch reads data until the 64 bytes from its code's first byte on
//   have been read, or until the terminator.
// - A sub-block's length byte is read only when one more data byte is
//   wanted and the sub-block before has none left, so that a batch ending
//   with a sub-block leaves the next length byte unread.
// - Nothing is read after the terminator (a length of 0).
// - A code whose last bit lies past the data read once its batch (if any) is
//   in is not there: the data ended.
// - When decoding stops at the end code or because the data ended, nothing
//   more is read; once the image's last row has been handed over, the rest
//   of the sub-blocks is read through the terminator.
#include "reference/reference_decoder.h"

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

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

// What ReadCode gives when the data ended before the end code.
constexpr uint16_t NoMoreCodes = 0xFFFF;
constexpr uint16_t MaxCodeWidth = 12;
// The batch rule: a batch holds the BatchSize bytes from its code's first
// byte on, and the next one is read for a code from BatchSize - 3 bytes on.
constexpr size_t BatchSize = 64;
constexpr size_t NextBatchAfter = BatchSize - 3;

// The image data read from ByteSource one byte per call, and the codes cut
// from it bit by bit, the first bit of a code its lowest.
class DataReader {
 public:
  // The next code of width bits, or NoMoreCodes when the data ended before
  // its last bit.
  uint16_t ReadCode(uint16_t width);
  // Reads the rest of the sub-blocks, their terminator included.
  void SkipRest();

 private:
  // The next data byte; false at the terminator or after it.
  bool NextDataByte(uint8_t& byte);
  bool Bit(size_t position) const { return (data_[position / 8] >> (position % 8) & 1) != 0; }

  std::vector<uint8_t> data_;  // the data read so far
  size_t codePosition_ = 0;    // the bit where the next code begins
  size_t nextBatchAt_ = 0;     // a code beginning in this byte or later reads a batch first
  uint16_t subBlockLeft_ = 0;  // data bytes of the current sub-block not yet read
  bool terminated_ = false;
};

bool DataReader::NextDataByte(uint8_t& byte) {
  if (terminated_) return false;
  if (subBlockLeft_ == 0) {
    subBlockLeft_ = ByteSource();
    if (subBlockLeft_ == 0) {
      terminated_ = true;
      return false;
    }
  }
  byte = ByteSource();
  --subBlockLeft_;
  return true;
}

uint16_t DataReader::ReadCode(uint16_t width) {
  const size_t firstByte = codePosition_ / 8;
  if (firstByte >= nextBatchAt_) {
    uint8_t byte = 0;
    while (data_.size() < firstByte + BatchSize && NextDataByte(byte)) data_.push_back(byte);
    nextBatchAt_ = firstByte + NextBatchAfter;
  }
  if (codePosition_ + width > 8 * data_.size()) return NoMoreCodes;
  uint16_t code = 0;
  for (uint16_t bit = 0; bit < width; ++bit) code = uint16_t(code | Bit(codePosition_ + bit) << bit);
  codePosition_ += width;
  return code;
}

void DataReader::SkipRest() {
  uint8_t byte = 0;
  while (NextDataByte(byte)) {
  }
}

class LzwDecoder {
 public:
  LzwDecoder(LzwEntry* table, uint16_t codeSize, DataReader& input)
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
  DataReader& input_;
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
};

inline uint16_t LzwDecoder::ReadCode() { return input_.ReadCode(CodeWidth); }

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
  if (rowsLeft_ == 0 || DecodeRows()) input_.SkipRest();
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
  DataReader input;
  return LzwDecoder(table.get(), codeSize, input).Run();
}

}  // namespace viewer::reference
