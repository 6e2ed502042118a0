#include "host/headless/shots.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "host/headless/deflate.h"
#include "machine/pc/cp437.h"

namespace host {

namespace {

// The frame as PNG image data before compression: each row a filter byte
// (none) and its pixels, an index into the palette each or three bytes of
// RGB.
struct Scanlines {
  std::vector<uint8_t> palette;  // RGB triples; empty for RGB rows
  std::vector<uint8_t> bytes;
};

constexpr uint8_t kNoFilter = 0;

// The rows as indices into the frame's colours in the order they first
// appear; false when it has more than 256.
bool IndexedRows(const pc::Frame& frame, Scanlines& rows) {
  // Open addressing over a table sixteen times the largest palette, so that
  // nearly every colour is found at its first slot; a slot holds a colour
  // and its index, colour << 8 | index, or kEmpty, which no colour matches.
  constexpr size_t kSlots = 4096;
  constexpr uint64_t kEmpty = ~uint64_t{0};
  std::array<uint64_t, kSlots> slots;
  slots.fill(kEmpty);
  rows.bytes.resize(size_t(frame.height) * (size_t(frame.width) + 1));
  uint8_t* to = rows.bytes.data();
  const uint32_t* from = frame.pixels.data();
  for (int y = 0; y < frame.height; ++y) {
    *to++ = kNoFilter;
    for (const uint32_t* const end = from + frame.width; from != end; ++from) {
      const uint32_t pixel = *from;
      size_t slot = (pixel * 2654435761u) >> 20;
      while (slots[slot] >> 8 != pixel) [[unlikely]] {
          if (slots[slot] == kEmpty) {
            if (rows.palette.size() == 3 * 256) return false;
            slots[slot] = uint64_t{pixel} << 8 | rows.palette.size() / 3;
            rows.palette.insert(rows.palette.end(), {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)});
            break;
          }
          slot = (slot + 1) % kSlots;
        }
      *to++ = uint8_t(slots[slot]);
    }
  }
  return true;
}

Scanlines RgbRows(const pc::Frame& frame) {
  Scanlines rows;
  rows.bytes.reserve(size_t(frame.height) * (size_t(frame.width) * 3 + 1));
  for (int y = 0; y < frame.height; ++y) {
    rows.bytes.push_back(kNoFilter);
    const auto row = frame.pixels.begin() + ptrdiff_t(size_t(y) * size_t(frame.width));
    for (auto p = row; p != row + frame.width; ++p)
      rows.bytes.insert(rows.bytes.end(), {uint8_t(*p >> 16), uint8_t(*p >> 8), uint8_t(*p)});
  }
  return rows;
}

// Indexed when the frame has at most 256 colours, as the PC's screens have
// (the DAC is the palette), else RGB.
Scanlines ScanlinesOf(const pc::Frame& frame) {
  Scanlines rows;
  if (IndexedRows(frame, rows)) return rows;
  return RgbRows(frame);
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

bool WritePngFile(FILE* out, const pc::Frame& frame, const Scanlines& rows, std::span<const uint8_t> compressed) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  constexpr uint8_t kPaletteColours = 3, kRgb = 2;
  std::array<uint8_t, 13> header{};  // compression, filter method and interlacing 0
  PutBigEndian(&header[0], uint32_t(frame.width));
  PutBigEndian(&header[4], uint32_t(frame.height));
  header[8] = 8;  // bits a sample
  header[9] = rows.palette.empty() ? kRgb : kPaletteColours;
  return std::fwrite(kSignature, 1, sizeof kSignature, out) == sizeof kSignature && WriteChunk(out, "IHDR", header) &&
         (rows.palette.empty() || WriteChunk(out, "PLTE", rows.palette)) && WriteChunk(out, "IDAT", compressed) &&
         WriteChunk(out, "IEND", {});
}

}  // namespace

void WritePng(const pc::Frame& frame, const std::filesystem::path& file) {
  const std::string failed = "cannot write " + file.string() + ": ";
  if (frame.width <= 0 || frame.height <= 0) throw std::runtime_error(failed + "the picture has no pixels");
  const Scanlines rows = ScanlinesOf(frame);
  // Left uninitialised: only the stream's length of it is written, and read.
  const auto compressed = std::make_unique_for_overwrite<uint8_t[]>(ZlibStreamBound(rows.bytes.size()));
  const size_t length = ZlibStream(rows.bytes, compressed.get());
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
  const bool written =
      out && WritePngFile(out.get(), frame, rows, {compressed.get(), length}) && std::fclose(out.release()) == 0;
  if (!written) throw std::runtime_error(failed + std::strerror(errno));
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
  WritePng(pc.ScanOut(), std::filesystem::path(base).concat(".png"));
  if (!pc.InTextMode()) return;
  const std::filesystem::path txt = std::filesystem::path(base).concat(".txt");
  std::ofstream out(txt, std::ios::binary);
  out << TextDump(pc.Text());
  if (!out.flush()) throw std::runtime_error("cannot write " + txt.string());
}

}  // namespace host
