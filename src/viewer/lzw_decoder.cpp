// The LZW decoder. Codes are cut from a 64-byte window that is refilled from
// the data sub-blocks only when three bytes or fewer are left, with copies of
// the bytes the byte source already holds in memory.
//
// Every table entry keeps its string ready to be written: its length, its
// last one to eight pixels already translated through PaletteMap, and the
// entry whose string is all the pixels before those, so that a string is
// written with one 8-byte store per eight pixels; beside it the entry's
// Prefix in the chain (its Suffix is the last of those pixels). That copy is
// trusted only where it must equal what the entry's chain of Prefix links
// spells: for roots and for entries built from them one pixel at a time below
// NextFree. Strings of damaged data (the arbitrary code after a clear code,
// codes above NextFree, entries left from before a clear code) are spelled by
// walking that chain, bounded by the table size.
//
// Codes whose strings are kept and end inside the row are decoded by a loop
// of their own that calls nothing, so that its state stays in registers;
// every other code leaves it for the general step.
#include "viewer/lzw_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "display/display.h"
#include "display/picture.h"
#include "viewer/gif_stream.h"
#include "viewer/view.h"

namespace viewer {

namespace {

constexpr uint16_t WindowSize = 64;
constexpr uint16_t RefillBit = (WindowSize - 3) * 8;
constexpr uint16_t MaxCodeWidth = 12;
// The pixels an entry keeps in its tail, one 8-byte store.
constexpr uint16_t TailSize = 8;

// One table entry: its string as it is written out. Tail holds the string's
// last 1 to 8 pixels, translated, the first of them in the lowest byte and
// zeros above the last; Meta packs the string's length and the entry whose
// string is the pixels before Tail (its link).
struct KeptString {
  uint64_t Tail;
  uint32_t Meta;
};
// A length of NotKept and above marks a string that is not kept and is
// spelled from its chain. A string extended from it is not kept either: its
// length stays at NotKept or above, however long it grows.
constexpr uint32_t NotKept = 0x8000;
// The length the clear code and the end code read as: no string ends inside
// the row with it, so that both leave the in-place path.
constexpr uint32_t ControlLength = 0xFFFF;

constexpr uint32_t MetaOf(uint32_t length, uint32_t link = 0) { return length | link << 16; }
constexpr uint32_t LengthOf(uint32_t meta) { return uint16_t(meta); }
constexpr uint32_t LinkOf(uint32_t meta) { return meta >> 16; }
constexpr bool IsKept(uint32_t meta) { return LengthOf(meta) < NotKept; }

// The next bytes of the image data, from the held bytes where there are any,
// else one ByteSource call at a time.
uint8_t NextDataByte() {
  uint8_t byte = 0;
  if (HeldBytes != nullptr && HeldBytes(&byte, 1) == 1) return byte;
  return ByteSource();
}

uint16_t TakeDataBytes(uint8_t* to, uint16_t count) {
  const uint16_t held = HeldBytes != nullptr ? HeldBytes(to, count) : 0;
  if (held != 0) return held;
  *to = ByteSource();
  return 1;
}

// The window and where the data sub-blocks stand. The bit position and the
// count of filled bits are kept by the decoding loop.
struct BitInput {
  std::array<uint8_t, WindowSize> BitWindow{};
  uint16_t SubBlockLeft = 0;
  bool DataEnded = false;

  // Keeps the unread tail, fills the rest from the sub-blocks; returns the
  // new bit position and sets filledBits.
  uint16_t RefillWindow(uint16_t bitPosition, uint16_t& filledBits);
  // Reads the rest of the sub-blocks, their terminator included, undecoded.
  void SkipData();

 private:
  // Fills the window from filled bytes on up to its end or the data's;
  // returns the bytes it then holds.
  uint16_t Fill(uint16_t filled);
};

[[gnu::noinline]] uint16_t BitInput::RefillWindow(uint16_t bitPosition, uint16_t& filledBits) {
  const uint16_t index = bitPosition >> 3;
  const uint16_t filledBytes = filledBits >> 3;
  uint16_t filled = 0;
  if (index < WindowSize) {
    std::memmove(BitWindow.data(), BitWindow.data() + index, WindowSize - index);
    filled = filledBytes > index ? uint16_t(filledBytes - index) : 0;
  }
  filledBits = uint16_t(Fill(filled) * 8);
  return bitPosition & 7;
}

void BitInput::SkipData() {
  while (!DataEnded) Fill(0);
}

uint16_t BitInput::Fill(uint16_t filled) {
  while (!DataEnded && filled < WindowSize) {
    if (SubBlockLeft == 0) {
      SubBlockLeft = NextDataByte();
      if (SubBlockLeft == 0) {
        DataEnded = true;
        break;
      }
    }
    const uint16_t take = std::min<uint16_t>(SubBlockLeft, uint16_t(WindowSize - filled));
    const uint16_t got = TakeDataBytes(BitWindow.data() + filled, take);
    filled = uint16_t(filled + got);
    SubBlockLeft = uint16_t(SubBlockLeft - got);
  }
  return filled;
}

// The per-image block: about 60 KB. Only the roots are set up for each
// image: an entry at or above the highest entry the image has added
// reads in the chain walk as prefix 0 and suffix PaletteMap[0].
struct DecoderTables {
  // The entries' strings, Tail and Meta each in an array of its own so that
  // an entry is reached by its code scaled.
  std::array<uint64_t, LzwTableSize> Tails;
  std::array<uint32_t, LzwTableSize> Metas;
  // The chain: each entry's Prefix. Its Suffix is the last pixel of its Tail;
  // every entry the table adds has it there, kept or not.
  std::array<uint16_t, LzwTableSize> Prefixes;
  // A string spelled or copied out before it is stored piece by piece.
  std::array<uint8_t, LzwTableSize + TailSize> Spelled;

  KeptString At(uint32_t code) const { return {Tails[code], Metas[code]}; }
  // Adds the entry code: string, whose chain's Prefix is prefix.
  void Add(uint32_t code, const KeptString& string, uint32_t prefix) {
    Tails[code] = string.Tail;
    Metas[code] = string.Meta;
    Prefixes[code] = uint16_t(prefix);
  }
  uint8_t SuffixOf(uint32_t code) const {
    return uint8_t(Tails[code] >> (8 * ((LengthOf(Metas[code]) - 1) & (TailSize - 1))));
  }
};

// The string of prefix (the string of prefixCode) followed by one pixel.
inline KeptString Extend(const KeptString& prefix, uint32_t prefixCode, uint8_t pixel) {
  const uint32_t kept = prefix.Meta & (TailSize - 1);  // 0: the tail is full
  if (kept != 0) [[likely]]
    return {prefix.Tail | uint64_t(pixel) << (8 * kept), prefix.Meta + 1};
  return {pixel, MetaOf(LengthOf(prefix.Meta) + 1, prefixCode)};
}

inline void Store8(uint8_t* to, uint64_t pixels) { std::memcpy(to, &pixels, sizeof pixels); }

// Writes a kept string from out on, and up to 7 bytes after its end; returns
// its first pixel.
inline uint8_t WriteString(uint8_t* out, const KeptString& string, const DecoderTables& tables) {
  uint32_t head = (LengthOf(string.Meta) - 1) & ~uint32_t(TailSize - 1);
  uint64_t pixels = string.Tail;
  Store8(out + head, pixels);
  uint32_t link = LinkOf(string.Meta);
  while (head != 0) {
    head -= TailSize;
    pixels = tables.Tails[link];
    Store8(out + head, pixels);
    link = LinkOf(tables.Metas[link]);
  }
  return uint8_t(pixels);
}

// What StoreRun gives instead of a column once the image's last row has been
// handed over: a column is always below the width.
constexpr uint16_t RowsComplete = 0xFFFF;

// How a code taken off the in-place path ended.
enum class Step : uint8_t { Next, RowsDone, Stop };

class LzwDecoder {
 public:
  LzwDecoder(DecoderTables& tables, uint16_t codeSize);
  // Decodes until the end code, the end of the data, or the image's last row;
  // the data after that row is skipped.
  int16_t Run();

 private:
  // True when it stopped at the image's last row.
  bool DecodeRows();
  // The table as a clear code leaves it.
  void ResetCodes();
  void SetPlainLimit();
  // One more bit a code once the entry codeMask_ has been added.
  void GrowWidth();
  // Cuts the next code, refilling the window first when it must; false when
  // the data ended before it.
  bool ReadCode(uint32_t& code);
  // Takes code, the first after a clear code, as a root; false once the
  // image's last row has been handed over.
  bool StartString(uint32_t code);
  // Decodes code and the codes after it for as long as each one's string is
  // kept and ends in place and each code is cut without a refill; Adding
  // while the table is not full. Returns true with the first code it did not
  // take in code, false when the next code is for ReadCode to cut.
  template <bool Adding>
  bool TakeInPlace(uint32_t& code);
  // TakeInPlace, and ReadCode whenever it stops before the next code, until
  // a code needs the general step; false when the data ended first.
  template <bool Adding>
  bool DecodeInPlace(uint32_t& code);
  // Any code but the clear code and the end code, off the in-place path.
  Step TakeCode(uint32_t code);
  // Stores pixels under the row rules: columns past RowBuffer are not
  // stored, and every full row is handed to RowStepper. Returns the column,
  // or RowsComplete once the image's last row has been handed over.
  uint16_t StoreRun(const uint8_t* pixels, uint16_t count, uint16_t column);
  // Spells the string of code from its chain into the end of Spelled,
  // translated, after pending when there is one (a code not yet in the
  // table); entries from added on were never added. Returns the string's
  // length, 0 when the chain is longer than the table, which only damaged
  // data can make.
  uint16_t SpellChain(uint16_t code, bool withPending, uint8_t pending, uint16_t added);

  DecoderTables& tables_;
  BitInput input_;
  const uint8_t* const map_ = display::PaletteMap.data();
  const uint16_t width_;
  uint16_t rowsLeft_;
  const uint32_t clearCode_;
  const uint32_t firstFree_;
  // A kept string is written in place when it ends before this column: inside
  // the row, and far enough inside RowBuffer for the up to TailSize - 1 bytes
  // stored after its end, which the next string or row overwrites; and
  // before NotKept, so that a length that ends before it is a kept one's.
  const uint32_t inPlaceEnd_;
  const uint32_t initialWidth_;

  uint32_t codeWidth_ = 0;
  uint32_t codeMask_ = 0;
  uint32_t nextFree_ = 0;
  uint32_t added_ = 0;                     // the highest entry added so far, plus one
  uint32_t bitPosition_ = 8 * WindowSize;  // the first code fills the window
  uint16_t filledBits_ = 0;                // bits of the window holding this image's data
  // Up to this bit position a code of the current width is cut without a
  // refill and without running past the filled bits.
  int32_t plainLimit_ = -1;
  uint32_t oldCode_ = 0;
  // The string of oldCode_, as kept, and its first pixel: that of the
  // string decoded last, whether it is kept or not.
  KeptString previous_{};
  uint8_t previousFirst_ = 0;
  // Whether previous_ is the table's entry oldCode_.
  bool previousInTable_ = false;
  uint32_t column_ = 0;
};

LzwDecoder::LzwDecoder(DecoderTables& tables, uint16_t codeSize)
    : tables_(tables),
      width_(ImageDescriptor.ImageWidth),
      rowsLeft_(ImageDescriptor.ImageHeight),
      clearCode_(1u << codeSize),
      firstFree_(clearCode_ + 2),
      inPlaceEnd_(std::min<uint32_t>({width_, display::RowBufferSize - TailSize + 1, NotKept})),
      initialWidth_(codeSize + 1u) {}

void LzwDecoder::SetPlainLimit() {
  plainLimit_ = std::min<int32_t>(RefillBit - 1, int32_t(filledBits_) - int32_t(codeWidth_));
}

void LzwDecoder::ResetCodes() {
  added_ = std::max(added_, nextFree_);
  codeWidth_ = initialWidth_;
  codeMask_ = (1u << codeWidth_) - 1;
  nextFree_ = firstFree_;
  SetPlainLimit();
}

void LzwDecoder::GrowWidth() {
  if (nextFree_ > codeMask_ && codeWidth_ < MaxCodeWidth) {
    ++codeWidth_;
    codeMask_ = (1u << codeWidth_) - 1;
    SetPlainLimit();
  }
}

inline bool LzwDecoder::ReadCode(uint32_t& code) {
  if (int32_t(bitPosition_) > plainLimit_) {
    if (bitPosition_ >= RefillBit) bitPosition_ = input_.RefillWindow(uint16_t(bitPosition_), filledBits_);
    if (bitPosition_ + codeWidth_ > filledBits_) return false;
    SetPlainLimit();
  }
  uint32_t bits;
  std::memcpy(&bits, input_.BitWindow.data() + (bitPosition_ >> 3), sizeof bits);
  code = (bits >> (bitPosition_ & 7)) & codeMask_;
  bitPosition_ += codeWidth_;
  return true;
}

bool LzwDecoder::StartString(uint32_t code) {
  // Codes above 255 (code size 8) are stored by their low 8 bits.
  const uint8_t pixel = map_[code & 0xFF];
  oldCode_ = code;
  previous_ = {pixel, MetaOf(code < firstFree_ ? 1 : NotKept)};
  previousFirst_ = pixel;
  previousInTable_ = code < clearCode_;
  column_ = StoreRun(&pixel, 1, uint16_t(column_));
  return column_ != RowsComplete;
}

[[gnu::noinline]] uint16_t LzwDecoder::StoreRun(const uint8_t* pixels, uint16_t count, uint16_t column) {
  uint8_t* const row = display::RowBuffer.data();
  while (count != 0) {
    const uint16_t room = column < width_ ? uint16_t(width_ - column) : uint16_t(1);
    const uint16_t take = std::min(count, room);
    if (column < display::RowBufferSize) {
      std::memcpy(row + column, pixels, std::min<uint16_t>(take, uint16_t(display::RowBufferSize - column)));
    }
    column = uint16_t(column + take);
    pixels += take;
    count = uint16_t(count - take);
    if (column >= width_) {
      RowStepper();
      if (--rowsLeft_ == 0) return RowsComplete;
      column = 0;
    }
  }
  return column;
}

[[gnu::noinline]] uint16_t LzwDecoder::SpellChain(uint16_t code, bool withPending, uint8_t pending, uint16_t added) {
  uint8_t* const spelled = tables_.Spelled.data();
  uint16_t at = LzwTableSize;
  if (withPending) spelled[--at] = pending;
  while (code >= firstFree_) {
    if (at == 0) return 0;
    const bool inTable = code < added;
    spelled[--at] = inTable ? tables_.SuffixOf(code) : map_[0];
    code = inTable ? tables_.Prefixes[code] : uint16_t(0);
  }
  if (at == 0) return 0;
  spelled[--at] = map_[uint8_t(code)];
  return uint16_t(LzwTableSize - at);
}

template <bool Adding>
[[gnu::noinline]] bool LzwDecoder::DecodeInPlace(uint32_t& code) {
  // The entry each code adds extends the string of the code before it, as
  // the table has it.
  if (Adding && !previousInTable_) return true;
  // Its state in registers only within TakeInPlace, which calls nothing.
  while (!TakeInPlace<Adding>(code)) {
    GrowWidth();
    if (!ReadCode(code)) return false;
    if (Adding && nextFree_ == LzwTableSize) return true;  // the next code adds nothing
  }
  return true;
}

template <bool Adding>
[[gnu::always_inline]] inline bool LzwDecoder::TakeInPlace(uint32_t& codeInHand) {
  DecoderTables& tables = tables_;
  uint8_t* const start = display::RowBuffer.data() + column_;
  uint8_t* const inPlaceEnd = display::RowBuffer.data() + inPlaceEnd_;
  const uint32_t codeWidth = codeWidth_;
  const uint32_t codeMask = codeMask_;
  uint32_t bitPosition = bitPosition_;
  uint32_t nextFree = nextFree_;
  // The loop stops where the next code needs ReadCode and, each code adding
  // one entry, where the entry codeMask has been added: the next code is
  // one bit wider.
  int32_t limit = plainLimit_;
  if (Adding) limit = std::min(limit, int32_t(bitPosition + (codeMask - nextFree) * codeWidth) - 1);
  uint32_t oldCode = oldCode_;
  uint8_t* out = start;
  uint32_t code = codeInHand;
  bool inHand = true;
  for (;;) {
    KeptString current;
    if (!Adding || code < nextFree) [[likely]] {
      current = tables.At(code);
    } else {
      // A code not yet in the table is the string of oldCode and its first
      // pixel; that string was written just before out, if by this loop.
      if (code != nextFree || out == start) break;
      const KeptString previous = tables.At(oldCode);
      current = Extend(previous, oldCode, out[-int32_t(LengthOf(previous.Meta))]);
    }
    const uint32_t length = LengthOf(current.Meta);
    if (out + length >= inPlaceEnd) break;
    uint8_t first;
    if (length <= TailSize) [[likely]] {
      Store8(out, current.Tail);
      first = uint8_t(current.Tail);
    } else {
      first = WriteString(out, current, tables);
    }
    out += length;
    if constexpr (Adding) tables.Add(nextFree, Extend(tables.At(oldCode), oldCode, first), oldCode);
    oldCode = code;
    if (Adding) ++nextFree;
    if (int32_t(bitPosition) > limit) [[unlikely]] {
      inHand = false;
      break;
    }
    uint32_t bits;
    std::memcpy(&bits, &input_.BitWindow[bitPosition >> 3], sizeof bits);
    code = (bits >> (bitPosition & 7)) & codeMask;
    bitPosition += codeWidth;
  }
  if (out != start) {
    previous_ = tables.At(oldCode);
    previousInTable_ = true;
    // The last string taken was written just before out.
    previousFirst_ = *(out - LengthOf(previous_.Meta));
    oldCode_ = oldCode;
    column_ = uint32_t(out - display::RowBuffer.data());
  }
  bitPosition_ = bitPosition;
  nextFree_ = nextFree;
  codeInHand = code;
  return inHand;
}

[[gnu::noinline]] Step LzwDecoder::TakeCode(uint32_t code) {
  uint8_t* const spelled = tables_.Spelled.data();
  // A code not yet in the table is the string of oldCode_ and its first pixel.
  const bool unknown = code >= nextFree_;
  KeptString current = unknown ? Extend(previous_, oldCode_, previousFirst_) : tables_.At(code);
  const uint32_t length = LengthOf(current.Meta);
  uint8_t first;
  if (IsKept(current.Meta)) {
    uint8_t* const row = display::RowBuffer.data();
    const uint32_t end = column_ + length;
    if (end < inPlaceEnd_) {
      first = WriteString(row + column_, current, tables_);
      column_ = end;
    } else if (end >= width_ && end - width_ <= TailSize && end - width_ < width_ &&
               end <= display::RowBufferSize - TailSize) {
      // Past the row's end by at most 8 pixels, none of them at the end of
      // the next row too: written in place, the pixels past the end kept
      // over the row's hand-over (RowStepper may use RowBuffer) to start the
      // next row.
      first = WriteString(row + column_, current, tables_);
      uint64_t next;
      std::memcpy(&next, row + width_, sizeof next);
      RowStepper();
      if (--rowsLeft_ == 0) return Step::RowsDone;
      Store8(row, next);
      column_ = end - width_;
    } else {
      first = WriteString(spelled, current, tables_);
      column_ = StoreRun(spelled, uint16_t(length), uint16_t(column_));
      if (column_ == RowsComplete) return Step::RowsDone;
    }
  } else {
    const uint16_t spelledLength =
        SpellChain(uint16_t(unknown ? oldCode_ : code), unknown, previousFirst_, uint16_t(std::max(added_, nextFree_)));
    if (spelledLength == 0) return Step::Stop;
    const uint8_t* const string = spelled + (LzwTableSize - spelledLength);
    column_ = StoreRun(string, spelledLength, uint16_t(column_));
    if (column_ == RowsComplete) return Step::RowsDone;
    first = string[0];
    current.Meta = MetaOf(NotKept);
  }
  // A code not yet in the table is the entry added now, or above it.
  previousInTable_ = IsKept(current.Meta) && code <= nextFree_;
  if (nextFree_ < LzwTableSize) {  // full until the next clear code
    tables_.Add(nextFree_, Extend(previous_, oldCode_, first), oldCode_);
    // A code above the entry just added leaves the next entry's prefix at
    // or above itself: that string is not kept.
    if (code > nextFree_) current.Meta = MetaOf(NotKept);
    ++nextFree_;
    GrowWidth();
  }
  previous_ = current;
  previousFirst_ = first;
  oldCode_ = code;
  return Step::Next;
}

int16_t LzwDecoder::Run() {
  if (rowsLeft_ == 0 || DecodeRows()) input_.SkipData();
  return DecodeDone;
}

bool LzwDecoder::DecodeRows() {
  for (uint32_t code = 0; code < clearCode_; ++code) {
    tables_.Tails[code] = map_[code & 0xFF];
    tables_.Metas[code] = MetaOf(1);
  }
  for (const uint32_t code : {clearCode_, clearCode_ + 1}) {
    tables_.Tails[code] = 0;
    tables_.Metas[code] = MetaOf(ControlLength);
  }
  const uint32_t endCode = clearCode_ + 1;

  ResetCodes();
  uint32_t code;
  if (!ReadCode(code)) return false;
  // The first code follows a clear code whether or not the data starts with
  // one: the end code first ends the image, a clear code first is a clear
  // code. Each pass of this loop starts at a clear code or at that first code.
  for (;;) {
    if (code == endCode) return false;
    if (code == clearCode_) {
      ResetCodes();
      if (!ReadCode(code)) return false;
    }
    // Taken as a root code without a test, even the clear or the end code.
    if (!StartString(code)) return true;
    for (;;) {
      if (!ReadCode(code)) return false;
      if (!(nextFree_ < LzwTableSize ? DecodeInPlace<true>(code) : DecodeInPlace<false>(code))) return false;
      if (code - clearCode_ < 2) break;
      const Step step = TakeCode(code);
      if (step != Step::Next) return step == Step::RowsDone;
    }
  }
}

}  // namespace

int16_t DecodeImage() {
  const std::unique_ptr<DecoderTables[]> tables(new (std::nothrow) DecoderTables[1]);
  if (!tables) return NoTableMemory;
  const uint16_t codeSize = ByteSource();
  if (codeSize < 2 || codeSize > 8) return BadCodeSize;
  return LzwDecoder(tables[0], codeSize).Run();
}

}  // namespace viewer
