// The desktop's trash, as desktop file managers keep it (files/ and info/), through
// GIO: the home trash for the home folder's file system, the volume's own
// .Trash-UID for another, none for a file system that has none.
#pragma once
#include <string>

namespace dos {

// Whether the host file at path (a real path, links resolved above it) can
// go to a trash.
bool TrashUsable(const std::string& path);
// Moves the host file at path into its trash, recording path as where it
// came from; false when it could not, the file untouched.
bool MoveToTrash(const std::string& path);

}  // namespace dos
