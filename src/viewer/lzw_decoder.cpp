// The LZW decoder. Codes are cut from a 64-byte window that is refilled from
// the data sub-blocks only when three bytes or fewer are left, with copies of
// the bytes the byte source already holds in memory.
//
// Every table entry keeps its string ready to be written: its length, its
// last one to eight pixels already translated through PaletteMap, and the
// entry whose string is all the pixels before those, so that a string is
// written with one 8-byte store per eight pixels; beside it the entry's
// Prefix and Suffix in the chain. That copy is trusted only where it must
// equal what the entry's chain of Prefix links spells: for roots and for
// entries built from them one pixel at a time below NextFree. Strings of damaged data (the arbitrary code after a clear
// code, codes above NextFree, entries left from before a clear code) are spelled by walking that chain, bounded by the
// table size.
//
// Codes whose strings are kept and end inside the row are decoded by a loop
// of their own that calls nothing, so that its state stays in registers;
// every other code leaves it for the general step. A string that fills the
// row by up to 8 pixels past its end is written there too, and the row is
// handed over without leaving that path.
//
// Where nearly every code of a table was a root (noise), the next table's
// entries are added as their Prefix and Suffix only (by chains), and an
// entry's string is kept when its code is decoded: its prefix was the code
// decoded just before the entry was added, so that string is kept by then.
// Most entries of such a table are never decoded, and a root's code builds
// no string. Damaged data ends it: from there on every string is kept.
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
  // The window and 4 bytes past it, so that its kept tail (refills come at
  // byte 61 or later) moves as one word.
  std::array<uint8_t, WindowSize + 4> BitWindow{};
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
    uint32_t tail;
    std::memcpy(&tail, BitWindow.data() + index, sizeof tail);
    std::memcpy(BitWindow.data(), &tail, sizeof tail);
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

// The per-image block: about 64 KB. Only the roots are set up for each
// image: an entry at or above the highest entry the image has added
// reads in the chain walk as prefix 0 and suffix PaletteMap[0].
struct DecoderTables {
  // The entries' strings, Tail and Meta each in an array of its own so that
  // an entry is reached by its code scaled.
  std::array<uint64_t, LzwTableSize> Tails;
  std::array<uint32_t, LzwTableSize> Metas;
  // The chain: each entry's Prefix and Suffix.
  std::array<uint16_t, LzwTableSize> Prefixes;
  std::array<uint8_t, LzwTableSize> Suffixes;
  // A string spelled or copied out before it is stored piece by piece.
  std::array<uint8_t, LzwTableSize + TailSize> Spelled;

  KeptString At(size_t code) const { return {Tails[code], Metas[code]}; }
  // Adds the entry code as its chain only: prefix followed by suffix.
  void AddChain(size_t code, size_t prefix, uint8_t suffix) {
    Prefixes[code] = uint16_t(prefix);
    Suffixes[code] = suffix;
  }
  void KeepString(size_t code, const KeptString& string) {
    Tails[code] = string.Tail;
    Metas[code] = string.Meta;
  }
  // Adds the entry code with its string kept.
  void Add(size_t code, const KeptString& string, size_t prefix, uint8_t suffix) {
    KeepString(code, string);
    AddChain(code, prefix, suffix);
  }
  // Keeps and returns the string of the entry code, added as its chain,
  // whose prefix's string is kept.
  KeptString KeepFromChain(size_t code);
};

// The string of prefix (the string of prefixCode) followed by one pixel.
inline KeptString Extend(const KeptString& prefix, size_t prefixCode, uint8_t pixel) {
  const uint32_t kept = prefix.Meta & (TailSize - 1);  // 0: the tail is full
  if (kept != 0) [[likely]]
    return {prefix.Tail | uint64_t(pixel) << (8 * kept), prefix.Meta + 1};
  return {pixel, MetaOf(LengthOf(prefix.Meta) + 1, prefixCode)};
}

inline void Store8(uint8_t* to, uint64_t pixels) { std::memcpy(to, &pixels, sizeof pixels); }

KeptString DecoderTables::KeepFromChain(size_t code) {
  const uint32_t prefix = Prefixes[code];
  const KeptString string = Extend(At(prefix), prefix, Suffixes[code]);
  KeepString(code, string);
  return string;
}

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
// Where the in-place loop stopped: at a code for the general step, before
// the next code (for ReadCode), or there with the row full.
enum class InPlaceStop : uint8_t { CodeInHand, NextCode, RowFull };
// How the in-place path ended: at a code for the general step, with the
// image's last row handed over, or with the data.
enum class InPlace : uint8_t { Code, RowsDone, Ended };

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
  // The pixels decoded so far.
  uint64_t PixelsDecoded() const;
  // Keeps the string of every entry of a table added by chains, and adds
  // the rest of it with strings kept.
  void KeepAllStrings();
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
  // while the table is not full, ByChain while its entries are added by
  // their chains. Leaves the first code it did not take in code.
  template <bool Adding, bool ByChain>
  InPlaceStop TakeInPlace(uint32_t& code);
  // TakeInPlace, with the row handed over when it is full and ReadCode
  // whenever it stops before the next code, until a code needs the general
  // step.
  template <bool Adding, bool ByChain>
  [[gnu::noinline]] InPlace DecodeInPlace(uint32_t& code);
  // DecodeInPlace for the table as it stands.
  InPlace DecodeInPlace(uint32_t& code);
  // Hands the full row over, up to 8 pixels past its end written in place
  // (column_ is past the end); they start the next row. False once the
  // image's last row has been handed over.
  bool HandOverRow();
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
  const uint16_t height_;
  uint16_t rowsLeft_;
  const uint32_t clearCode_;
  const uint32_t firstFree_;
  // A kept string is written in place when it ends before this column: inside
  // the row, and far enough inside RowBuffer for the up to TailSize - 1 bytes
  // stored after its end, which the next string or row overwrites; and
  // before NotKept, so that a length that ends before it is a kept one's.
  const uint32_t inPlaceEnd_;
  // A string that reaches the row's end is written in place when it ends at
  // or before this column: past the end by up to 8 pixels, fewer than a
  // row, with room in RowBuffer for the bytes stored after its end.
  const uint32_t rowEndInPlace_;
  const uint32_t initialWidth_;

  uint32_t codeWidth_ = 0;
  uint32_t codeMask_ = 0;
  uint32_t nextFree_ = 0;
  uint32_t added_ = 0;  // the highest entry added so far, plus one
  // Whether the table's entries are added as their chains, their strings
  // kept once decoded (the rest are kept as they are added).
  bool byChain_ = false;
  uint64_t tableStart_ = 0;                // the pixels decoded before the table's first code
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
      height_(ImageDescriptor.ImageHeight),
      rowsLeft_(ImageDescriptor.ImageHeight),
      clearCode_(1u << codeSize),
      firstFree_(clearCode_ + 2),
      inPlaceEnd_(std::min<uint32_t>({width_, display::RowBufferSize - TailSize + 1, NotKept})),
      rowEndInPlace_(width_ == 0 ? 0
                                 : std::min<uint32_t>({width_ + uint32_t(TailSize), 2u * width_ - 1,
                                                       display::RowBufferSize - TailSize})),
      initialWidth_(codeSize + 1u) {}

void LzwDecoder::SetPlainLimit() {
  plainLimit_ = std::min<int32_t>(RefillBit - 1, int32_t(filledBits_) - int32_t(codeWidth_));
}

uint64_t LzwDecoder::PixelsDecoded() const { return uint64_t(height_ - rowsLeft_) * width_ + column_; }

void LzwDecoder::ResetCodes() {
  // Adding by chains pays where nearly every code is a root: where the last
  // table's codes gave 1.04 pixels each or more, the mispredicted test for a
  // root costs more than the strings it spares.
  constexpr uint32_t MinCodes = 64;
  const uint64_t pixels = PixelsDecoded();
  const uint32_t codes = nextFree_ > firstFree_ ? nextFree_ - firstFree_ : 0;
  byChain_ = codes >= MinCodes && (pixels - tableStart_) * 25 < uint64_t(codes) * 26;
  tableStart_ = pixels;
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

[[gnu::noinline]] void LzwDecoder::KeepAllStrings() {
  // Each entry's prefix is below it, so its string is kept first.
  for (uint32_t code = firstFree_; code < nextFree_; ++code) tables_.KeepFromChain(code);
  byChain_ = false;
}

[[gnu::noinline]] uint16_t LzwDecoder::SpellChain(uint16_t code, bool withPending, uint8_t pending, uint16_t added) {
  uint8_t* const spelled = tables_.Spelled.data();
  uint16_t at = LzwTableSize;
  if (withPending) spelled[--at] = pending;
  while (code >= firstFree_) {
    if (at == 0) return 0;
    const bool inTable = code < added;
    spelled[--at] = inTable ? tables_.Suffixes[code] : map_[0];
    code = inTable ? tables_.Prefixes[code] : uint16_t(0);
  }
  if (at == 0) return 0;
  spelled[--at] = map_[uint8_t(code)];
  return uint16_t(LzwTableSize - at);
}

inline InPlace LzwDecoder::DecodeInPlace(uint32_t& code) {
  if (nextFree_ < LzwTableSize) return byChain_ ? DecodeInPlace<true, true>(code) : DecodeInPlace<true, false>(code);
  return byChain_ ? DecodeInPlace<false, true>(code) : DecodeInPlace<false, false>(code);
}

template <bool Adding, bool ByChain>
[[gnu::noinline]] InPlace LzwDecoder::DecodeInPlace(uint32_t& code) {
  // The entry each code adds extends the string of the code before it, as
  // the table has it.
  if (Adding && !previousInTable_) return InPlace::Code;
  // Its state in registers only within TakeInPlace, which calls nothing.
  for (;;) {
    const InPlaceStop stop = TakeInPlace<Adding, ByChain>(code);
    if (stop == InPlaceStop::CodeInHand) return InPlace::Code;
    if (stop == InPlaceStop::RowFull && !HandOverRow()) return InPlace::RowsDone;
    GrowWidth();
    if (!ReadCode(code)) return InPlace::Ended;
    if (Adding && nextFree_ == LzwTableSize) return InPlace::Code;  // the next code adds nothing
  }
}

bool LzwDecoder::HandOverRow() {
  uint8_t* const row = display::RowBuffer.data();
  uint64_t next;
  std::memcpy(&next, row + width_, sizeof next);
  RowStepper();  // it may use RowBuffer
  if (--rowsLeft_ == 0) return false;
  Store8(row, next);
  column_ -= width_;
  return true;
}

template <bool Adding, bool ByChain>
[[gnu::always_inline]] inline InPlaceStop LzwDecoder::TakeInPlace(uint32_t& codeInHand) {
  DecoderTables& tables = tables_;
  uint8_t* const row = display::RowBuffer.data();
  uint8_t* const start = row + column_;
  uint8_t* const inPlaceEnd = row + inPlaceEnd_;
  uint8_t* const rowEnd = inPlaceEnd_ == width_ ? row + rowEndInPlace_ : row;
  // Full-width copies: no zero extension a code.
  const size_t codeWidth = codeWidth_;
  const size_t codeMask = codeMask_;
  size_t bitPosition = bitPosition_;
  size_t nextFree = nextFree_;
  // The loop stops where the next code needs ReadCode and, each code adding
  // one entry, where the entry codeMask has been added: the next code is
  // one bit wider.
  ptrdiff_t limit = plainLimit_;
  if (Adding) limit = std::min(limit, ptrdiff_t(bitPosition + (codeMask - nextFree) * codeWidth) - 1);
  size_t oldCode = oldCode_;
  uint8_t* out = start;
  size_t code = codeInHand;
  InPlaceStop stop = InPlaceStop::CodeInHand;
  // Whether a string ending at end is written in place. One that fills the
  // row ends the loop after its entry, through the limit.
  const auto fits = [&](const uint8_t* end) {
    if (end < inPlaceEnd) [[likely]]
      return true;
    if (end > rowEnd) return false;
    stop = InPlaceStop::RowFull;
    limit = -1;
    return true;
  };
  for (;;) {
    uint8_t first;
    if (ByChain && code < clearCode_) {
      // A root: one pixel, kept since the table was set up.
      if (!fits(out + 1)) break;
      const uint64_t pixel = tables.Tails[code];
      Store8(out, pixel);
      first = uint8_t(pixel);
      ++out;
    } else {
      KeptString current;
      // By chains the clear and the end code take the last way out.
      if (ByChain ? code - firstFree_ < nextFree - firstFree_ : !Adding || code < nextFree) [[likely]] {
        current = ByChain ? tables.KeepFromChain(code) : tables.At(code);
      } else {
        // A code not yet in the table is the string of oldCode and its first
        // pixel; that string was written just before out, if by this loop.
        if (!Adding || code != nextFree || out == start) break;
        const KeptString previous = tables.At(oldCode);
        current = Extend(previous, oldCode, out[-int32_t(LengthOf(previous.Meta))]);
        // Kept now: the next entry's prefix.
        if (ByChain) tables.KeepString(code, current);
      }
      // A string of up to 8 pixels has no link: its Meta is its length.
      if (current.Meta <= TailSize) [[likely]] {
        if (!fits(out + current.Meta)) break;
        Store8(out, current.Tail);
        first = uint8_t(current.Tail);
        out += current.Meta;
      } else {
        const uint32_t length = LengthOf(current.Meta);
        if (!fits(out + length)) break;
        first = WriteString(out, current, tables);
        out += length;
      }
    }
    if constexpr (Adding && ByChain) tables.AddChain(nextFree, oldCode, first);
    if constexpr (Adding && !ByChain) tables.Add(nextFree, Extend(tables.At(oldCode), oldCode, first), oldCode, first);
    oldCode = code;
    if (Adding) ++nextFree;
    if (ptrdiff_t(bitPosition) > limit) [[unlikely]] {
      if (stop != InPlaceStop::RowFull) stop = InPlaceStop::NextCode;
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
    oldCode_ = uint32_t(oldCode);
    column_ = uint32_t(out - display::RowBuffer.data());
  }
  bitPosition_ = uint32_t(bitPosition);
  nextFree_ = uint32_t(nextFree);
  codeInHand = uint32_t(code);
  return stop;
}

[[gnu::noinline]] Step LzwDecoder::TakeCode(uint32_t code) {
  uint8_t* const spelled = tables_.Spelled.data();
  // By chains an entry's string is kept once its code is decoded.
  if (byChain_ && code - firstFree_ < nextFree_ - firstFree_) tables_.KeepFromChain(code);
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
    } else if (end >= width_ && end <= rowEndInPlace_) {
      first = WriteString(row + column_, current, tables_);
      column_ = end;
      if (!HandOverRow()) return Step::RowsDone;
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
  // By chains every entry extends a kept string of the table; one that
  // would not (damaged data) ends that.
  if (byChain_ && nextFree_ < LzwTableSize && !previousInTable_) KeepAllStrings();
  // A code not yet in the table is the entry added now, or above it.
  previousInTable_ = IsKept(current.Meta) && code <= nextFree_;
  if (nextFree_ < LzwTableSize) {  // full until the next clear code
    tables_.Add(nextFree_, Extend(previous_, oldCode_, first), oldCode_, first);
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
      const InPlace ended = DecodeInPlace(code);
      if (ended != InPlace::Code) return ended == InPlace::RowsDone;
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
