// Named temporary files the program is writing, where the file system has no
// anonymous ones: removed by every way the program ends that lets it act (a
// signal that ends it, a crash, exit) as well as by the services themselves.
#pragma once
#include <signal.h>

namespace dos {

// Enters the name of a temporary file in its folder (a descriptor that stays
// open while the entry is there); returns the entry's number, or -1 when no
// entry is free, so that the caller does not make the file.
int EnterTemporary(int folder, const char* name);
// The file is gone or in place: the entry is free again.
void LeaveTemporary(int entry);

// Holds back the signals from outside that end the program while a temporary file is
// made or put in place, so that none finds it half-entered.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace dos
