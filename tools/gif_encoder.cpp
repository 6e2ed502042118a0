// The GIF encoder of the fixtures and samples.
#include "gif_encoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace tools {

namespace {

// Turns a File description into GIF bytes and makes synthetic photo-like pictures to feed it.
// Encode writes the header, the screen fields and the global table, then visits the blocks in
// order. An image's rows are put in stored order, turned into LZW codes, packed into bytes and cut
// into sub-blocks. Each step returns a new vector or appends to the caller's, so no state outlives
// a call. The picture half works in palette indices, so the numbering in PhotoIndex has to match
// the entry order of PhotoPalette.
constexpr uint16_t TableSize = 4096;
constexpr uint8_t MaxWidth = 12;

// Low byte first, as GIF stores its 16-bit fields: 640 is 0x0280 and goes out as 80 02.
void PutWord(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

// The size bits of a colour table: 2^(bits + 1) entries.
uint8_t TableBits(const std::vector<Rgb>& table) {
  if (table.size() < 2 || table.size() > 256 || !std::has_single_bit(table.size())) {
    throw std::invalid_argument("colour table size must be a power of two from 2 to 256");
  }
  // 256 entries have 8 trailing zero bits and give 7; 2 entries give 0. The result fits the low
  // three bits of a packed byte.
  return uint8_t(std::countr_zero(table.size()) - 1);
}

void PutTable(std::vector<uint8_t>& out, const std::vector<Rgb>& table) {
  for (const Rgb& c : table) out.insert(out.end(), c.begin(), c.end());
}

// Tracks the code width that a decoder reads with: it adds an entry for
// every code but the first after a clear code.
class WidthModel {
 public:
  explicit WidthModel(uint8_t codeSize) : codeSize_(codeSize) { Clear(); }
  void Clear() {
    // The two codes after the literals are clear and end, so the first free entry is 2^codeSize +
    // 2: 258 for code size 8.
    next_ = uint16_t((1u << codeSize_) + 2);
    first_ = true;
  }
  // The width grows once the next free entry no longer fits: at 511 it is 9 bits, at 512 it is 10.
  // A full table leaves next_ at 4096, whose bit width is 13, so the clamp holds it at 12.
  uint8_t Width() const { return uint8_t(std::clamp<int>(std::bit_width(next_), codeSize_ + 1, MaxWidth)); }
  void DataCode() {
    // The first code has no predecessor to form a string with, so it adds nothing. For code size
    // 8, next_ is 512 after 255 data codes, and the 256th is the first of 10 bits.
    if (!first_ && next_ < TableSize) ++next_;
    first_ = false;
  }

 private:
  uint8_t codeSize_;
  uint16_t next_ = 0;
  bool first_ = true;
};

void PutImage(std::vector<uint8_t>& out, const Image& image) {
  // The row copy below computes its iterators from width and height alone, so a shorter vector
  // would be read past its end.
  if (image.pixels.size() != size_t(image.width) * image.height) {
    throw std::invalid_argument("image pixels must be width * height");
  }
  out.push_back(0x2C);
  PutWord(out, image.left);
  PutWord(out, image.top);
  PutWord(out, image.width);
  PutWord(out, image.height);
  uint8_t packed = image.interlaced ? 0x40 : 0;
  // Bit 7 announces a local table and the low three bits give its size; a 16-colour table adds
  // 0x83. The table itself has to follow this byte directly.
  if (!image.localTable.empty()) packed |= uint8_t(0x80 | TableBits(image.localTable));
  out.push_back(packed);
  PutTable(out, image.localTable);
  std::vector<uint8_t> stored;
  stored.reserve(image.pixels.size());
  // Rows are rearranged before compression because the LZW strings run across row ends in stored
  // order, not in top-to-bottom order.
  for (uint16_t row : StoredRowOrder(image.height, image.interlaced)) {
    const auto begin = image.pixels.begin() + ptrdiff_t(row) * image.width;
    stored.insert(stored.end(), begin, begin + image.width);
  }
  const std::vector<uint8_t> data = ImageData(stored, image.lzw);
  out.insert(out.end(), data.begin(), data.end());
}

void PutSubBlocks(std::vector<uint8_t>& out, const std::vector<uint8_t>& data, const std::vector<uint8_t>& lengths,
                  bool terminator) {
  const std::vector<uint8_t> blocks = SubBlocks(data, lengths, terminator);
  out.insert(out.end(), blocks.begin(), blocks.end());
}

// Visitor for Encode, with one overload for each alternative of Block; a new alternative needs its
// own overload or std::visit won't compile. It holds a reference, so the output vector must
// outlive it.
struct BlockWriter {
  std::vector<uint8_t>& out;
  void operator()(const Image& image) const { PutImage(out, image); }
  void operator()(const Comment& comment) const {
    out.push_back(0x21);
    out.push_back(0xFE);
    PutSubBlocks(out, {comment.text.begin(), comment.text.end()}, comment.subBlockLengths, true);
  }
  void operator()(const Extension& extension) const {
    out.push_back(0x21);
    out.push_back(extension.label);
    // Sub-blocks keep the division the caller gave, unlike comment text, which SubBlocks cuts.
    // Each string should hold 1 to 255 bytes: its length goes out as one byte, and 0 ends the
    // extension.
    for (const std::string& block : extension.subBlocks) {
      out.push_back(uint8_t(block.size()));
      out.insert(out.end(), block.begin(), block.end());
    }
    out.push_back(0);
  }
  void operator()(const Raw& raw) const { out.insert(out.end(), raw.bytes.begin(), raw.bytes.end()); }
};

}  // namespace

// Greedy LZW: extends the current string while the table knows it, else emits its code and adds
// the longer string. For pixels 1 1 1 1 at code size 2 with default options, the codes are 4
// (clear), 1, 6, 1 in 3 bits and 5 (end) in 4 bits.
std::vector<std::pair<uint16_t, uint8_t>> LzwCodes(const std::vector<uint8_t>& pixels, const LzwOptions& options) {
  const uint8_t codeSize = options.codeSize;
  const uint16_t clear = uint16_t(1u << codeSize);
  const uint16_t end = uint16_t(clear + 1);
  std::vector<std::pair<uint16_t, uint8_t>> codes;
  // Widths come from this model and not from next, because a decoder adds each entry one code
  // later than the encoder does. Using next would widen the codes one too early.
  WidthModel decoder(codeSize);
  std::unordered_map<uint32_t, uint16_t> strings;
  strings.reserve(TableSize);
  uint16_t next = uint16_t(clear + 2);
  const auto reset = [&] {
    strings.clear();
    next = uint16_t(clear + 2);
    decoder.Clear();
  };
  const auto emitClear = [&] {
    codes.emplace_back(clear, decoder.Width());
    reset();
  };
  const auto emitData = [&](uint16_t code) {
    codes.emplace_back(code, decoder.Width());
    decoder.DataCode();
  };
  if (options.clearAtStart) emitClear();
  if (!pixels.empty()) {
    // The mask keeps indices below the clear code, so that no pixel can pass for a control code.
    // At code size 2, index 5 becomes 1.
    uint16_t current = pixels[0] & (clear - 1);
    for (size_t i = 1; i < pixels.size(); ++i) {
      const uint8_t pixel = uint8_t(pixels[i] & (clear - 1));
      // A string is known by its prefix code and last pixel. The pixel takes the low 8 bits, so
      // prefix 5 with pixel 3 is 0x503 and no two pairs share a key.
      const uint32_t key = uint32_t(current) << 8 | pixel;
      if (auto found = strings.find(key); found != strings.end()) {
        current = found->second;
        continue;
      }
      // The width is taken before the decoder model advances, as a decoder reads this code before
      // it adds the entry.
      emitData(current);
      if (next < TableSize) {
        strings.emplace(key, next++);
      } else if (options.whenFull == WhenFull::Clear) {
        // Only the table is dropped here. The pixel that broke the match isn't emitted yet and
        // starts the first string after the clear. With WhenFull::Keep nothing happens and the old
        // strings stay in use.
        emitClear();
      }
      current = pixel;
    }
    // The loop emits a string only when the next pixel fails to extend it, so the last one is
    // still pending here.
    emitData(current);
  }
  if (options.endCode) codes.emplace_back(end, decoder.Width());
  return codes;
}

std::vector<uint8_t> PackCodes(const std::vector<std::pair<uint16_t, uint8_t>>& codes) {
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (const auto& [code, width] : codes) {
    // New codes go in above the bits still waiting. At most 7 bits wait and a code has at most 12,
    // so 32 bits are ample. The codes 4, 1, 6, 1 of 3 bits and 5 of 4 bits become 8C 53.
    bits |= uint32_t(code & ((1u << width) - 1)) << count;
    count += width;
    for (; count >= 8; count -= 8, bits >>= 8) out.push_back(uint8_t(bits));
  }
  // Unused high bits of the last byte are zero.
  if (count > 0) out.push_back(uint8_t(bits));
  return out;
}

std::vector<uint8_t> SubBlocks(const std::vector<uint8_t>& data, const std::vector<uint8_t>& lengths, bool terminator) {
  std::vector<uint8_t> out;
  size_t pos = 0;
  for (size_t k = 0; pos < data.size(); ++k) {
    // Lengths are reused in turn, and the last block takes what is left: 6 bytes with lengths {1,
    // 3} are cut into 1, 3, 1, 1. Empty data gives no block, just the terminator if wanted.
    const uint8_t wanted = lengths.empty() ? 255 : lengths[k % lengths.size()];
    if (wanted == 0) throw std::invalid_argument("sub-block length 0 is the terminator");
    const size_t n = std::min<size_t>(wanted, data.size() - pos);
    out.push_back(uint8_t(n));
    out.insert(out.end(), data.begin() + ptrdiff_t(pos), data.begin() + ptrdiff_t(pos + n));
    pos += n;
  }
  if (terminator) out.push_back(0);
  return out;
}

std::vector<uint8_t> ImageData(const std::vector<uint8_t>& pixels, const LzwOptions& options) {
  // The code size byte stands before the sub-blocks and isn't counted in their lengths.
  std::vector<uint8_t> out{options.codeSize};
  const std::vector<uint8_t> blocks =
      SubBlocks(PackCodes(LzwCodes(pixels, options)), options.subBlockLengths, options.terminator);
  out.insert(out.end(), blocks.begin(), blocks.end());
  return out;
}

std::vector<uint16_t> StoredRowOrder(uint16_t height, bool interlaced) {
  std::vector<uint16_t> rows;
  if (!interlaced) {
    for (uint16_t r = 0; r < height; ++r) rows.push_back(r);
    return rows;
  }
  constexpr std::array<std::pair<uint16_t, uint16_t>, 4> passes{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
  for (const auto& [start, step] : passes) {
    // For height 10 the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9. The counter is 32 bits
    // wide so that adding the step near row 65535 can't wrap round and loop for ever.
    for (uint32_t r = start; r < height; r += step) rows.push_back(uint16_t(r));
  }
  return rows;
}

std::vector<uint8_t> Encode(const File& file) {
  std::vector<uint8_t> out;
  // The version is just text in the header; it doesn't restrict which blocks are written.
  for (char c : "GIF" + file.version) out.push_back(uint8_t(c));
  PutWord(out, file.width);
  PutWord(out, file.height);
  uint8_t packed = 0x70;  // 8 bits of colour resolution
  if (!file.globalTable.empty()) packed |= uint8_t(0x80 | TableBits(file.globalTable));
  out.push_back(packed);
  out.push_back(file.background);
  out.push_back(file.aspect);
  PutTable(out, file.globalTable);
  for (const Block& block : file.blocks) std::visit(BlockWriter{out}, block);
  if (file.trailer) out.push_back(0x3B);
  return out;
}

Extension GraphicControlExtension(const GraphicControl& control) {
  // Disposal sits in bits 2 to 4 and the transparency flag in bit 0: disposal 3 with a transparent
  // index gives 0x0D.
  const uint8_t packed = uint8_t((control.disposal & 7) << 2 | (control.transparent >= 0 ? 1 : 0));
  const std::string block{char(packed), char(control.delay & 0xFF), char(control.delay >> 8),
                          char(control.transparent >= 0 ? control.transparent : 0)};
  return Extension{0xF9, {block}};
}

Extension LoopingExtension(uint16_t loops, const std::string& identifier) {
  // The braces build the string from single characters, so zero bytes are kept; a loop count of 0
  // still gives the three bytes 01 00 00.
  return Extension{0xFF, {identifier, std::string{char(1), char(loops & 0xFF), char(loops >> 8)}}};
}

// ---- Photo-like pictures ----------------------------------------------------

namespace {

// Levels of red, green and blue: 6 * 7 * 6 = 252 colours, which four greys fill up to the 256 that
// TableBits accepts.
constexpr std::array<int, 3> CubeLevels = {6, 7, 6};

// Rounds to the nearest level: with 6 levels, 127 gives 2 and 128 gives 3. The clamp lets callers
// pass sums that noise and shading push outside 0 to 255.
int CubeStep(int value, int levels) { return (std::clamp(value, 0, 255) * (levels - 1) + 127) / 255; }

// A small deterministic generator (xorshift).
class Noise {
 public:
  // Seed 0 gives state 1; from state 0 the shifts would return zeros for ever.
  explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Roughly normal, from -3 * spread to 3 * spread.
  int Around(int spread) {
    // The sum runs from -381 to 384, so a spread of 14 gives -41 to 42.
    const int sum = int(Next() % 256) + int(Next() % 256) + int(Next() % 256) - 3 * 127;
    return sum * spread / 128;
  }

 private:
  uint32_t state_;
};

struct Shape {
  int cx, cy, radius;
  Rgb colour;
  bool round;
};

}  // namespace

std::vector<Rgb> PhotoPalette() {
  std::vector<Rgb> palette;
  for (int r = 0; r < CubeLevels[0]; ++r) {
    for (int g = 0; g < CubeLevels[1]; ++g) {
      for (int b = 0; b < CubeLevels[2]; ++b) {
        palette.push_back({uint8_t(r * 255 / (CubeLevels[0] - 1)), uint8_t(g * 255 / (CubeLevels[1] - 1)),
                           uint8_t(b * 255 / (CubeLevels[2] - 1))});
      }
    }
  }
  for (uint8_t grey : {64, 96, 160, 192}) palette.push_back({grey, grey, grey});
  return palette;
}

uint8_t PhotoIndex(int red, int green, int blue) {
  const int r = CubeStep(red, CubeLevels[0]);
  const int g = CubeStep(green, CubeLevels[1]);
  const int b = CubeStep(blue, CubeLevels[2]);
  // Blue runs fastest, as in the loops of PhotoPalette. White is (5 * 7 + 6) * 6 + 5 = 251, the
  // last cube entry, so the result never reaches the greys at 252 to 255.
  return uint8_t((r * CubeLevels[1] + g) * CubeLevels[2] + b);
}

std::vector<uint8_t> PhotoPixels(uint16_t width, uint16_t height, uint32_t seed) {
  Noise noise(seed);
  std::vector<Shape> shapes;
  for (int i = 0; i < 12; ++i) {
    // Braced initialisers are evaluated left to right, so reordering these fields changes the
    // picture a seed gives. The + 8 keeps the radius above zero for the division in the shading
    // below.
    shapes.push_back({int(noise.Next() % std::max<uint16_t>(width, 1)),
                      int(noise.Next() % std::max<uint16_t>(height, 1)),
                      int(noise.Next() % (std::max(width, height) / 6 + 1)) + 8,
                      {uint8_t(noise.Next()), uint8_t(noise.Next()), uint8_t(noise.Next())},
                      (noise.Next() & 1) != 0});
  }
  std::vector<uint8_t> pixels(size_t(width) * height);
  const double fx = 6.2832 / std::max<int>(width, 1);
  const double fy = 6.2832 / std::max<int>(height, 1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int r = int(128 + 110 * std::sin(x * fx * 0.7 + y * fy * 0.3));
      int g = int(128 + 100 * std::sin(x * fx * 0.2 - y * fy * 0.9 + 1.0));
      int b = int(128 + 90 * std::cos((x + y) * fx * 0.5));
      // There is no break: a later shape replaces the colour of an earlier one, so the last in the
      // list lies on top.
      for (const Shape& s : shapes) {
        const int dx = x - s.cx, dy = y - s.cy;
        const bool inside =
            s.round ? dx * dx + dy * dy < s.radius * s.radius : std::abs(dx) < s.radius && std::abs(dy) < s.radius / 2;
        if (!inside) continue;
        // Lightens the centre by 60, fades to 0 at a distance of one radius along an axis and goes
        // darker beyond that, towards the corners.
        const int shade = 60 - 120 * (std::abs(dx) + std::abs(dy)) / (2 * s.radius);
        r = s.colour[0] + shade;
        g = s.colour[1] + shade;
        b = s.colour[2] + shade;
      }
      // One grain value shared by the three channels changes the brightness; the smaller separate
      // values shift the hue.
      const int grain = noise.Around(14);
      pixels[size_t(y) * width + x] =
          PhotoIndex(r + grain + noise.Around(6), g + grain + noise.Around(6), b + grain + noise.Around(6));
    }
  }
  return pixels;
}

File OneImage(uint16_t width, uint16_t height, std::vector<Rgb> table, std::vector<uint8_t> pixels, bool interlaced) {
  File file;
  file.width = width;
  file.height = height;
  file.globalTable = std::move(table);
  Image image;
  image.width = width;
  image.height = height;
  image.interlaced = interlaced;
  image.pixels = std::move(pixels);
  file.blocks.push_back(std::move(image));
  return file;
}

std::vector<uint8_t> PhotoFile(uint16_t width, uint16_t height, bool interlaced, uint32_t seed) {
  return Encode(OneImage(width, height, PhotoPalette(), PhotoPixels(width, height, seed), interlaced));
}

}  // namespace tools
