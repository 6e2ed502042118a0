// The commands of the file operations, the picture information, renaming
// and new folders, and tagged viewing.
#include "shell/commands.h"
#include "shell/dispatch.h"
#include "shell/fileops.h"
#include "shell/info.h"
#include "shell/names.h"
#include "shell/tagged.h"

namespace shell {

namespace {

constexpr CommandAction FileCommandTable[] = {
    {CmdDelete, DeleteCurrent},      {CmdCopy, CopyOrMoveCurrent},      {CmdMove, CopyOrMoveCurrent},
    {CmdDeleteTagged, DeleteTagged}, {CmdCopyTagged, CopyOrMoveTagged}, {CmdMoveTagged, CopyOrMoveTagged},
    {CmdViewTagged, ViewTagged},     {CmdSlideShow, SlideShow},         {CmdInfo, ShowPictureInfo},
    {CmdRename, RenameCurrent},      {CmdNewFolder, MakeNewFolder},
};

}  // namespace

const std::span<const CommandAction> FileCommands = FileCommandTable;

}  // namespace shell
