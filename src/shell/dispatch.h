// The command loop's dispatch: a command code to the procedure that
// carries it out.
#pragma once
#include <cstdint>
#include <span>

namespace shell {

struct CommandAction {
  uint8_t Command;
  void (*Action)(uint8_t command);
};

// Start-up's own commands: tagging, viewing, entering, leaving.
extern const std::span<const CommandAction> BrowserCommands;
// The file operations (delete, copy, move, single and tagged) and tagged
// viewing with the slide show.
extern const std::span<const CommandAction> FileCommands;

// Carries out one command of the list; codes without an action do nothing.
void Dispatch(uint8_t command);

}  // namespace shell
