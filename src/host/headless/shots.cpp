#include "host/headless/shots.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "machine/pc/cp437.h"

namespace host {

namespace {

// The frame's colours in the order they first appear, and each pixel's index
// among them; empty when it has more than 256.
struct IndexedFrame {
  std::vector<uint8_t> colormap;  // RGB triples
  std::vector<uint8_t> indices;
};

IndexedFrame Indexed(const pc::Frame& frame) {
  uint32_t high = 0;
  for (const uint32_t pixel : frame.pixels) high |= pixel;
  if (high > 0xFFFFFF) return {};  // not 0xRRGGBB: kEmpty could match one
  // Open addressing over a table sixteen times the largest palette, so that
  // nearly every colour is found at its first slot.
  constexpr size_t kSlots = 4096;
  constexpr uint32_t kEmpty = ~0u;
  std::array<uint32_t, kSlots> colours;
  std::array<uint8_t, kSlots> indices{};
  colours.fill(kEmpty);
  IndexedFrame indexed;
  indexed.indices.resize(frame.pixels.size());
  uint8_t* to = indexed.indices.data();
  for (const uint32_t pixel : frame.pixels) {
    size_t slot = (pixel * 2654435761u) >> 20;
    while (colours[slot] != pixel) [[unlikely]] {
        if (colours[slot] == kEmpty) {
          if (indexed.colormap.size() == 3 * 256) return {};
          colours[slot] = pixel;
          indices[slot] = uint8_t(indexed.colormap.size() / 3);
          indexed.colormap.insert(indexed.colormap.end(), {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)});
          break;
        }
        slot = (slot + 1) % kSlots;
      }
    *to++ = indices[slot];
  }
  return indexed;
}

// libpng's writer over rows of stride bytes, at zlib's fastest level with
// matches only of runs, and without row filters; false on failure, with the reason in why. Nothing here
// needs destroying when libpng jumps back out of a failure.
bool WriteRows(FILE* out, const pc::Frame& frame, const IndexedFrame& indexed, const uint8_t* pixels, size_t stride,
               char (&why)[128]) {
  png_structp png = png_create_write_struct(
      PNG_LIBPNG_VER_STRING, why,
      [](png_structp failing, png_const_charp message) {
        std::snprintf(static_cast<char*>(png_get_error_ptr(failing)), sizeof why, "%s", message);
        png_longjmp(failing, 1);
      },
      nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_RLE);  // nearly Huffman coding's speed, and runs for flat areas
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  const bool paletted = !indexed.colormap.empty();
  png_set_IHDR(png, info, png_uint_32(frame.width), png_uint_32(frame.height), 8,
               paletted ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  if (paletted) {
    png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(indexed.colormap.data()),
                 int(indexed.colormap.size() / 3));
  }
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y) png_write_row(png, pixels + size_t(y) * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void WritePng(const pc::Frame& frame, const std::filesystem::path& file) {
  const IndexedFrame indexed = Indexed(frame);
  std::vector<uint8_t> rgb;
  if (indexed.colormap.empty()) {
    rgb.reserve(frame.pixels.size() * 3);
    for (uint32_t p : frame.pixels) rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  }
  const bool paletted = !indexed.colormap.empty();
  const std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
  char why[128] = "";
  if (!out) std::snprintf(why, sizeof why, "%s", std::strerror(errno));
  const bool written = out &&
                       WriteRows(out.get(), frame, indexed, paletted ? indexed.indices.data() : rgb.data(),
                                 size_t(frame.width) * (paletted ? 1 : 3), why) &&
                       std::fflush(out.get()) == 0;
  if (!written) {
    if (why[0] == 0) std::snprintf(why, sizeof why, "%s", std::strerror(errno));
    throw std::runtime_error("cannot write " + file.string() + ": " + why);
  }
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
