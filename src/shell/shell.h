// The program: start-up, command loop, shut-down.
#pragma once

namespace shell {

// Runs the program on the current PC and DOS drives; returns its exit code.
int RunProgram();

// Puts every process-wide variable of the shell back to its initial value.
void ResetShellState();

}  // namespace shell
