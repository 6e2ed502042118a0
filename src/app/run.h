// The two commands, callable with their arguments (argv without the program
// name) and their output streams; each returns the process's exit status.
#pragma once
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace app {

// Text for the terminal: every control byte (C0, DEL, the C1 controls) and
// every byte that is not part of well-formed UTF-8 as \xHH, so that a name
// echoed in a message cannot send the terminal a command.
std::string ForTerminal(std::string_view text);

// Runs a command's work and returns its status. A usage error, an unknown
// adapter or a malformed key script is written to err as the one line
// "command: what" (through ForTerminal) with status 2; any other failure likewise with status 1.
int Guarded(std::ostream& err, std::string_view command, const std::function<int()>& work);

int RunGifdesk(std::span<const std::string_view> args, std::ostream& out, std::ostream& err, bool stdoutIsTerminal);
int RunRender(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace app
