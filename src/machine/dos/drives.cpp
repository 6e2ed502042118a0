// Drive letters, the current drive and each drive's current directory.
#include "machine/dos/drives.h"

#include <fcntl.h>

#include <cstdlib>

#include "machine/dos/dos_state.h"
#include "machine/dos/names.h"
#include "platform/dos.h"

namespace dos {
namespace {

// Turns a letter of either case into its slot in the shared state, where mapping keeps a folder's
// path and descriptor. Changing directory and finding a host path both parse the DOS path first,
// then resolve it beneath that folder. A letter outside A to Z gives null, which callers must
// expect unless ParsePath has accepted the drive.
Drive* DriveOf(char letter) {
  char upper = UpperChar(letter);
  if (upper < 'A' || upper > 'Z') return nullptr;
  return &State().drives[static_cast<size_t>(upper - 'A')];
}

}  // namespace

void MapDrive(char letter, const std::filesystem::path& folder) {
  Drive* drive = DriveOf(letter);
  if (!drive) return;
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  // Links are resolved now because InsideFolder later compares absolute link targets with this
  // path name by name.
  drive->folder = std::filesystem::weakly_canonical(absolute, error);
  if (error) drive->folder = absolute.lexically_normal();
  // If this fails the descriptor is -1 and OpenBeneath reports ENOENT, though the drive still
  // counts as mapped.
  drive->fd = HostFd(open(drive->folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  drive->mapped = true;
  drive->current.clear();
}

void UnmapAllDrives() {
  // Assigning an empty Drive closes the old descriptor; the current drive letter stays.
  for (Drive& drive : State().drives) drive = Drive{};
}

bool DriveMapped(char letter) {
  const Drive* drive = DriveOf(letter);
  return drive && drive->mapped;
}

char CurrentDrive() { return State().currentDrive; }

uint16_t SetCurrentDrive(char letter) {
  if (!DriveMapped(letter)) return InvalidDrive;
  State().currentDrive = UpperChar(letter);
  return 0;
}

std::string CurrentDirectory(char letter) {
  DosPath path;
  path.drive = UpperChar(letter);
  if (const Drive* drive = DriveOf(letter)) path.names = drive->current;
  return FormatPath(path);
}

uint16_t ChangeDirectory(std::string_view path) {
  DosPath target;
  if (uint16_t error = ParsePath(path, target)) return error;
  HostFolder host;
  if (uint16_t error = ResolveFolder(target, target.names.size(), host, FoldersOnTheWay::Unchecked)) return error;
  // Not null: ParsePath refuses unmapped drives.
  DriveOf(target.drive)->current = target.names;
  return 0;
}

std::filesystem::path HostPath(std::string_view path) {
  DosPath target;
  HostEntry host;
  if (ParsePath(path, target) != 0 || ResolveEntry(target, host) != 0 || !host.Open(O_PATH)) return {};
  const std::string relative = host.Relative();
  // Joining an empty name would add a trailing slash.
  return relative.empty() ? host.folder.root : host.folder.root / relative;
}

void SetCommandTail(std::string tail) { State().commandTail = std::move(tail); }

std::string CommandTail() { return State().commandTail; }

std::string GetEnv(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value ? value : "";
}

}  // namespace dos
