// The desktop window: the PC's screen in a resizable SDL window (text modes
// in the shape of the VGA's 720x400 text screen, graphics modes with their
// 4:3 aspect), Alt-Enter for full screen, key events as BIOS key words, tones
// as square waves. Closing the window answers every further poll and wait with Esc, so
// that the program leaves by its own way out.
#pragma once
#include <memory>

#include "machine/pc/pc.h"

namespace host {

class WindowHost : public pc::Host {
 public:
  // Opens the window (its inner size in pixels) and, where there is one, the
  // sound device. Throws std::runtime_error when no window can be opened.
  explicit WindowHost(int width = 720, int height = 400);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  void Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t milliseconds) override;
  void ToneOn(pc::Pc& pc, uint16_t hertz) override;
  void ToneOff(pc::Pc& pc) override;

  // Whether tones are heard: false where no sound device opened.
  bool HasSound() const;

  // The window's contents as last presented.
  pc::Frame Screenshot() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
