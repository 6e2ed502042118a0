#include "host/terminal/sixel_encoder.h"

#include <algorithm>

namespace host {

namespace {

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = char('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (length > 0) out += digits[--length];
}

// count times the sixel character c, as a repeat where that is shorter.
void AppendRun(std::string& out, char c, int count) {
  if (count > 3) {
    out += '!';
    AppendNumber(out, count);
    out += c;
  } else {
    out.append(size_t(count), c);
  }
}

// A colour register in percent of red, green and blue.
void AppendRegister(std::string& out, int index, uint32_t rgb) {
  out += '#';
  AppendNumber(out, index);
  out += ";2";
  for (const int shift : {16, 8, 0}) {
    out += ';';
    AppendNumber(out, (int(rgb >> shift & 0xFF) * 100 + 127) / 255);
  }
}

}  // namespace

void SixelEncoder::Append(std::string& out, const IndexedPicture& picture, int top, int rows) {
  rows = std::min(rows, picture.height - top);
  if (rows <= 0 || picture.width <= 0) return;
  // P2 = 1: pixels not set are left alone; raster attributes give the size at one to one.
  out += "\x1bP0;1;0q\"1;1;";
  AppendNumber(out, picture.width);
  out += ';';
  AppendNumber(out, rows);
  std::array<bool, 256> seen{};
  for (int y = top; y < top + rows; ++y)
    for (const uint8_t* p = picture.Row(y); p != picture.Row(y) + picture.width; ++p) seen[*p] = true;
  for (size_t i = 0; i < picture.palette.size(); ++i)
    if (seen[i]) AppendRegister(out, int(i), picture.palette[i]);
  for (int band = top; band < top + rows; band += 6) {
    AppendBand(out, picture, band, std::min(6, top + rows - band));
    out += '-';
  }
  out += "\x1b\\";
}

void SixelEncoder::AppendBand(std::string& out, const IndexedPicture& picture, int top, int rows) {
  const uint8_t* row[6];
  for (int r = 0; r < rows; ++r) row[r] = picture.Row(top + r);
  used_.clear();
  for (int x = 0; x < picture.width; ++x) {
    const uint32_t at = uint32_t(x) << 6;
    for (int r = 0; r < rows; ++r) {
      std::vector<uint32_t>& list = columns_[row[r][x]];
      if (list.empty()) used_.push_back(row[r][x]);
      if (!list.empty() && (list.back() >> 6) == uint32_t(x)) {
        list.back() |= 1u << r;
      } else {
        list.push_back(at | 1u << r);
      }
    }
  }
  for (size_t i = 0; i < used_.size(); ++i) {
    if (i > 0) out += '$';
    AppendColour(out, used_[i]);
  }
}

// One colour's line of the band: blanks up to each column it is in, runs of
// one sixel counted.
void SixelEncoder::AppendColour(std::string& out, uint8_t colour) {
  std::vector<uint32_t>& list = columns_[colour];
  out += '#';
  AppendNumber(out, colour);
  int at = 0;
  for (size_t i = 0; i < list.size();) {
    const int x = int(list[i] >> 6);
    const uint32_t bits = list[i] & 63;
    size_t j = i + 1;
    while (j < list.size() && list[j] == (uint32_t(x + int(j - i)) << 6 | bits)) ++j;
    AppendRun(out, '?', x - at);
    AppendRun(out, char(63 + bits), int(j - i));
    at = x + int(j - i);
    i = j;
  }
  list.clear();
}

}  // namespace host
