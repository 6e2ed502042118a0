// Graphics modes in the terminal: the PC's scan-out as kitty graphics, sixel,
// an iTerm2 inline image or Unicode symbols, filling the terminal with the
// mode's 4:3 aspect, centred.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
// keep the last row free lest the terminal scroll.
struct PictureBox {
  int left, top, columns, rows;
  bool operator==(const PictureBox&) const = default;
};
PictureBox PictureBoxFor(const TerminalGeometry& terminal, Graphics graphics);

struct PictureOptions {
  Graphics graphics = Graphics::Symbols;
  ColourDepth depth = ColourDepth::TrueColour;  // of the symbols
  bool compress = false;                        // kitty data through zlib (slow links)
  bool passthrough = false;                     // wrapped for tmux to hand on to the terminal
};

class PicturePainter {
 public:
  explicit PicturePainter(const PictureOptions& options) : options_(options) {}

  // The output that shows frame in the terminal, positioned and complete.
  std::string Paint(const pc::Frame& frame, const TerminalGeometry& terminal);
  // The output that removes every picture and blanks the terminal.
  std::string Clear() const;
  const PictureOptions& Options() const { return options_; }

 private:
  std::string Kitty(const pc::Frame& frame, const PictureBox& box) const;
  std::string Chafa(const pc::Frame& frame, const PictureBox& box, const TerminalGeometry& terminal);
  std::string Wrapped(std::string_view sequence) const;

  PictureOptions options_;
  std::vector<uint32_t> pixels_;  // the frame with its alpha set, for chafa
};

}  // namespace host
