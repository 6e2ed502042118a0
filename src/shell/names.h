// Renaming the highlighted entry and making a new folder, each named on the
// status row under a long name as typed.
#pragma once
#include <cstddef>
#include <cstdint>

namespace shell {

// The longest long name DOS takes.
constexpr size_t MaxLongName = 255;

// CmdRename: the new name of the highlighted file or folder, asked on the
// status row in an empty field (Esc gives up, and so does an empty name);
// the folder is read again with the highlight, and a tag, on the entry
// under its new name. A name DOS refuses is reported with its reason. A
// picture renamed to a name that does not end in .gif, which the list
// leaves out, is renamed only when the user confirms it.
void RenameCurrent(uint8_t command);
// CmdNewFolder: a folder of the name asked for in the list's folder; the
// highlight goes to it.
void MakeNewFolder(uint8_t command);

}  // namespace shell
