#include "shell/shell.h"

#include "platform/keyboard.h"
#include "platform/toolkit/screen.h"
#include "shell/startup.h"

namespace shell {

int RunProgram() {
  toolkit::ReReadScreenState();
  toolkit::SetTextMode(toolkit::Screen.CurrentMode);
  WriteBanner();
  WriteMenuLines();
  while ((platform::ReadKey() & 0xFF) != 27) {
  }
  toolkit::ClearWindow();
  return 0;
}

void ResetShellState() { toolkit::ResetScreenState(); }

}  // namespace shell
