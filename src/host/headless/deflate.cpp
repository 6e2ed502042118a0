#include "host/headless/deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <vector>

namespace host {

namespace {

constexpr size_t kSymbols = 286;  // literals 0-255, the block's end, run lengths 257-285
constexpr uint16_t kEndOfBlock = 256, kFirstRunSymbol = 257;
constexpr size_t kShortestRun = 3, kLongestRun = 258;
constexpr int kLongestCode = 15, kLongestLengthCode = 7;

// The run length symbols: each one's first length and extra bits.
struct RunCode {
  uint16_t first;
  uint8_t extra;
};
constexpr std::array<RunCode, 29> kRunCodes = {
    {{3, 0},  {4, 0},  {5, 0},  {6, 0},   {7, 0},   {8, 0},   {9, 0},   {10, 0},  {11, 1}, {13, 1},
     {15, 1}, {17, 1}, {19, 2}, {23, 2},  {27, 2},  {31, 2},  {35, 3},  {43, 3},  {51, 3}, {59, 3},
     {67, 4}, {83, 4}, {99, 4}, {115, 4}, {131, 5}, {163, 5}, {195, 5}, {227, 5}, {258, 0}}};

// Each run length's place in kRunCodes.
constexpr std::array<uint8_t, kLongestRun + 1> kRunCodeOf = [] {
  std::array<uint8_t, kLongestRun + 1> table{};
  for (size_t code = 0; code < kRunCodes.size(); ++code)
    for (size_t length = kRunCodes[code].first; length <= kLongestRun; ++length) table[length] = uint8_t(code);
  return table;
}();

// The order in which the block's header gives the code length code's lengths.
constexpr std::array<uint8_t, 19> kLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

uint64_t LoadLittleEndian(const uint8_t* from) {
  uint64_t value;
  std::memcpy(&value, from, sizeof value);
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
  return value;
}

void StoreLittleEndian(uint8_t* to, uint64_t value) {
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
  std::memcpy(to, &value, sizeof value);
}

// The top bit of each of the word's zero bytes, no other bit.
constexpr uint64_t ZeroBytes(uint64_t word) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  return ~(((word & kLow7) + kLow7) | word | kLow7);
}

// The eight bytes' top bits, the first byte's in bit 0: each lands alone
// at its place in the product's top byte.
constexpr uint8_t TopBits(uint64_t word) { return uint8_t((word >> 7) * 0x0102040810204080 >> 56); }

// Where a byte repeats the one before: bit i % 64 of word i / 64 for byte i
// of the count at data, whose byte before is at data[-1] unless it is the
// stream's first. Eight bytes are compared with the eight before them at a
// time; the word past the last byte's is zero.
using RepeatMask = std::array<uint64_t, ZlibWriter::kBlockBytes / 64 + 2>;

void MarkRepeats(const uint8_t* data, size_t count, bool first, RepeatMask& mask) {
  const uint8_t* const before = data - 1;
  const auto repeats = [&](size_t i) { return ZeroBytes(LoadLittleEndian(data + i) ^ LoadLittleEndian(before + i)); };
  size_t i = 0;
  for (; count - i >= 64; i += 64) {
    uint64_t word = 0;
    for (size_t k = 0; k < 64; k += 8) word |= uint64_t{TopBits(repeats(i + k))} << k;
    mask[i / 64] = word;
  }
  uint64_t word = 0;
  for (; count - i >= 8; i += 8) word |= uint64_t{TopBits(repeats(i))} << (i % 64);
  for (; i != count; ++i) word |= uint64_t{data[i] == before[i]} << (i % 64);
  mask[i / 64] = word;
  mask[i / 64 + 1] = 0;
  if (first) mask[0] &= ~uint64_t{1};
}

// A stretch that repeats the byte before it 3 to 258 times: a match at
// distance 1.
struct Run {
  size_t at, length;
};

// The runs of the block whose repeats the mask marks: every stretch of at
// least kShortestRun repeats in a row, cut into runs of the longest length
// (a last piece shorter than a run stays literals). The stretches that long
// are found a word of the mask at a time, by their first and last repeats,
// so that a byte, and a stretch too short, takes no branch.
void FindRuns(const RepeatMask& mask, size_t count, std::vector<Run>& runs) {
  runs.clear();
  const auto take = [&](size_t at, size_t length) {
    for (; length > kLongestRun; at += kLongestRun, length -= kLongestRun) runs.push_back({at, kLongestRun});
    if (length >= kShortestRun) runs.push_back({at, length});
  };
  uint64_t before = 0;  // the word before's repeats
  bool open = false;    // a stretch begun and not yet ended
  size_t first = 0;     // its first repeat
  for (size_t word = 0; word * 64 < count; ++word) {
    const uint64_t here = mask[word], next = mask[word + 1];
    // A first repeat: none before it, and repeats up to kShortestRun - 1
    // after it; a last one likewise the other way.
    uint64_t firsts = here & ~(here << 1 | before >> 63), lasts = here & ~(here >> 1 | next << 63);
    for (size_t k = 1; k < kShortestRun; ++k) {
      firsts &= here >> k | next << (64 - k);
      lasts &= here << k | before >> (64 - k);
    }
    // They alternate: a stretch's first repeat, its last, the next's first.
    for (;;) {
      uint64_t& bits = open ? lasts : firsts;
      if (bits == 0) break;
      const size_t at = word * 64 + size_t(std::countr_zero(bits));
      bits &= bits - 1;
      if (open) take(first, at + 1 - first);
      else first = at;
      open = !open;
    }
    before = here;
  }
}

// Huffman code lengths for the symbols' counts, none longer than limit:
// while the tree is too deep the counts are halved (a used symbol keeps at
// least 1), which flattens it. At least two symbols get a code, so that the
// code is complete even when one symbol alone is used.
template <size_t N>
std::array<uint8_t, N> CodeLengths(std::array<uint32_t, N> counts, int limit) {
  size_t used = size_t(std::count_if(counts.begin(), counts.end(), [](uint32_t c) { return c != 0; }));
  for (size_t s = 0; used < 2; ++s) {
    if (counts[s] == 0) counts[s] = 1, ++used;
  }
  std::array<uint8_t, N> lengths{};
  for (;;) {
    // Leaves by count, then the two smallest of leaves and made nodes
    // joined until one root is left; the nodes are made in order of weight.
    // Sorted as count and symbol in one key.
    std::array<uint64_t, N> keys;
    size_t leaves = 0;
    for (size_t s = 0; s < N; ++s)
      if (counts[s] != 0) keys[leaves++] = uint64_t{counts[s]} << 16 | s;
    std::sort(keys.begin(), keys.begin() + ptrdiff_t(leaves));
    std::array<uint16_t, N> symbols;
    for (size_t i = 0; i < leaves; ++i) symbols[i] = uint16_t(keys[i]);
    std::array<uint64_t, 2 * N> weight;
    std::array<uint16_t, 2 * N> parent;
    for (size_t i = 0; i < leaves; ++i) weight[i] = counts[symbols[i]];
    size_t leaf = 0, node = leaves;
    const auto smallest = [&](size_t made) {
      return leaf < leaves && (node == made || weight[leaf] <= weight[node]) ? leaf++ : node++;
    };
    const size_t root = 2 * leaves - 2;
    for (size_t made = leaves; made <= root; ++made) {
      const size_t a = smallest(made), b = smallest(made);
      weight[made] = weight[a] + weight[b];
      parent[a] = parent[b] = uint16_t(made);
    }
    std::array<uint16_t, 2 * N> depth;
    depth[root] = 0;
    int deepest = 0;
    for (size_t i = root; i-- > 0;) {
      depth[i] = uint16_t(depth[parent[i]] + 1);
      deepest = std::max<int>(deepest, depth[i]);
    }
    if (deepest <= limit) {
      for (size_t i = 0; i < leaves; ++i) lengths[symbols[i]] = uint8_t(depth[i]);
      return lengths;
    }
    for (uint32_t& c : counts) c = (c + 1) / 2;
  }
}

// Each byte with its bits in the opposite order.
constexpr std::array<uint8_t, 256> kReversed = [] {
  std::array<uint8_t, 256> table{};
  for (size_t byte = 0; byte < 256; ++byte)
    for (int bit = 0; bit < 8; ++bit)
      if (byte & (1u << bit)) table[byte] |= uint8_t(0x80 >> bit);
  return table;
}();

// The canonical code of each symbol of the lengths, its bits reversed: a
// code goes into the stream from its top bit, and the stream fills each
// byte from its lowest.
template <size_t N>
std::array<uint16_t, N> Codes(const std::array<uint8_t, N>& lengths) {
  std::array<uint16_t, kLongestCode + 1> count{}, next{};
  for (const uint8_t length : lengths) ++count[length];
  count[0] = 0;
  for (size_t bits = 1; bits <= kLongestCode; ++bits) next[bits] = uint16_t((next[bits - 1] + count[bits - 1]) << 1);
  std::array<uint16_t, N> codes{};
  for (size_t s = 0; s < N; ++s) {
    const int length = lengths[s];
    if (length == 0) continue;
    const uint16_t code = next[size_t(length)]++;
    codes[s] = uint16_t((kReversed[code & 0xFF] << 8 | kReversed[code >> 8]) >> (16 - length));
  }
  return codes;
}

// Bits into a buffer, each byte filled from its lowest bit. Put adds up to
// 57 bits between two calls of Flush, which writes the whole bytes eight at
// a time (so the buffer has eight bytes to spare past the last).
class BitWriter {
 public:
  BitWriter(uint8_t* to, uint64_t pending, int filled) : to_(to), pending_(pending), filled_(filled) {}
  void Put(uint64_t bits, int count) {
    pending_ |= bits << filled_;
    filled_ += count;
  }
  void Flush() {
    StoreLittleEndian(to_, pending_);
    to_ += filled_ / 8;
    pending_ >>= filled_ & ~7;
    filled_ &= 7;
  }
  void PutFlushed(uint64_t bits, int count) {
    Put(bits, count);
    Flush();
  }
  // The end of the whole bytes written, and the bits not yet written.
  uint8_t* To() const { return to_; }
  uint64_t Pending() const { return pending_; }
  int Filled() const { return filled_; }
  // Fills the last byte begun with zeros; returns the end of what was written.
  uint8_t* EndByte() {
    Flush();
    if (filled_ != 0) *to_++ = uint8_t(pending_);
    pending_ = 0;
    filled_ = 0;
    return to_;
  }
  void PutBytes(std::span<const uint8_t> bytes) {
    uint8_t* const to = EndByte();
    if (bytes.empty()) return;  // no data's null pointer goes to memcpy
    std::memcpy(to, bytes.data(), bytes.size());
    to_ += bytes.size();
  }

 private:
  uint8_t* to_;
  uint64_t pending_;
  int filled_;
};

// How often each byte occurs, in the first 256 of the symbols' counts; four
// tallies, so that a byte repeated does not wait for its own count. On the
// same pass adler, the stream's Adler-32 (RFC 1950 8.2), goes on over them:
// a, 1 plus the bytes' sum, and b, the sum of each byte's a, modulo 65521.
// Four bytes a step: b gains four times a, and each byte as many times as
// the step has bytes from it on.
std::array<uint32_t, kSymbols> CountBytes(std::span<const uint8_t> bytes, uint32_t& adler) {
  constexpr uint32_t kModulus = 65521;
  std::array<std::array<uint32_t, 256>, 4> tallies{};
  // A block's sums fit: b grows by at most (65520 + 255 n) per byte.
  static_assert(ZlibWriter::kBlockBytes <= 65536);
  uint64_t a = adler & 0xFFFF, b = adler >> 16;
  const uint8_t* const data = bytes.data();
  size_t i = 0;
  for (; i + 4 <= bytes.size(); i += 4) {
    const uint32_t p0 = data[i], p1 = data[i + 1], p2 = data[i + 2], p3 = data[i + 3];
    ++tallies[0][p0];
    ++tallies[1][p1];
    ++tallies[2][p2];
    ++tallies[3][p3];
    b += 4 * a + 4 * p0 + 3 * p1 + 2 * p2 + p3;
    a += p0 + p1 + p2 + p3;
  }
  for (; i < bytes.size(); ++i) {
    ++tallies[0][data[i]];
    a += data[i];
    b += a;
  }
  adler = uint32_t((b % kModulus) << 16 | (a % kModulus));
  std::array<uint32_t, kSymbols> counts{};
  for (size_t s = 0; s < 256; ++s) counts[s] = tallies[0][s] + tallies[1][s] + tallies[2][s] + tallies[3][s];
  return counts;
}

constexpr uint32_t kLastBlock = 1, kStoredBlock = 0 << 1, kHuffmanBlock = 2 << 1;

// A block of Huffman codes made for a part of the data's literals and runs
// (RFC 1951 3.2.7): the codes' lengths, the codes of those lengths, the
// part.
class HuffmanBlock {
 public:
  // The block of count bytes at data, whose byte before is at data[-1]
  // unless it is the stream's first; adler goes on over them.
  HuffmanBlock(const uint8_t* data, size_t count, bool first, uint32_t& adler) : data_(data), count_(count) {
    RepeatMask repeats;
    MarkRepeats(data, count, first, repeats);
    FindRuns(repeats, count, runs_);
    // Every byte's count, less those that runs repeat.
    std::array<uint32_t, kSymbols> counts = CountBytes({data, count}, adler);
    for (const Run& run : runs_) {
      counts[data[run.at]] -= uint32_t(run.length);
      ++counts[kFirstRunSymbol + kRunCodeOf[run.length]];
    }
    counts[kEndOfBlock] = 1;
    lengths_ = CodeLengths(counts, kLongestCode);
    codes_ = Codes(lengths_);
    longestLiteral_ = *std::max_element(lengths_.begin(), lengths_.begin() + kEndOfBlock);
    sentCodes_ = kFirstRunSymbol;
    for (size_t s = kFirstRunSymbol; s < kSymbols; ++s)
      if (lengths_[s] != 0) sentCodes_ = s + 1;
    std::array<uint32_t, 19> lengthCounts{};
    for (size_t s = 0; s < sentCodes_; ++s) ++lengthCounts[lengths_[s]];
    lengthCounts[kDistanceLength] += 2;
    lengthLengths_ = CodeLengths(lengthCounts, kLongestLengthCode);
    lengthCodes_ = Codes(lengthLengths_);
    sentLengthLengths_ = kLengthOrder.size();
    while (sentLengthLengths_ > 4 && lengthLengths_[kLengthOrder[sentLengthLengths_ - 1]] == 0) --sentLengthLengths_;

    bits_ = 3 + 5 + 5 + 4 + 3 * sentLengthLengths_;
    for (size_t s = 0; s < sentCodes_; ++s) bits_ += lengthLengths_[lengths_[s]];
    bits_ += 2 * lengthLengths_[kDistanceLength];
    for (size_t s = 0; s < kSymbols; ++s) {
      const size_t extra = s < kFirstRunSymbol ? 0 : kRunCodes[s - kFirstRunSymbol].extra + kDistanceLength;
      bits_ += uint64_t(counts[s]) * (lengths_[s] + extra);
    }
  }
  uint64_t Bits() const { return bits_; }

  void Write(BitWriter& out, bool last) const {
    out.PutFlushed((last ? kLastBlock : 0) | kHuffmanBlock, 3);
    out.PutFlushed(sentCodes_ - kFirstRunSymbol, 5);
    out.PutFlushed(2 - 1, 5);  // two distance codes
    out.PutFlushed(sentLengthLengths_ - 4, 4);
    for (size_t i = 0; i < sentLengthLengths_; ++i) out.PutFlushed(lengthLengths_[kLengthOrder[i]], 3);
    const auto putLength = [&](uint8_t length) { out.PutFlushed(lengthCodes_[length], lengthLengths_[length]); };
    for (size_t s = 0; s < sentCodes_; ++s) putLength(lengths_[s]);
    // Distance 1, the only one used, and a second code so that theirs is
    // complete: a bit each, 0 for distance 1.
    putLength(kDistanceLength);
    putLength(kDistanceLength);
    // A local writer, which the stores of the bytes cannot alias.
    BitWriter bits = out;
    size_t at = 0;
    const auto putLiterals = [&](size_t end) {
      if (longestLiteral_ <= kLongestOfFour) PutLiterals<4>(bits, at, end);
      else PutLiterals<3>(bits, at, end);
    };
    for (const Run& run : runs_) {
      putLiterals(run.at);
      const size_t code = kRunCodeOf[run.length], symbol = kFirstRunSymbol + code;
      const int codeLength = lengths_[symbol], extra = kRunCodes[code].extra;
      // The length's code and extra bits, then distance 1's code, 0.
      bits.PutFlushed(codes_[symbol] | uint64_t(run.length - kRunCodes[code].first) << codeLength,
                      codeLength + extra + kDistanceLength);
      at += run.length;
    }
    putLiterals(count_);
    out = bits;
    out.PutFlushed(codes_[kEndOfBlock], lengths_[kEndOfBlock]);
  }

 private:
  static constexpr uint8_t kDistanceLength = 1;
  // Flushes leave at most 7 bits, so 57 are free: three codes of up to 15
  // bits fit, four of up to 14.
  static constexpr uint8_t kLongestOfFour = 14;

  // The literals from at to end, PerFlush of them between flushes.
  template <size_t PerFlush>
  void PutLiterals(BitWriter& bits, size_t& at, size_t end) const {
    const uint8_t* const data = data_;
    for (; end - at >= PerFlush; at += PerFlush) {
      for (size_t i = at; i < at + PerFlush; ++i) bits.Put(codes_[data[i]], lengths_[data[i]]);
      bits.Flush();
    }
    // The fewer left, each masked out past end, so that their number takes
    // no branch (the block has bytes to spare past its last).
    const size_t left = end - at;
    for (size_t k = 0; k + 1 < PerFlush; ++k) {
      const uint64_t kept = k < left ? ~uint64_t{0} : 0;
      const uint8_t byte = data[at + k];
      bits.Put(codes_[byte] & kept, int(lengths_[byte] & kept));
    }
    bits.Flush();
    at = end;
  }

  const uint8_t* data_;
  size_t count_;
  std::vector<Run> runs_;
  std::array<uint8_t, kSymbols> lengths_;
  std::array<uint16_t, kSymbols> codes_;
  uint8_t longestLiteral_;
  size_t sentCodes_;
  std::array<uint8_t, 19> lengthLengths_;
  std::array<uint16_t, 19> lengthCodes_;
  size_t sentLengthLengths_;
  uint64_t bits_;
};

// A stored block (RFC 1951 3.2.4): its header's bits, the rest of the byte,
// the length and its complement, the bytes.
constexpr uint64_t StoredBits(size_t bytes) { return 3 + 7 + 32 + 8 * uint64_t(bytes); }

void WriteStored(BitWriter& out, std::span<const uint8_t> bytes, bool last) {
  out.PutFlushed((last ? kLastBlock : 0) | kStoredBlock, 3);
  const uint32_t length = uint32_t(bytes.size());
  const uint8_t lengths[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(~length), uint8_t(~length >> 8)};
  out.PutBytes(lengths);
  out.PutBytes(bytes);
}

}  // namespace

ZlibWriter::ZlibWriter(size_t expected) {
  // Room for the data stored, which no stream exceeds: reserved, so that
  // memory is touched only as the stream grows.
  stream_.reserve(2 + expected + (expected / kBlockBytes + 1) * size_t((StoredBits(0) + 7) / 8) + 4 + kSpare);
  stream_ = {0x78, 0x01};  // deflate, a 32 KB window; the fastest level, and 0x7801 a multiple of 31
}

void ZlibWriter::Compress(size_t count, bool last) {
  const uint8_t* const data = &block_[1];
  // The block comes out no larger than stored; then the Adler-32 and the
  // bit writer's eight bytes past the last.
  const size_t written = stream_.size();
  stream_.resize(written + size_t((StoredBits(count) + 7) / 8) + 1 + 4 + kSpare);
  BitWriter bits(&stream_[written], pending_, filled_);
  const HuffmanBlock block(data, count, first_, adler_);
  if (block.Bits() < StoredBits(count)) {
    block.Write(bits, last);
  } else {
    WriteStored(bits, {data, count}, last);
  }
  uint8_t* end = bits.To();
  if (last) {
    end = bits.EndByte();
    for (int shift = 24; shift >= 0; shift -= 8) *end++ = uint8_t(adler_ >> shift);
  }
  pending_ = bits.Pending();
  filled_ = bits.Filled();
  stream_.resize(size_t(end - stream_.data()));
  if (count != 0) {
    block_[0] = data[count - 1];
    first_ = false;
  }
}

std::vector<uint8_t> ZlibWriter::Stream() && { return std::move(stream_); }

}  // namespace host
