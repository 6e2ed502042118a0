// The program: start-up, command loop, shut-down.
#pragma once
#include <cstdint>
#include <string>

namespace shell {

// Set by CmdExit and CmdError; ends the command loop.
extern bool QuitRequested;
// The list's error number that ended the program (CmdError), 0 when it
// ended otherwise; the host's side says it once the screen is given back.
extern uint16_t EndingError;
// The BIOS video mode in force when the program started.
extern uint16_t StartTextMode;
// The upper-cased value of the SVGA variable.
extern std::string SvgaSetting;

// Runs the program on the current PC and DOS drives; returns its exit code.
int RunProgram();

// Puts every process-wide variable of the shell back to its initial value
// (the layers below have their own resets).
void ResetShellState();

}  // namespace shell
