// The DOS services' process-wide state and the path machinery shared by the
// directory search and the file services.
#pragma once
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/dos/names.h"

namespace dos {

// One entry of a host folder as DOS sees it.
struct FolderEntry {
  std::string dos;
  std::string host;
  uint8_t attr = 0;
  uint32_t time = 0;
  int32_t size = 0;
};

struct Drive {
  bool mapped = false;
  std::filesystem::path folder;
  std::vector<std::string> current;  // DOS names from the root down
};

// A folder's DOS names as the program last knew them, and the folder's
// modification time then: a change from elsewhere shows as a newer time.
struct FolderIndex {
  FolderNames names;
  struct timespec stamp {0, -1};  // never read
};

struct DosState {
  std::array<Drive, 26> drives;
  char currentDrive = 'C';
  std::vector<int> files;  // host descriptor per handle, -1 when free
  uint32_t searches = 0;                 // the number of the latest search
  std::vector<FolderEntry> searchEntries;  // and the entries it found
  // Per host folder (device, inode): the DOS names it last gave its entries.
  std::map<std::pair<dev_t, ino_t>, FolderIndex> folderNames;
};

DosState& State();

constexpr size_t MaxPath = 79;

// A DOS path made absolute and normalised: drive and names from the root.
struct DosPath {
  char drive = 'C';
  std::vector<std::string> names;
};

// Applies the drive's current directory, "." and ".."; 15 for a drive that
// is not mapped, 3 for a path that leaves the root, has a bad name or grows
// beyond 79 characters.
uint16_t ParsePath(std::string_view path, DosPath& out);
// "C:\PICS\A.GIF"; the root alone is "C:\".
std::string FormatPath(const DosPath& path);

// The device and inode of host folders.
using FolderIds = std::set<std::pair<dev_t, ino_t>>;

// The host folder behind a DOS path's first count names (all when count is
// past the end): 3 when one of them is missing or no folder. Above, when
// given, receives every folder on the way, the drive's own included.
uint16_t ResolveFolder(const DosPath& path, size_t count, std::filesystem::path& host, FolderIds* above = nullptr);
// The host path of an existing entry: 2 when the last name is missing, 3 when
// its folder is.
uint16_t ResolveEntry(const DosPath& path, std::filesystem::path& host);
// The host path a new entry would get: an existing entry of that DOS name, or
// the DOS name itself in its folder.
uint16_t ResolveNew(const DosPath& path, std::filesystem::path& host);

// Every entry of a folder that has a DOS path of at most 79 characters,
// sorted by host name, "." and ".." first outside a root; 5 when the folder
// cannot be read.
uint16_t ReadFolder(const DosPath& folder, std::vector<FolderEntry>& entries);

// Keeps a folder's index current across one change the program makes to its
// entries, when it was current before: the change is applied to the index
// instead of the folder being named again on its next lookup.
class FolderChange {
 public:
  explicit FolderChange(const std::filesystem::path& folder);
  ~FolderChange();
  FolderChange(const FolderChange&) = delete;
  FolderChange& operator=(const FolderChange&) = delete;
  void Added(const std::string& hostName);
  void Removed(const std::string& hostName);

 private:
  std::filesystem::path folder_;
  FolderIndex* index_ = nullptr;
};

// DOS attributes of a host entry with its status.
uint8_t AttributesOf(const std::filesystem::path& host, const struct stat& status);
// Write permission for this process as DOS sees it: a file or folder with
// no write bit at all is read-only even for the superuser.
bool Writable(const std::filesystem::path& host, const struct stat& status);
uint16_t ErrorFromErrno(int error, uint16_t fallback);

}  // namespace dos
