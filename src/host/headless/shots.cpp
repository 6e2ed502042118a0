#include "host/headless/shots.h"

#include <png.h>

#include <fstream>
#include <stdexcept>
#include <vector>

#include "machine/pc/cp437.h"

namespace host {

void WritePng(const pc::Frame& frame, const std::filesystem::path& file) {
  std::vector<uint8_t> rgb;
  rgb.reserve(frame.pixels.size() * 3);
  for (uint32_t p : frame.pixels) {
    rgb.push_back(uint8_t(p >> 16));
    rgb.push_back(uint8_t(p >> 8));
    rgb.push_back(uint8_t(p));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(frame.width);
  image.height = png_uint_32(frame.height);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr)) {
    const std::string why = image.message;
    png_image_free(&image);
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
