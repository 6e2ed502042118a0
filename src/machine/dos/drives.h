// The machine's side of the emulated DOS: which host folder each drive
// letter stands for, the host file behind a DOS path, and the reset between
// runs. The program sees none of this; it has the DOS services of
// platform/dos.h.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace dos {

// Drives: letter to host folder. No DOS path reaches outside its drive's folder.
void MapDrive(char letter, const std::filesystem::path& folder);
void UnmapAllDrives();

// The host path behind a DOS path (empty when it does not resolve).
std::filesystem::path HostPath(std::string_view path);

// Temporary files are anonymous (linked into their folder once complete)
// where the file system has such files, unless this is turned off; then, as
// on file systems without them, they are named files that every way out of
// the program removes.
void UseAnonymousTempFiles(bool use);

// Deletes move the file into the desktop's trash where its file system has
// one that can be used, and delete it for good elsewhere; off (every delete
// for good) until it is turned on.
void UseTrash(bool use);

// The command tail the program is started with (see dos::CommandTail).
void SetCommandTail(std::string tail);

// Closes every handle, unmaps every drive, makes C: current again and turns
// anonymous temporary files and the kernel's walk beneath a folder back on.
void ResetDosState();

}  // namespace dos
