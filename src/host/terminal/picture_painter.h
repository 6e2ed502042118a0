// Graphics modes in the terminal: the PC's scan-out as kitty graphics, sixel,
// an iTerm2 inline image or Unicode symbols, filling the terminal with the
// mode's 4:3 aspect, centred. After the first picture only what changed is
// sent: kitty gets the changed rectangle as an edit of the image it shows,
// sixel and symbols the changed rows.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/indexed_picture.h"
#include "host/terminal/sixel_encoder.h"
#include "host/terminal/text_painter.h"
#include "machine/pc/pc.h"

namespace host {

enum class Graphics { Kitty, Sixels, Iterm2, Symbols };

// "kitty", "sixels", "iterm2", "symbols"; false for any other name.
bool GraphicsByName(std::string_view name, Graphics& graphics);

struct TerminalGeometry {
  int columns = 80, rows = 25;
  int cellWidth = 10, cellHeight = 20;  // pixels
};

// The cells the picture takes: a 4:3 box as large as the terminal allows.
// Sixel and iTerm2 pictures leave the cursor on the row below them, so they
// keep the last row free lest the terminal scroll; sixel pictures keep within
// 1000x1000 pixels, which xterm draws no larger than.
struct PictureBox {
  int left, top, columns, rows;
  bool operator==(const PictureBox&) const = default;
};
PictureBox PictureBoxFor(const TerminalGeometry& terminal, Graphics graphics);

struct PictureOptions {
  Graphics graphics = Graphics::Symbols;
  ColourDepth depth = ColourDepth::TrueColour;  // of the symbols
  bool passthrough = false;                     // wrapped for tmux to hand on to the terminal
};

// A palette picture as PNG (its own palette), of the rectangle given.
std::string PalettePng(const IndexedPicture& picture, const PictureRect& rect);

class PicturePainter {
 public:
  explicit PicturePainter(const PictureOptions& options) : options_(options) {}

  // The output that brings the terminal from the picture it shows to frame:
  // the whole picture, positioned, the first time and after Clear; only
  // what changed after that (nothing when nothing did).
  std::string Paint(const pc::Frame& frame, const TerminalGeometry& terminal);
  // The output that removes every picture and blanks the terminal; the next
  // Paint is whole.
  std::string Clear();
  const PictureOptions& Options() const { return options_; }

 private:
  std::string Kitty(const PictureBox& box, bool whole);
  std::string Sixels(const PictureBox& box, const TerminalGeometry& terminal, bool whole);
  std::string Iterm2(const PictureBox& box) const;
  std::string Symbols(const PictureBox& box, bool whole);
  std::string Wrapped(std::string_view sequence) const;

  PictureOptions options_;
  PictureIndexer indexer_;
  SixelEncoder sixel_;
  IndexedPicture shown_, next_;  // the picture on the terminal, the one to show
  bool shownAny_ = false;
  PictureBox shownBox_{0, 0, 0, 0};
  int kittyImage_ = 0;  // the kitty image shown: 1 or 2, 0 none
};

}  // namespace host
