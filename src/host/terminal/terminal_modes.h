// Taking the terminal over and giving it back: raw input, the alternate
// screen, a hidden cursor; restored at destruction, at exit, on SIGINT,
// SIGTERM, SIGHUP, SIGQUIT and on a crash, and around a stop (SIGTSTP) and
// continue. One instance at a time.
#pragma once
#include <string>
#include <string_view>

namespace host {

class TerminalModes {
 public:
  // enter is written after raw mode is set, leave before it is undone.
  TerminalModes(int inFd, int outFd, std::string_view enter, std::string_view leave);
  ~TerminalModes();
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  // Adds to what is written on entering (now, and again after a continue)
  // and on leaving.
  void Extend(std::string_view enter, std::string_view leave);

  // Writes all of text, waiting where the terminal is slow.
  void Write(std::string_view text) const;

  // Readable when a resize or a continue happened, so that a wait for input
  // wakes up for them; Take... clear what happened.
  int WakeFd() const;
  bool TakeResized();
  bool TakeContinued();

 private:
  int outFd_;
};

}  // namespace host
