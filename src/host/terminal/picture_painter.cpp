#include "host/terminal/picture_painter.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace host {

namespace {

constexpr std::array<std::pair<std::string_view, Graphics>, 4> kGraphicsNames = {{
    {"kitty", Graphics::Kitty},
    {"sixels", Graphics::Sixels},
    {"iterm2", Graphics::Iterm2},
    {"symbols", Graphics::Symbols},
}};

void AppendBase64(std::string& out, const uint8_t* data, size_t length) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out.reserve(out.size() + (length + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
    out += kDigits[v >> 18];
    out += kDigits[v >> 12 & 63];
    out += kDigits[v >> 6 & 63];
    out += kDigits[v & 63];
  }
  if (i < length) {
    const bool two = i + 1 < length;
    // One or two bytes are left over; absent bytes count as zero bits and '=' fills the group. The
    // single byte 4Dh gives digits 19 and 16, so "TQ==".
    const uint32_t v = uint32_t(data[i]) << 16 | (two ? uint32_t(data[i + 1]) << 8 : 0);
    out += kDigits[v >> 18];
    out += kDigits[v >> 12 & 63];
    out += two ? kDigits[v >> 6 & 63] : '=';
    out += '=';
  }
}

std::string Base64(const std::string& bytes) {
  std::string out;
  AppendBase64(out, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return out;
}

// Takes a row and column from 0; the terminal counts from 1.
void AppendMove(std::string& out, int row, int column) {
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// The size the picture is sent at: the box's pixels for sixel, two symbol
// rows to a cell, and for kitty and iTerm2 the frame's own size where the
// box is larger (the terminal scales it), the box's where it is smaller.
struct Size {
  int width, height;
};
Size SentSize(Graphics graphics, const PictureBox& box, const TerminalGeometry& terminal, const pc::Frame& frame) {
  const int width = box.columns * terminal.cellWidth, height = box.rows * terminal.cellHeight;
  switch (graphics) {
    case Graphics::Sixels: return {width, height};
    case Graphics::Symbols: return {box.columns, box.rows * 2};
    case Graphics::Kitty:
    case Graphics::Iterm2: break;
  }
  return {std::min(frame.width, width), std::min(frame.height, height)};
}

// xterm draws no sixel image wider or taller than this (its default
// maximum graphic size); the sixel box keeps within it.
constexpr long kLargestSixel = 1000;

// The upper half block: its foreground is a cell's top pixel, its
// background the bottom one.
constexpr std::string_view kUpperHalf = "\xE2\x96\x80";

}  // namespace

// Matches the exact lower-case name; graphics stays untouched when the name is unknown.
bool GraphicsByName(std::string_view name, Graphics& graphics) {
  for (const auto& [n, g] : kGraphicsNames) {
    if (n != name) continue;
    graphics = g;
    return true;
  }
  return false;
}

PictureBox PictureBoxFor(const TerminalGeometry& terminal, Graphics graphics) {
  TerminalGeometry t = terminal;
  if (graphics == Graphics::Sixels || graphics == Graphics::Iterm2) t.rows = std::max(1, t.rows - 1);
  long width = long(t.columns) * t.cellWidth, height = long(t.rows) * t.cellHeight;
  if (graphics == Graphics::Sixels) {
    width = std::min(width, kLargestSixel);
    height = std::min(height, kLargestSixel);
  }
  const long boxWidth = std::min(width, height * 4 / 3), boxHeight = boxWidth * 3 / 4;
  const int columns = int(std::clamp<long>(boxWidth / t.cellWidth, 1, t.columns));
  const int rows = int(std::clamp<long>(boxHeight / t.cellHeight, 1, t.rows));
  return {(t.columns - columns) / 2, (t.rows - rows) / 2, columns, rows};
}

std::string PalettePng(const IndexedPicture& picture, const PictureRect& rect) {
  std::vector<uint8_t> colours;
  for (const uint32_t rgb : picture.palette)
    colours.insert(colours.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(rect.width);
  image.height = png_uint_32(rect.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = png_uint_32(std::max<size_t>(1, picture.palette.size()));
  colours.resize(size_t(image.colormap_entries) * 3);
  std::string out(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
  png_alloc_size_t size = out.size();
  const uint8_t* first = &picture.indices[size_t(rect.top) * size_t(picture.width) + size_t(rect.left)];
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, first, picture.width, colours.data())) {
    const std::string why = image.message;
    png_image_free(&image);
    throw std::runtime_error("cannot make a PNG picture: " + why);
  }
  out.resize(size);
  return out;
}

std::string PicturePainter::Paint(const pc::Frame& frame, const TerminalGeometry& terminal) {
  if (frame.width <= 0 || frame.height <= 0) return {};
  const PictureBox box = PictureBoxFor(terminal, options_.graphics);
  const bool whole = !shownAny_ || box != shownBox_;
  const Size size = SentSize(options_.graphics, box, terminal, frame);
  indexer_.Index(frame, size.width, size.height, next_);
  std::string out;
  switch (options_.graphics) {
    case Graphics::Kitty: out = Kitty(box, whole); break;
    case Graphics::Sixels: out = Sixels(box, terminal, whole); break;
    case Graphics::Iterm2: out = Iterm2(box); break;
    case Graphics::Symbols: out = Symbols(box, whole); break;
  }
  std::swap(shown_, next_);
  shownAny_ = true;
  shownBox_ = box;
  if (out.empty()) return out;
  return "\x1b[?25l" + out;
}

std::string PicturePainter::Clear() {
  std::string out;
  if (options_.graphics == Graphics::Kitty) out = Wrapped("\x1b_Ga=d,q=2\x1b\\");
  shownAny_ = false;
  kittyImage_ = 0;
  return out + ClearToBlack(options_.depth);
}

// tmux hands a sequence on to the terminal when it comes wrapped, every Esc
// in it doubled.
std::string PicturePainter::Wrapped(std::string_view sequence) const {
  if (!options_.passthrough) return std::string(sequence);
  std::string out = "\x1bPtmux;";
  out.reserve(sequence.size() + sequence.size() / 64 + 16);
  for (const char c : sequence) {
    if (c == '\x1b') out += '\x1b';
    out += c;
  }
  // This closing Esc is not doubled: it ends tmux's wrapper, not the sequence inside.
  return out + "\x1b\\";
}

// Kitty graphics: the picture as PNG, the terminal scales it into the box;
// chunks of 4096 base64 digits. A whole picture goes under the other of two
// image ids, and the image shown before is deleted once it is placed, so
// that the terminal always shows one; after that each change edits the
// image's frame in place, by its rectangle, and the placement is put again
// in its own place, which is what makes the terminal draw the edit. Every
// chunk of an edit carries the edit's keys: kitty 0.26 takes a chunk
// without them for a new picture.
std::string PicturePainter::Kitty(const PictureBox& box, bool whole) {
  const PictureRect rect = whole ? PictureRect{0, 0, next_.width, next_.height} : ChangedRect(shown_, next_);
  if (rect.width == 0) return {};
  const int previous = kittyImage_;
  if (whole) kittyImage_ = previous == 1 ? 2 : 1;
  const std::string id = std::to_string(kittyImage_);
  const std::string placement =
      "i=" + id + ",p=1,q=2,C=1,c=" + std::to_string(box.columns) + ",r=" + std::to_string(box.rows);
  const std::string keys =
      whole ? "a=T,f=100," + placement
            : "a=f,i=" + id + ",r=1,q=2,f=100,x=" + std::to_string(rect.left) + ",y=" + std::to_string(rect.top);
  const std::string data = Base64(PalettePng(next_, rect));
  std::string out;
  if (whole) AppendMove(out, box.top, box.left);
  constexpr size_t kChunk = 4096;
  for (size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    std::string chunk = "\x1b_G";
    if (at == 0 || !whole) chunk += keys + ",";
    chunk += at + kChunk >= data.size() ? "m=0;" : "m=1;";
    chunk.append(data, at, kChunk);
    chunk += "\x1b\\";
    out += Wrapped(chunk);
  }
  if (whole && previous != 0) out += Wrapped("\x1b_Ga=d,d=I,q=2,i=" + std::to_string(previous) + "\x1b\\");
  if (!whole) {
    AppendMove(out, box.top, box.left);
    out += Wrapped("\x1b_Ga=p," + placement + "\x1b\\");
  }
  return out;
}

// Sixel: the picture at the box's own pixels, one image per run of cell
// rows that changed, each at its first cell.
std::string PicturePainter::Sixels(const PictureBox& box, const TerminalGeometry& terminal, bool whole) {
  std::string out;
  const int cell = terminal.cellHeight;
  for (int row = 0; row < box.rows;) {
    if (!whole && !RowsDiffer(shown_, next_, row * cell, cell)) {
      ++row;
      continue;
    }
    int end = row + 1;
    while (end < box.rows && (whole || RowsDiffer(shown_, next_, end * cell, cell))) ++end;
    AppendMove(out, box.top + row, box.left);
    std::string image;
    sixel_.Append(image, next_, row * cell, (end - row) * cell);
    out += Wrapped(image);
    row = end;
  }
  return out;
}

// iTerm2: the whole picture as PNG, scaled by the terminal into the box.
std::string PicturePainter::Iterm2(const PictureBox& box) const {
  if (shownAny_ && box == shownBox_ && ChangedRect(shown_, next_).width == 0) return {};
  const std::string png = PalettePng(next_, {0, 0, next_.width, next_.height});
  std::string out;
  AppendMove(out, box.top, box.left);
  return out + Wrapped("\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
                       ";width=" + std::to_string(box.columns) + ";height=" + std::to_string(box.rows) +
                       ";preserveAspectRatio=0:" + Base64(png) + "\a");
}

// Symbols: two pixels to a cell, one above the other, as an upper half
// block in the top one's colour on the bottom one's (a blank where they are
// the same); the cell rows that changed.
std::string PicturePainter::Symbols(const PictureBox& box, bool whole) {
  std::vector<std::string> foreground(next_.palette.size()), background(next_.palette.size());
  for (size_t i = 0; i < next_.palette.size(); ++i) {
    for (const bool fore : {true, false}) {
      std::string colour;
      AppendRgbColour(colour, options_.depth, fore, next_.palette[i]);
      (fore ? foreground : background)[i] = "\x1b[" + colour.substr(1) + "m";
    }
  }
  std::string out;
  for (int row = 0; row < box.rows; ++row) {
    if (!whole && !RowsDiffer(shown_, next_, row * 2, 2)) continue;
    AppendMove(out, box.top + row, box.left);
    const uint8_t *top = next_.Row(row * 2), *bottom = next_.Row(row * 2 + 1);
    int fg = -1, bg = -1;
    for (int x = 0; x < box.columns; ++x) {
      if (bg != bottom[x]) out += background[bottom[x]];
      bg = bottom[x];
      if (top[x] == bottom[x]) {
        out += ' ';
        continue;
      }
      if (fg != top[x]) out += foreground[top[x]];
      fg = top[x];
      out += kUpperHalf;
    }
  }
  if (!out.empty()) out += "\x1b[0m";
  return out;
}

}  // namespace host
