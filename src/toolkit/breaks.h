// Ctrl-Break and Ctrl-C during a long run: the program's break handler notes
// the key, and the run stops at its next safe point, after the file in hand.
#pragma once

namespace toolkit {

// Sets the break handler for its lifetime. When a break came, the keys typed
// ahead are dropped at its end, the key word the break left included, so
// that none of them acts once the run is over.
class BreakWatch {
 public:
  BreakWatch();
  ~BreakWatch();
  BreakWatch(const BreakWatch&) = delete;
  BreakWatch& operator=(const BreakWatch&) = delete;

  // A Ctrl-Break or Ctrl-C came since the watch began.
  bool Pressed() const;
};

}  // namespace toolkit
