// The program's command codes and its key map.
#pragma once
#include <cstdint>

#include "toolkit/command.h"

namespace shell {

enum Commands : uint8_t {
  CmdTag = 200,
  CmdView = 201,
  CmdDelete = 202,
  CmdCopy = 203,
  CmdMove = 204,
  CmdInfo = 205,  // what the highlighted picture is
  CmdViewTagged = 206,
  CmdDeleteTagged = 207,
  CmdCopyTagged = 208,
  CmdMoveTagged = 209,
  CmdSlideShow = 210,
  CmdEnter = 211,
  CmdToggleTag = 212,
  CmdParent = 213,     // up one folder
  CmdReadAgain = 214,  // read the folder again
  CmdOrder = 215,      // the next order of the list
  CmdSearch = 216,     // the quick search
  CmdRename = 217,     // rename the highlighted entry
  CmdNewFolder = 218,  // make a folder in the list's folder
};

// The key map: the directory list's key sequences to command codes.
extern toolkit::CommandProcessor CommandMap;

// Creates CommandMap on the shipped key table and adds the program's own
// bindings (letters in both cases, Enter and Space re-bound, Backspace up one
// folder, Ctrl-C and Ctrl-Break leaving as Esc does, Ctrl-R reading the
// folder again, O the order, / the quick search,
// R rename and N a new folder).
void BuildCommandMap();

}  // namespace shell
