// DOS drives over host folders for a run of the program.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

// A host path with the folders that hold its last name resolved, the name
// itself not followed: a link stays the link.
std::filesystem::path EntryPath(const std::filesystem::path& path);

// Throws UsageError unless path is a regular file (or a link to one): "no
// such file" when nothing is there, "not a picture file" for a folder, a
// FIFO or a device.
void RequirePictureFile(const std::filesystem::path& path);

// The DOS path ("C:\PICS\HOLIDA~1.GIF") of target, a host file or folder
// inside root, the folder of drive letter (target's last name is that entry,
// a link itself); nothing when it does not resolve.
std::optional<std::string> DosPathOf(char letter, const std::filesystem::path& root,
                                     const std::filesystem::path& target);

// Maps every drive given; C:, unless given, is home when folder lies inside
// it, else folder itself; when C: is another folder than home, D:, unless
// given, is home. The first drive (C: first) whose folder holds folder
// becomes current with folder its current directory. Throws UsageError when
// folder is no folder or lies on no drive.
void MapDrives(const std::vector<std::pair<char, std::filesystem::path>>& drives, const std::filesystem::path& folder,
               const std::optional<std::filesystem::path>& home);

}  // namespace app
