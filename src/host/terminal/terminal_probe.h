// Finding out what the terminal can show: the environment first (a forced
// choice, tmux, a promise of direct colour), then the terminal's own
// answers to a kitty graphics query, the colour queries and the device
// attributes.
#pragma once
#include <string>

#include "host/terminal/key_decoder.h"
#include "host/terminal/picture_painter.h"

namespace host {

struct TerminalEnvironment {
  std::string term, termProgram, lcTerminal, colorTerm;
  std::string forced;            // GIFDESK_GRAPHICS
  std::string forcedColours;     // GIFDESK_COLORS
  bool tmux = false;             // inside tmux
  bool tmuxPassthrough = false;  // ... which hands wrapped sequences on
  std::string tmuxClientTerm;    // the terminal tmux runs in

  // The process environment; inside tmux, tmux's options too. Raises
  // std::invalid_argument when GIFDESK_GRAPHICS names no protocol or
  // GIFDESK_COLORS no colour depth.
  static TerminalEnvironment FromProcess();
};

// The queries whose answers ChoosePicture reads; the device attributes come
// last, as every terminal answers them and answers in order.
std::string ProbeQueries(const TerminalEnvironment& environment);

// Raises std::invalid_argument for a forced name that is not one of
// kitty, sixels, iterm2, symbols.
PictureOptions ChoosePicture(const TerminalEnvironment& environment, const TerminalReplies& replies);

// The colours of the text and the symbol pictures: as GIFDESK_COLORS
// forces (truecolor, 256, 16); direct colour where COLORTERM or TERM
// promise it or the terminal shows it; else 256 where the terminal shows
// them or its name says 256 or xterm-compatible; 16 where nothing does.
ColourDepth ChooseColourDepth(const TerminalEnvironment& environment, const TerminalReplies& replies);

}  // namespace host
