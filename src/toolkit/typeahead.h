// Keys typed ahead. A prompt drops them as it shows, so that it reads only
// keys typed after it appeared; a long run (a tagged copy, move or delete,
// tagged viewing, the slide show, the build of a destination tree) stops on
// Esc, Ctrl-Break or Ctrl-C at its next safe point, after the file or folder
// in hand, and drops every other key typed during it, so that none of them
// acts once the run is over.
#pragma once
#include <cstdint>

namespace toolkit {

// Empties the keyboard buffer.
void DropTypedAhead();

// Sets the break handler for its lifetime; at its end every key still
// waiting is dropped.
class RunWatch {
 public:
  RunWatch();
  ~RunWatch();
  RunWatch(const RunWatch&) = delete;
  RunWatch& operator=(const RunWatch&) = delete;

  // Takes the keys waiting: true once Esc or a break came since the watch
  // began.
  bool Stopped();
  // A break came since the watch began; takes no key.
  bool BreakCame() const;
  // Waits for a key and takes it (the run's own question, such as the key
  // after a picture); Esc and a break stop the run.
  uint16_t ReadKey();
};

}  // namespace toolkit
