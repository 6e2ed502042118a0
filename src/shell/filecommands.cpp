// The commands of the file operations and of tagged viewing. Until those
// are built, they do nothing.
#include "shell/commands.h"
#include "shell/dispatch.h"

namespace shell {

namespace {

void NotYetBuilt(uint8_t) {}

constexpr CommandAction FileCommandTable[] = {
    {CmdDelete, NotYetBuilt},       {CmdCopy, NotYetBuilt},       {CmdMove, NotYetBuilt},
    {CmdDeleteTagged, NotYetBuilt}, {CmdCopyTagged, NotYetBuilt}, {CmdMoveTagged, NotYetBuilt},
    {CmdViewTagged, NotYetBuilt},   {CmdSlideShow, NotYetBuilt},
};

}  // namespace

const std::span<const CommandAction> FileCommands = FileCommandTable;

}  // namespace shell
