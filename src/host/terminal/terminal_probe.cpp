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

}  // namespace

TerminalEnvironment TerminalEnvironment::FromProcess() {
  TerminalEnvironment e;
  e.term = Env("TERM");
  e.termProgram = Env("TERM_PROGRAM");
  e.lcTerminal = Env("LC_TERMINAL");
  e.forced = Env("GIFDESK_GRAPHICS");
  if (!e.forced.empty()) ForcedGraphics(e.forced);  // refused before the terminal is taken over
  e.tmux = !Env("TMUX").empty();
  e.ssh = !Env("SSH_CONNECTION").empty() || !Env("SSH_TTY").empty();
  e.depth = ColourDepthFromEnvironment();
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
  if (e.forced.empty() && !e.tmux && e.term != "linux") q += kKittyQuery;
  q += "\x1b[?u";   // kitty keyboard protocol flags
  q += "\x1b[16t";  // cell size in pixels
  q += "\x1b[c";    // primary device attributes
  return q;
}

PictureOptions ChoosePicture(const TerminalEnvironment& e, const TerminalReplies& replies) {
  PictureOptions o;
  o.depth = e.depth;
  o.compress = e.ssh;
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

}  // namespace host
