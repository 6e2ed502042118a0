#include "host/terminal/picture_painter.h"

#include <chafa.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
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
    const uint32_t v = uint32_t(data[i]) << 16 | (two ? uint32_t(data[i + 1]) << 8 : 0);
    out += kDigits[v >> 18];
    out += kDigits[v >> 12 & 63];
    out += two ? kDigits[v >> 6 & 63] : '=';
    out += '=';
  }
}

void AppendMove(std::string& out, int row, int column) {
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

template <typename T, void (*Free)(T*)>
struct Releaser {
  void operator()(T* p) const { Free(p); }
};
using ConfigPtr = std::unique_ptr<ChafaCanvasConfig, Releaser<ChafaCanvasConfig, chafa_canvas_config_unref>>;
using CanvasPtr = std::unique_ptr<ChafaCanvas, Releaser<ChafaCanvas, chafa_canvas_unref>>;
using SymbolMapPtr = std::unique_ptr<ChafaSymbolMap, Releaser<ChafaSymbolMap, chafa_symbol_map_unref>>;

void FreeString(GString* s) { g_string_free(s, TRUE); }
using StringPtr = std::unique_ptr<GString, Releaser<GString, FreeString>>;

ChafaCanvasMode CanvasModeOf(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::TrueColour: return CHAFA_CANVAS_MODE_TRUECOLOR;
    case ColourDepth::Palette256: return CHAFA_CANVAS_MODE_INDEXED_240;
    case ColourDepth::Sixteen: return CHAFA_CANVAS_MODE_INDEXED_16;
  }
  return CHAFA_CANVAS_MODE_TRUECOLOR;
}

ChafaPixelMode PixelModeOf(Graphics graphics) {
  switch (graphics) {
    case Graphics::Sixels: return CHAFA_PIXEL_MODE_SIXELS;
    case Graphics::Iterm2: return CHAFA_PIXEL_MODE_ITERM2;
    case Graphics::Kitty: return CHAFA_PIXEL_MODE_KITTY;
    case Graphics::Symbols: return CHAFA_PIXEL_MODE_SYMBOLS;
  }
  return CHAFA_PIXEL_MODE_SYMBOLS;
}

// The sequences of the terminal the environment names, with whatever it
// lacks (the picture protocols) taken from the library's fallback.
ChafaTermInfo* TerminalSequences() {
  static ChafaTermInfo* const info = [] {
    ChafaTermDb* db = chafa_term_db_get_default();
    ChafaTermInfo* detected = chafa_term_db_detect(db, environ);
    ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(db);
    chafa_term_info_supplement(detected, fallback);
    chafa_term_info_unref(fallback);
    return detected;
  }();
  return info;
}

}  // namespace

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
  const long width = long(t.columns) * t.cellWidth, height = long(t.rows) * t.cellHeight;
  const long boxWidth = std::min(width, height * 4 / 3), boxHeight = boxWidth * 3 / 4;
  const int columns = int(std::clamp<long>(boxWidth / t.cellWidth, 1, t.columns));
  const int rows = int(std::clamp<long>(boxHeight / t.cellHeight, 1, t.rows));
  return {(t.columns - columns) / 2, (t.rows - rows) / 2, columns, rows};
}

std::string PicturePainter::Paint(const pc::Frame& frame, const TerminalGeometry& terminal) {
  if (frame.width <= 0 || frame.height <= 0) return {};
  const PictureBox box = PictureBoxFor(terminal, options_.graphics);
  std::string out = "\x1b[?25l";
  AppendMove(out, box.top, box.left);
  if (options_.graphics == Graphics::Kitty) return out + Kitty(frame, box);
  return out + Chafa(frame, box, terminal);
}

std::string PicturePainter::Clear() const {
  std::string out;
  if (options_.graphics == Graphics::Kitty) out = Wrapped("\x1b_Ga=d,q=2\x1b\\");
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
  return out + "\x1b\\";
}

// Kitty graphics: the frame's own pixels as RGB, the terminal scales them into
// the box; chunks of 4096 base64 digits; one image id, replaced each time.
std::string PicturePainter::Kitty(const pc::Frame& frame, const PictureBox& box) const {
  std::vector<uint8_t> rgb(size_t(frame.width) * size_t(frame.height) * 3);
  for (size_t i = 0; i < frame.pixels.size(); ++i) {
    rgb[i * 3] = uint8_t(frame.pixels[i] >> 16);
    rgb[i * 3 + 1] = uint8_t(frame.pixels[i] >> 8);
    rgb[i * 3 + 2] = uint8_t(frame.pixels[i]);
  }
  std::string header = "a=T,i=1,p=1,q=2,C=1,f=24,s=" + std::to_string(frame.width) +
                       ",v=" + std::to_string(frame.height) + ",c=" + std::to_string(box.columns) +
                       ",r=" + std::to_string(box.rows);
  if (options_.compress) {
    uLongf length = compressBound(uLong(rgb.size()));
    std::vector<uint8_t> packed(length);
    if (compress2(packed.data(), &length, rgb.data(), uLong(rgb.size()), Z_BEST_SPEED) != Z_OK)
      throw std::runtime_error("zlib failed on a picture");
    packed.resize(length);
    rgb.swap(packed);
    header += ",o=z";
  }
  std::string data;
  AppendBase64(data, rgb.data(), rgb.size());
  constexpr size_t kChunk = 4096;
  std::string out;
  for (size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    const bool last = at + kChunk >= data.size();
    std::string chunk = "\x1b_G";
    if (at == 0) chunk += header + ",";
    chunk += last ? "m=0;" : "m=1;";
    chunk.append(data, at, kChunk);
    chunk += "\x1b\\";
    out += Wrapped(chunk);
  }
  return out;
}

std::string PicturePainter::Chafa(const pc::Frame& frame, const PictureBox& box, const TerminalGeometry& terminal) {
  ConfigPtr config(chafa_canvas_config_new());
  chafa_canvas_config_set_geometry(config.get(), box.columns, box.rows);
  chafa_canvas_config_set_cell_geometry(config.get(), terminal.cellWidth, terminal.cellHeight);
  chafa_canvas_config_set_pixel_mode(config.get(), PixelModeOf(options_.graphics));
  chafa_canvas_config_set_canvas_mode(config.get(), options_.graphics == Graphics::Symbols
                                                        ? CanvasModeOf(options_.depth)
                                                        : CHAFA_CANVAS_MODE_TRUECOLOR);
  SymbolMapPtr symbols(chafa_symbol_map_new());
  chafa_symbol_map_add_by_tags(symbols.get(), ChafaSymbolTags(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
  chafa_canvas_config_set_symbol_map(config.get(), symbols.get());
  CanvasPtr canvas(chafa_canvas_new(config.get()));
  // Opaque pixels: the frame's 0xRRGGBB words with the alpha byte set.
  pixels_.resize(frame.pixels.size());
  std::transform(frame.pixels.begin(), frame.pixels.end(), pixels_.begin(), [](uint32_t p) { return p | 0xFF000000u; });
  chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_BGRA8_UNASSOCIATED,
                               reinterpret_cast<const guint8*>(pixels_.data()), frame.width, frame.height,
                               frame.width * 4);
  const StringPtr printed(chafa_canvas_print(canvas.get(), TerminalSequences()));
  std::string_view text(printed->str, printed->len);
  if (options_.graphics != Graphics::Symbols) return Wrapped(text);
  // Symbol rows end in line feeds; each row starts again at the box's column.
  std::string out;
  out.reserve(text.size() + size_t(box.rows) * 12);
  const std::string toColumn = "\x1b[" + std::to_string(box.left + 1) + "G";
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    out.append(text, start, end - start);
    if (end < text.size()) out += "\n" + toColumn;
    start = end + 1;
  }
  return out + "\x1b[0m";
}

}  // namespace host
