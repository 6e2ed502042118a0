// The desktop window: the PC's screen in a resizable SDL window, every mode
// at the 4:3 shape a monitor gives it, Alt-Enter for full screen, key events
// as BIOS key words, tones as square waves. Closing the window answers every further poll and wait with Esc, so
// that the program leaves by its own way out.
#pragma once
#include <memory>

#include "machine/pc/pc.h"

namespace host {

struct WindowSize {
  int width, height;
  bool operator==(const WindowSize&) const = default;
};

// The window's first size on a desktop whose usable area is width x height:
// the largest whole multiple of 640x480 within nine tenths of it; where that
// is 640x480 itself, 720x540 instead (the text screen is 720 dots wide, and
// 640 would drop a dot of every character) where it fits; 640x480 where
// only the whole area holds that; else the largest 4:3 size it holds.
WindowSize FirstWindowSize(int usableWidth, int usableHeight);

class WindowHost : public pc::Host {
 public:
  // Opens the window (its inner size in pixels; 0 for its first size on the
  // desktop) and, where there is one, the sound device. Throws
  // std::runtime_error when no window can be opened.
  explicit WindowHost(int width = 0, int height = 0);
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
