// The terminal screen: the emulated PC shown in the terminal it runs in.
// The 80x25 text screen becomes terminal cells (one row left out in a
// terminal of 24), graphics modes become a
// picture (kitty graphics, sixel, iTerm2 or Unicode symbols), key sequences
// become BIOS key words and tones the terminal bell. The terminal is given
// back as it was on every way out, signals and crashes included.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "machine/pc/pc.h"

namespace host {

class TerminalHost : public pc::Host {
 public:
  // Takes over the terminal on inFd and outFd: raw input, alternate screen,
  // hidden cursor; asks the terminal what it can show (a bounded wait).
  explicit TerminalHost(int inFd = STDIN_FILENO, int outFd = STDOUT_FILENO);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Empty when the terminal on outFd has at least 80 columns and 24 rows;
  // else the one line to tell the user, meant to follow the program's name
  // and a colon (without a line end). The program
  // checks this before anything is drawn and exits with status 2 on a
  // non-empty answer.
  static std::string SizeProblem(int outFd = STDOUT_FILENO);

  void Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t milliseconds) override;
  void ToneOn(pc::Pc& pc, uint16_t hertz) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
