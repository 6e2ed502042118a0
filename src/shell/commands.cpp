#include "shell/commands.h"

#include <utility>

namespace shell {

namespace {

using namespace toolkit;

// Length byte n, n - 1 key bytes (an extended key as 0 and its scan code),
// the command; 0 ends the table.
// clang-format off
constexpr uint8_t KeyTable[] = {
    3, 0, 0x48, CmdUp,          // Up
    3, 0, 0x50, CmdDown,        // Down
    3, 0, 0x49, CmdPageUp,      // PgUp
    3, 0, 0x51, CmdPageDown,    // PgDn
    3, 0, 0x4B, CmdLeft,        // Left
    3, 0, 0x4D, CmdRight,       // Right
    3, 0, 0x3B, CmdHelp,        // F1
    3, 0, 0x47, CmdFirstItem,   // Home
    3, 0, 0x4F, CmdLastItem,    // End
    2, 27, CmdExit,             // Esc
    2, 13, CmdSelect,           // Enter
    3, 17, 18, CmdFirstItem,    // Ctrl-Q Ctrl-R
    3, 17, 3, CmdLastItem,      // Ctrl-Q Ctrl-C
    // Ctrl-PgUp and Ctrl-PgDn: the key map binds the scroll commands, which
    // the list does not handle; the keys do nothing in the browser.
    3, 0, 0x84, CmdScrollUp,    // Ctrl-PgUp
    3, 0, 0x76, CmdScrollDown,  // Ctrl-PgDn
    3, 0, 0x52, CmdTagItem,     // Ins
    3, 0, 0x53, CmdUntagItem,   // Del
    2, ' ', CmdToggleItem,      // Space
    2, '+', CmdToggleItem,
    2, '-', CmdUntagItem,
    2, 10, CmdTagOrUntagAll,    // Ctrl-J
    3, 11, 2, CmdBlockBegin,    // Ctrl-K Ctrl-B
    3, 11, 11, CmdBlockEnd,     // Ctrl-K Ctrl-K
    3, 0, 0x41, CmdBlockBegin,  // F7
    3, 0, 0x42, CmdBlockEnd,    // F8
    3, 11, 8, CmdUntagAll,      // Ctrl-K Ctrl-H
    3, 0, 0x2F, CmdViewTagged,  // Alt-V
    3, 0, 0x20, CmdDeleteTagged,  // Alt-D
    3, 0, 0x2E, CmdCopyTagged,  // Alt-C
    3, 0, 0x32, CmdMoveTagged,  // Alt-M
    3, 0, 0x1F, CmdSlideShow,   // Alt-S
    0,
};
// clang-format on

// The bindings added at start, in this order.
// clang-format off
constexpr std::pair<uint8_t, uint16_t> AddedBindings[] = {
    {CmdTag, 'T'},      {CmdTag, 't'},
    {CmdView, 'V'},     {CmdView, 'v'},
    {CmdDelete, 'D'},   {CmdDelete, 'd'},
    {CmdCopy, 'C'},     {CmdCopy, 'c'},
    {CmdMove, 'M'},     {CmdMove, 'm'},
    {CmdInfo, 'I'},     {CmdInfo, 'i'},
    {CmdEnter, 13},
    {CmdToggleTag, ' '},
    {CmdParent, 0x0E08},    // Backspace
    {CmdExit, 0x2E03},      // Ctrl-C
    {CmdExit, 0x0000},      // Ctrl-Break
    {CmdReadAgain, 0x1312}, // Ctrl-R
    {CmdOrder, 'O'},    {CmdOrder, 'o'},
    {CmdSearch, '/'},
    {CmdRename, 'R'},   {CmdRename, 'r'},
    {CmdNewFolder, 'N'}, {CmdNewFolder, 'n'},
};
// clang-format on

}  // namespace

toolkit::CommandProcessor CommandMap{KeyTable};

void BuildCommandMap() {
  CommandMap = toolkit::CommandProcessor(KeyTable);
  for (auto [command, key] : AddedBindings) CommandMap.AddCommand(command, {key});
}

}  // namespace shell
