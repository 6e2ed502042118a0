// The LZW decoder. Codes are cut from a 64-byte window that is refilled from
// the data sub-blocks only when three bytes or fewer are left, with copies of
// the bytes the byte source already holds in memory.
//
// Every table entry keeps its string ready to be written: its length, its
// first value, its last one to eight pixels already translated through
// PaletteMap, and the entry whose string is all the pixels before those, so
// that a string is written with one 8-byte store per eight pixels. That copy
// is trusted only where it must equal what the entry's chain of Prefix links
// spells: for roots and for entries built from them one pixel at a time below
// NextFree. Strings of damaged data (the arbitrary code after a clear code,
// codes above NextFree, entries left from before a clear code) are spelled by
// walking that chain, bounded by the table size.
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

// An entry's string as it is written out: the last 1 to 8 pixels,
// translated, the first of them in the lowest byte; and, packed in Meta, its
// length, the entry whose string is the pixels before Tail, and its first
// value, untranslated.
struct KeptString {
  uint64_t Tail;
  uint64_t Meta;
};
// A length of NotKept and above marks a string that is not kept and is
// spelled from its chain. A string extended from it is not kept either: its
// length stays at NotKept or above, however long it grows.
constexpr uint32_t NotKept = 0x8000;

constexpr uint64_t MetaOf(uint32_t length, uint32_t link, uint8_t first) {
  return length | uint64_t(link) << 16 | uint64_t(first) << 32;
}
constexpr uint32_t LengthOf(uint64_t meta) { return uint16_t(meta); }
constexpr uint32_t LinkOf(uint64_t meta) { return uint16_t(meta >> 16); }
constexpr uint8_t FirstOf(uint64_t meta) { return uint8_t(meta >> 32); }
// The same string marked as not kept.
constexpr uint64_t NotKeptMeta(uint64_t meta) { return MetaOf(NotKept, 0, FirstOf(meta)); }

// An entry as the chain walk reads it.
struct ChainEntry {
  uint16_t Prefix;
  uint8_t Suffix;
};

// The per-image block: about 84 KB. Only the roots are set up for each image:
// a chain entry at or above the highest entry the image has added reads as
// prefix 0 and suffix 0.
struct DecoderTables {
  std::array<KeptString, LzwTableSize> Strings;
  std::array<ChainEntry, LzwTableSize> Chains;
  // A string spelled or copied out before it is stored piece by piece.
  std::array<uint8_t, LzwTableSize + TailSize> Spelled;
};

// The string of prefix (the string of prefixCode) followed by one pixel.
inline KeptString Extend(const KeptString& prefix, uint32_t prefixCode, uint8_t pixel) {
  const uint32_t kept = prefix.Meta & (TailSize - 1);  // 0: the tail is full
  if (kept == 0) return {pixel, (prefix.Meta & ~uint64_t(0xFFFF0000)) + (uint64_t(prefixCode) << 16) + 1};
  return {prefix.Tail | uint64_t(pixel) << (8 * kept), prefix.Meta + 1};
}

inline void Store8(uint8_t* to, uint64_t pixels) { std::memcpy(to, &pixels, sizeof pixels); }

// Writes a kept string from out on, and up to 7 bytes after its end.
inline void WriteString(uint8_t* out, const KeptString& string, const KeptString* strings) {
  uint32_t head = (LengthOf(string.Meta) - 1) & ~uint32_t(TailSize - 1);
  Store8(out + head, string.Tail);
  uint32_t link = LinkOf(string.Meta);
  while (head != 0) {
    head -= TailSize;
    Store8(out + head, strings[link].Tail);
    link = LinkOf(strings[link].Meta);
  }
}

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

// What StoreRun gives instead of a column once the image's last row has been
// handed over: a column is always below the width.
constexpr uint16_t RowsComplete = 0xFFFF;

class LzwDecoder {
 public:
  LzwDecoder(DecoderTables& tables, uint16_t codeSize)
      : tables_(tables),
        width_(ImageDescriptor.ImageWidth),
        rowsLeft_(ImageDescriptor.ImageHeight),
        CodeSize(codeSize) {}
  // Decodes until the end code, the end of the data, or the image's last row;
  // the data after that row is skipped.
  int16_t Run();

 private:
  // True when it stopped at the image's last row.
  bool DecodeRows();
  // Stores pixels under the row rules: columns past RowBuffer are not
  // stored, and every full row is handed to RowStepper. Returns the column,
  // or RowsComplete once the image's last row has been handed over.
  uint16_t StoreRun(const uint8_t* pixels, uint16_t count, uint16_t column);
  // Spells the string of code from its chain into the end of Spelled,
  // translated, after pending when there is one (a code not yet in the
  // table); entries from added on were never added. Sets root to the root it
  // reached. Returns the string's length, 0 when the chain is longer than the
  // table, which only damaged data can make.
  uint16_t SpellChain(uint16_t code, bool withPending, uint8_t pending, uint16_t firstFree, uint16_t added,
                      uint16_t& root);

  DecoderTables& tables_;
  BitInput input_;
  const uint16_t width_;
  uint16_t rowsLeft_;
  const uint16_t CodeSize;
};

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

[[gnu::noinline]] uint16_t LzwDecoder::SpellChain(uint16_t code, bool withPending, uint8_t pending, uint16_t firstFree,
                                                  uint16_t added, uint16_t& root) {
  const ChainEntry* const chains = tables_.Chains.data();
  uint8_t* const spelled = tables_.Spelled.data();
  uint16_t at = LzwTableSize;
  if (withPending) spelled[--at] = pending;
  while (code >= firstFree) {
    if (at == 0) return 0;
    const ChainEntry entry = code < added ? chains[code] : ChainEntry{0, 0};
    spelled[--at] = entry.Suffix;
    code = entry.Prefix;
  }
  if (at == 0) return 0;
  spelled[--at] = uint8_t(code);
  root = code;
  const uint8_t* const map = display::PaletteMap.data();
  for (uint16_t k = at; k < LzwTableSize; ++k) spelled[k] = map[spelled[k]];
  return uint16_t(LzwTableSize - at);
}

int16_t LzwDecoder::Run() {
  if (rowsLeft_ == 0 || DecodeRows()) input_.SkipData();
  return DecodeDone;
}

bool LzwDecoder::DecodeRows() {
  KeptString* const strings = tables_.Strings.data();
  ChainEntry* const chains = tables_.Chains.data();
  uint8_t* const spelled = tables_.Spelled.data();
  const uint8_t* const map = display::PaletteMap.data();
  uint8_t* const row = display::RowBuffer.data();
  const uint8_t* const window = input_.BitWindow.data();
  // A kept string is written in place when it ends before this column: inside
  // the row, and far enough inside RowBuffer for the up to TailSize - 1 bytes
  // stored after its end, which the next string or row overwrites; and
  // before NotKept, so that a length that ends before it is a kept one's.
  const uint32_t inPlaceEnd = std::min<uint32_t>({width_, display::RowBufferSize - TailSize + 1, NotKept});

  const uint32_t clearCode = 1u << CodeSize;
  const uint32_t endCode = clearCode + 1;
  const uint32_t firstFree = clearCode + 2;
  // Roots, the clear code and the end code stand for their low 8 bits.
  for (uint32_t code = 0; code < firstFree; ++code) {
    strings[code] = {map[code & 0xFF], MetaOf(1, 0, uint8_t(code))};
  }

  uint32_t codeWidth = 0;
  uint32_t codeMask = 0;
  uint32_t nextFree = 0;
  uint32_t added = 0;                     // the highest entry added so far, plus one
  uint32_t bitPosition = 8 * WindowSize;  // the first code fills the window
  uint16_t filledBits = 0;                // bits of the window holding this image's data
  // Up to this bit position a code of the current width is cut without a
  // refill and without running past the filled bits.
  int32_t plainLimit = -1;
  const auto setPlainLimit = [&] {
    plainLimit = std::min<int32_t>(RefillBit - 1, int32_t(filledBits) - int32_t(codeWidth));
  };
  const auto resetCodes = [&] {
    added = std::max(added, nextFree);
    codeWidth = CodeSize + 1u;
    codeMask = (1u << codeWidth) - 1;
    nextFree = firstFree;
    setPlainLimit();
  };
  // False when the data ended before the next code.
  const auto readCode = [&](uint32_t& code) {
    if (int32_t(bitPosition) > plainLimit) [[unlikely]] {
      if (bitPosition >= RefillBit) bitPosition = input_.RefillWindow(uint16_t(bitPosition), filledBits);
      if (bitPosition + codeWidth > filledBits) return false;
      setPlainLimit();
    }
    uint32_t bits;
    std::memcpy(&bits, window + (bitPosition >> 3), sizeof bits);
    code = (bits >> (bitPosition & 7)) & codeMask;
    bitPosition += codeWidth;
    return true;
  };

  resetCodes();
  uint32_t oldCode = 0;
  // The string of oldCode, as kept; its first value is FirstChar, the first
  // value of the string decoded last, whether it is kept or not.
  KeptString previous = strings[0];
  uint32_t column = 0;
  uint32_t code;
  if (!readCode(code)) return false;
  // The first code follows a clear code whether or not the data starts with
  // one; each pass of this loop starts at a clear code or at that first code.
  for (;;) {
    if (code == endCode) return false;
    if (code == clearCode) {
      resetCodes();
      if (!readCode(code)) return false;
    }
    // Taken as a root code without a test; codes above 255 (code size 8)
    // are stored by their low 8 bits.
    oldCode = code;
    previous = code < firstFree ? strings[code] : KeptString{0, MetaOf(NotKept, 0, uint8_t(code))};
    column = StoreRun(&map[code & 0xFF], 1, uint16_t(column));
    if (column == RowsComplete) return true;
    for (;;) {
      if (!readCode(code)) return false;
      if (code - clearCode < 2) [[unlikely]]
        break;
      const uint8_t firstChar = FirstOf(previous.Meta);
      // A code not yet in the table is the string of oldCode and FirstChar.
      KeptString current = code < nextFree ? strings[code] : Extend(previous, oldCode, map[firstChar]);
      const uint32_t length = LengthOf(current.Meta);
      const uint32_t end = column + length;
      if (end < inPlaceEnd) [[likely]] {
        WriteString(row + column, current, strings);
        column = end;
      } else if (length < NotKept) {
        if (column >= display::RowBufferSize && end < width_) {
          column = end;  // past RowBuffer inside the row: nothing is stored
        } else {
          WriteString(spelled, current, strings);
          column = StoreRun(spelled, uint16_t(length), uint16_t(column));
          if (column == RowsComplete) return true;
        }
      } else {
        const bool unknown = code >= nextFree;
        uint16_t root = 0;
        const uint16_t spelledLength = SpellChain(uint16_t(unknown ? oldCode : code), unknown, firstChar,
                                                  uint16_t(firstFree), uint16_t(std::max(added, nextFree)), root);
        if (spelledLength == 0) return false;
        column = StoreRun(spelled + (LzwTableSize - spelledLength), spelledLength, uint16_t(column));
        if (column == RowsComplete) return true;
        current.Meta = MetaOf(NotKept, 0, uint8_t(root));
      }
      if (nextFree < LzwTableSize) {  // full until the next clear code
        const uint8_t first = FirstOf(current.Meta);
        chains[nextFree] = {uint16_t(oldCode), first};
        strings[nextFree] = Extend(previous, oldCode, map[first]);
        // A code above the entry just added leaves the next entry's prefix
        // at or above itself: that string is not kept.
        if (code > nextFree) [[unlikely]]
          current.Meta = NotKeptMeta(current.Meta);
        if (++nextFree > codeMask && codeWidth < MaxCodeWidth) {
          ++codeWidth;
          codeMask = (1u << codeWidth) - 1;
          setPlainLimit();
        }
      }
      previous = current;
      oldCode = code;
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
