#include "host/terminal/terminal_probe.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace host {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The first line a tmux command prints, empty when it fails.
std::string TmuxAnswer(const char* command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command, "r"), ::pclose);
  if (!pipe) return {};
  char line[256] = {};
  if (!std::fgets(line, sizeof line, pipe.get())) return {};
  std::string answer = line;
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  return answer;
}

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

bool IsIterm2(const TerminalEnvironment& e) {
  return e.termProgram == "iTerm.app" || e.lcTerminal == "iTerm2" || e.termProgram == "WezTerm";
}

// The protocol GIFDESK_GRAPHICS names.
Graphics ForcedGraphics(const std::string& name) {
  Graphics g = Graphics::Symbols;
  if (!GraphicsByName(name, g))
    throw std::invalid_argument("GIFDESK_GRAPHICS must be kitty, sixels, iterm2 or symbols, not \"" + name + "\"");
  return g;
}

constexpr const char* kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";

// The colour depth GIFDESK_COLORS names.
ColourDepth ForcedColourDepth(const std::string& name) {
  if (name == "truecolor") return ColourDepth::TrueColour;
  if (name == "256") return ColourDepth::Palette256;
  if (name == "16") return ColourDepth::Sixteen;
  throw std::invalid_argument("GIFDESK_COLORS must be truecolor, 256 or 16, not \"" + name + "\"");
}

// COLORTERM or TERM promise direct colour.
bool DirectColourPromised(const TerminalEnvironment& e) {
  return e.colorTerm == "truecolor" || e.colorTerm == "24bit" || Contains(e.term, "direct") || e.term == "xterm-kitty";
}

// Queries the Linux console would show as text.
bool AnswersQueries(const TerminalEnvironment& e) { return e.term != "linux"; }

// Sets a direct colour and asks the pen back, and asks for the RGB
// capability; the pen is reset after.
std::string ColourQueries() {
  return "\x1b[38;2;" + std::to_string(kProbeColour[0]) + ";" + std::to_string(kProbeColour[1]) + ";" +
         std::to_string(kProbeColour[2]) + "m\x1bP$qm\x1b\\\x1b[0m\x1bP+q524742\x1b\\";
}

}  // namespace

TerminalEnvironment TerminalEnvironment::FromProcess() {
  TerminalEnvironment e;
  e.term = Env("TERM");
  e.termProgram = Env("TERM_PROGRAM");
  e.lcTerminal = Env("LC_TERMINAL");
  e.colorTerm = Env("COLORTERM");
  e.forced = Env("GIFDESK_GRAPHICS");
  e.forcedColours = Env("GIFDESK_COLORS");
  // Refused before the terminal is taken over.
  if (!e.forced.empty()) ForcedGraphics(e.forced);
  if (!e.forcedColours.empty()) ForcedColourDepth(e.forcedColours);
  e.tmux = !Env("TMUX").empty();
  if (e.tmux) {
    // Allowed for this pane, or for every pane.
    for (const char* command : {"tmux show-options -Apqv allow-passthrough 2>/dev/null",
                                "tmux show-options -gqv allow-passthrough 2>/dev/null"}) {
      const std::string allowed = TmuxAnswer(command);
      e.tmuxPassthrough |= allowed == "on" || allowed == "all";
    }
    e.tmuxClientTerm = TmuxAnswer("tmux display-message -p '#{client_termname}' 2>/dev/null");
  }
  return e;
}

std::string ProbeQueries(const TerminalEnvironment& e) {
  std::string q;
  // tmux answers the device attributes itself and keeps graphics answers
  // from the terminal, so inside it only its own answers count.
  if (e.forced.empty() && !e.tmux && AnswersQueries(e)) q += kKittyQuery;
  if (e.forcedColours.empty() && !DirectColourPromised(e) && AnswersQueries(e)) q += ColourQueries();
  if (AnswersQueries(e)) q += "\x1b[?1036$p";  // xterm's metaSendsEscape mode
  q += "\x1b[?u";                              // kitty keyboard protocol flags
  q += "\x1b[16t";                             // cell size in pixels
  q += "\x1b[c";                               // primary device attributes
  return q;
}

PictureOptions ChoosePicture(const TerminalEnvironment& e, const TerminalReplies& replies) {
  PictureOptions o;
  o.depth = ChooseColourDepth(e, replies);
  if (!e.forced.empty()) {
    o.graphics = ForcedGraphics(e.forced);
    o.passthrough = e.tmux && e.tmuxPassthrough && o.graphics != Graphics::Symbols;
    return o;
  }
  if (e.tmux) {
    // tmux shows sixel itself when it says so; kitty and iTerm2 pictures
    // need passthrough to the terminal tmux runs in.
    if (replies.sixel) {
      o.graphics = Graphics::Sixels;
    } else if (e.tmuxPassthrough && Contains(e.tmuxClientTerm, "kitty")) {
      o.graphics = Graphics::Kitty;
      o.passthrough = true;
    } else if (e.tmuxPassthrough && IsIterm2(e)) {
      o.graphics = Graphics::Iterm2;
      o.passthrough = true;
    }
    return o;
  }
  if (replies.kittyGraphics) {
    o.graphics = Graphics::Kitty;
  } else if (replies.sixel) {
    o.graphics = Graphics::Sixels;
  } else if (IsIterm2(e)) {
    o.graphics = Graphics::Iterm2;
  }
  return o;
}

ColourDepth ChooseColourDepth(const TerminalEnvironment& e, const TerminalReplies& replies) {
  if (!e.forcedColours.empty()) return ForcedColourDepth(e.forcedColours);
  if (DirectColourPromised(e) || replies.colours >= 1 << 24) return ColourDepth::TrueColour;
  const bool xtermLike = e.term.starts_with("xterm") || e.term.starts_with("screen") || e.term.starts_with("tmux");
  if (replies.colours >= 256 || Contains(e.term, "256") || xtermLike) return ColourDepth::Palette256;
  return ColourDepth::Sixteen;
}

}  // namespace host
