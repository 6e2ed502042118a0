// The two commands, callable with their arguments (argv without the program
// name) and their output streams; each returns the process's exit status.
#pragma once
#include <exception>
#include <ostream>
#include <span>
#include <string_view>

namespace app {

// Writes "command: what" as one line to err; returns status.
int Fail(std::ostream& err, std::string_view command, const std::exception& error, int status);

int RunGifdesk(std::span<const std::string_view> args, std::ostream& out, std::ostream& err, bool stdoutIsTerminal);
int RunRender(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace app
