#include "host/headless/shots.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "host/headless/deflate.h"
#include "machine/pc/cp437.h"

namespace host {

namespace {

// A PNG's palette (RGB triples; none for RGB pixels) and its image data,
// compressed.
struct PngData {
  std::vector<uint8_t> palette;
  std::vector<uint8_t> stream;
};

constexpr uint8_t kNoFilter = 0;

// Compresses height rows of width pixels, each a filter byte (none) and
// its pixels, pixelBytes a pixel: rowAt(y) gives row y's, which
// put(pixels, count, to) writes; false when put or made (called after each
// block with the stream's last block compressed or not) gives up. A block
// ends at a pixel's end.
template <typename RowAt, typename Put, typename Made>
bool CompressRows(size_t width, size_t height, RowAt rowAt, size_t pixelBytes, ZlibWriter& stream, Put put, Made made) {
  size_t row = 0, x = 0;  // the next pixel
  bool filtered = false;  // its row's filter byte given
  auto pixels = rowAt(0);
  while (row < height) {
    uint8_t* const block = stream.Block();
    size_t used = 0;
    while (row < height) {
      if (!filtered) {
        if (used == ZlibWriter::kBlockBytes) break;
        block[used++] = kNoFilter;
        filtered = true;
      }
      const size_t count = std::min(width - x, (ZlibWriter::kBlockBytes - used) / pixelBytes);
      if (count == 0) break;
      if (!put(pixels + x, count, block + used)) return false;
      used += count * pixelBytes;
      x += count;
      if (x == width) {
        x = 0;
        ++row;
        filtered = false;
        if (row < height) pixels = rowAt(int(row));
      }
    }
    stream.Compress(used, row == height);
    if (!made(row == height)) return false;
  }
  return true;
}

// For a stream held whole.
constexpr auto kHeld = [](bool) { return true; };

// Each colour's index in the order the colours first appear, up to 256.
class ColourIndex {
 public:
  ColourIndex() { slots_.fill(kEmpty); }
  // Writes the pixels' indices; false once there are more than 256 colours.
  bool Put(const uint32_t* pixels, size_t count, uint8_t* to) {
    for (const uint32_t* const end = pixels + count; pixels != end; ++pixels) {
      const uint32_t pixel = *pixels;
      size_t slot = (pixel * 2654435761u) >> 20;
      while (slots_[slot] >> 8 != pixel) [[unlikely]] {
          if (slots_[slot] == kEmpty) {
            if (palette.size() == 3 * 256) return false;
            slots_[slot] = uint64_t{pixel} << 8 | palette.size() / 3;
            palette.insert(palette.end(), {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)});
            break;
          }
          slot = (slot + 1) % kSlots;
        }
      *to++ = uint8_t(slots_[slot]);
    }
    return true;
  }
  std::vector<uint8_t> palette;  // RGB triples

 private:
  // Open addressing over a table sixteen times the largest palette, so that
  // nearly every colour is found at its first slot; a slot holds a colour
  // and its index, colour << 8 | index, or kEmpty, which no colour matches.
  static constexpr size_t kSlots = 4096;
  static constexpr uint64_t kEmpty = ~uint64_t{0};
  std::array<uint64_t, kSlots> slots_;
};

// Indexed when the frame has at most 256 colours, as the PC's screens have
// (the DAC is the palette), else RGB; the stream held whole, as the palette
// is known only once every pixel is indexed.
PngData PngDataOf(const pc::Frame& frame) {
  const size_t width = size_t(frame.width), height = size_t(frame.height), rowBytes = width + 1;
  const auto rowAt = [&](int y) { return &frame.pixels[size_t(y) * width]; };
  {
    ColourIndex index;
    ZlibWriter stream(height * rowBytes);
    if (CompressRows(
            width, height, rowAt, 1, stream,
            [&](const uint32_t* pixels, size_t count, uint8_t* to) { return index.Put(pixels, count, to); }, kHeld)) {
      return {std::move(index.palette), std::move(stream).Stream()};
    }
  }
  ZlibWriter stream(height * (rowBytes * 3 - 2));
  CompressRows(
      width, height, rowAt, 3, stream,
      [](const uint32_t* pixels, size_t count, uint8_t* to) {
        for (const uint32_t* const end = pixels + count; pixels != end; ++pixels, to += 3) {
          to[0] = uint8_t(*pixels >> 16);
          to[1] = uint8_t(*pixels >> 8);
          to[2] = uint8_t(*pixels);
        }
        return true;
      },
      kHeld);
  return {{}, std::move(stream).Stream()};
}

// The colours of the numbers up to the highest one the rows use (a
// picture of few colours in a 256-colour mode need not carry them all);
// none for a number past the palette.
std::optional<std::vector<uint8_t>> PaletteOf(const pc::IndexedRows& rows) {
  uint8_t highest = 0;
  for (int y = 0; y < rows.height; ++y) {
    const uint8_t* const row = rows.row(y);
    highest = std::max(highest, *std::max_element(row, row + rows.width));
  }
  if (highest >= rows.palette.size()) return std::nullopt;
  std::vector<uint8_t> palette;
  for (size_t n = 0; n <= highest; ++n) {
    const uint32_t colour = rows.palette[n];
    palette.insert(palette.end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)});
  }
  return palette;
}

void PutBigEndian(uint8_t* to, uint32_t value) {
  for (int i = 0; i < 4; ++i) to[i] = uint8_t(value >> (24 - 8 * i));
}

// A chunk: its data's length, its type, the data, the CRC of type and data.
bool WriteChunk(FILE* out, std::string_view type, std::span<const uint8_t> data) {
  uint8_t head[8], crc[4];
  PutBigEndian(head, uint32_t(data.size()));
  std::memcpy(head + 4, type.data(), 4);
  // No data (IEND) has a null pointer, which would start the CRC again and
  // must not go to fwrite.
  uLong sum = crc32_z(0, head + 4, 4);
  if (!data.empty()) sum = crc32_z(sum, data.data(), data.size());
  PutBigEndian(crc, uint32_t(sum));
  return std::fwrite(head, 1, sizeof head, out) == sizeof head &&
         (data.empty() || std::fwrite(data.data(), 1, data.size(), out) == data.size()) &&
         std::fwrite(crc, 1, sizeof crc, out) == sizeof crc;
}

// The file: signature, header, palette (none for RGB pixels), the image
// data chunks that writeData writes, the end.
template <typename WriteData>
bool WritePngFile(FILE* out, int width, int height, std::span<const uint8_t> palette, WriteData writeData) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  constexpr uint8_t kPaletteColours = 3, kRgb = 2;
  std::array<uint8_t, 13> header{};  // compression, filter method and interlacing 0
  PutBigEndian(&header[0], uint32_t(width));
  PutBigEndian(&header[4], uint32_t(height));
  header[8] = 8;  // bits a sample
  header[9] = palette.empty() ? kRgb : kPaletteColours;
  return std::fwrite(kSignature, 1, sizeof kSignature, out) == sizeof kSignature && WriteChunk(out, "IHDR", header) &&
         (palette.empty() || WriteChunk(out, "PLTE", palette)) && writeData(out) && WriteChunk(out, "IEND", {});
}

template <typename WriteData>
void WritePngAs(const std::filesystem::path& file, int width, int height, std::span<const uint8_t> palette,
                WriteData writeData) {
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
  const bool written =
      out && WritePngFile(out.get(), width, height, palette, writeData) && std::fclose(out.release()) == 0;
  if (!written) throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
}

void RequirePixels(const std::filesystem::path& file, int width, int height) {
  if (width <= 0 || height <= 0)
    throw std::runtime_error("cannot write " + file.string() + ": the picture has no pixels");
}

}  // namespace

void WritePng(const pc::Frame& frame, const std::filesystem::path& file) {
  RequirePixels(file, frame.width, frame.height);
  const PngData png = PngDataOf(frame);
  WritePngAs(file, frame.width, frame.height, png.palette,
             [&](FILE* out) { return WriteChunk(out, "IDAT", png.stream); });
}

// The stream goes out as it is made, in image data chunks of about
// kChunkBytes, so that it is never held whole.
void WritePng(const pc::IndexedRows& rows, const std::filesystem::path& file) {
  constexpr size_t kChunkBytes = 65536;
  RequirePixels(file, rows.width, rows.height);
  const std::optional<std::vector<uint8_t>> palette = PaletteOf(rows);
  if (!palette) throw std::runtime_error("cannot write " + file.string() + ": a colour number is past the palette");
  WritePngAs(file, rows.width, rows.height, *palette, [&](FILE* out) {
    ZlibWriter stream(kChunkBytes);
    return CompressRows(
        size_t(rows.width), size_t(rows.height), rows.row, 1, stream,
        [](const uint8_t* pixels, size_t count, uint8_t* to) {
          std::memcpy(to, pixels, count);
          return true;
        },
        [&](bool last) {
          if (!last && stream.Made().size() < kChunkBytes) return true;
          const bool written = WriteChunk(out, "IDAT", stream.Made());
          stream.Taken();
          return written;
        });
  });
}

std::string TextDump(const pc::TextScreen& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string characters, attributes;
  for (int row = 0; row < text.rows; ++row) {
    for (int column = 0; column < text.columns; ++column) {
      const pc::TextCell cell = text.cells[size_t(row) * size_t(text.columns) + size_t(column)];
      pc::AppendCp437AsUtf8(characters, cell.character);
      attributes += kHex[cell.attribute >> 4];
      attributes += kHex[cell.attribute & 15];
    }
    characters += '\n';
    attributes += '\n';
  }
  return characters + "\n" + attributes;
}

void WriteShot(const pc::Pc& pc, const std::filesystem::path& folder, std::string_view name) {
  const std::filesystem::path base = folder / name;
  // concat keeps dots in the name: "a.b" gives "a.b.png", where replace_extension would give
  // "a.png".
  WritePng(pc.ScanOut(), std::filesystem::path(base).concat(".png"));
  if (!pc.InTextMode()) return;
  const std::filesystem::path txt = std::filesystem::path(base).concat(".txt");
  std::ofstream out(txt, std::ios::binary);
  out << TextDump(pc.Text());
  // A failed open or write shows up here too, because the stream keeps its error state.
  if (!out.flush()) throw std::runtime_error("cannot write " + txt.string());
}

}  // namespace host
