// The DOS services' process-wide state and the path machinery shared by the
// directory search and the file services.
#pragma once
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "machine/dos/beneath.h"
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

// A mapped drive: its folder's path and a descriptor of the folder (O_PATH)
// opened once, when it was mapped, through which every access goes: the
// drive stays that folder whatever its path comes to name.
struct Drive {
  bool mapped = false;
  std::filesystem::path folder;
  HostFd fd;
  std::vector<std::string> current;  // DOS names from the root down
};

// Which host entry a name of a folder is, the entry itself (a link not
// followed): its device and inode, and its birth time where the file system
// keeps one, so that a new entry given a freed inode number is another.
struct EntryIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::optional<struct timespec> born;
  bool operator==(const EntryIdentity& other) const;
};
bool IdentityOf(int folder, const std::string& name, EntryIdentity& identity);

// The entries the latest search of a folder handed out: each DOS name bound
// to the host entry it was given for, by its host name and identity. A name
// bound here means that entry or nothing, whatever the folder came to hold
// since.
class FolderListing {
 public:
  struct Bound {
    std::string host;
    EntryIdentity identity;
  };
  void Clear();
  void Bind(const std::string& dos, const std::string& host, const EntryIdentity& identity);
  // The program changed or removed the entry of this host name itself: its
  // DOS name is bound no more.
  void Forget(const std::string& host);
  const Bound* Find(const std::string& dos) const;

 private:
  std::unordered_map<std::string, Bound> byDos_;
  std::unordered_map<std::string, std::string> dosOf_;  // host name to DOS name
};

// A folder's DOS names as the program last knew them, and the folder's
// modification time then: a change from elsewhere shows as a newer time;
// and the entries its latest search handed out.
struct FolderIndex {
  FolderNames names;
  struct timespec stamp {
    0, -1
  };  // never read
  FolderListing listed;
};

// A temporary file that is not in place yet: its folder and, when the file
// system gave no anonymous file, its name there and its number among the
// named temporaries that every way out removes.
struct PendingFile {
  HostFd folder;
  std::string name;
  int entry = -1;
};

// A file opened for reading: the entry it was opened by and the file's
// status then.
struct OpenedEntry;

// One handle: its host descriptor (-1 when free), and what is pending when
// it is a temporary file, or the entry it was opened by.
struct OpenFile {
  int fd = -1;
  std::optional<PendingFile> pending;
  std::unique_ptr<const OpenedEntry> opened;
};

// The device and inode of host files or folders.
using FolderIds = std::set<std::pair<dev_t, ino_t>>;

struct DosState {
  std::array<Drive, 26> drives;
  char currentDrive = 'C';
  std::vector<OpenFile> files;             // per handle
  uint32_t searches = 0;                   // the number of the latest search
  uint32_t temporaries = 0;                // named temporary files made
  std::vector<FolderEntry> searchEntries;  // and the entries it found
  // Per host folder (device, inode): the DOS names it last gave its entries.
  std::map<std::pair<dev_t, ino_t>, FolderIndex> folderNames;
  std::string commandTail;
  // The files CommitTempFile put in place since the latest StartCopyRun;
  // none before the first.
  std::optional<FolderIds> placedInRun;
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

// A host folder of a drive: the drive's folder (its path and descriptor),
// the host names from it down ("" for the drive's folder itself) and a
// descriptor of the folder (O_PATH) opened beneath the drive's folder.
struct HostFolder {
  std::filesystem::path root;
  int top = -1;  // the drive's own descriptor
  std::string relative;
  HostFd fd;
  struct stat status {};
};

// An entry of a host folder by its host name ("" for the folder itself).
struct HostEntry {
  HostFolder folder;
  std::string name;
  std::string Relative() const { return JoinRelative(folder.relative, name); }
  // The entry itself, links followed beneath the drive's folder.
  HostFd Open(int flags) const { return OpenBeneath(folder.root, folder.top, Relative(), flags); }
};

// What a path's folders on the way are held to: the entries the latest
// search of each one's parent handed out (34 for a folder gone or another
// one since, as for a file), nothing, or what they are now, which a search
// of the folder they lead to binds them to.
enum class FoldersOnTheWay { Bound, Unchecked, Rebound };

// The host folder behind a DOS path's first count names (all when count is
// past the end): 3 when one of them is missing or no folder, 21 (drive not
// ready) when the drive's folder itself was removed. Above, when
// given, receives every folder on the way, the drive's own included, and
// parent the status of the folder the last name was found in.
uint16_t ResolveFolder(const DosPath& path, size_t count, HostFolder& folder,
                       FoldersOnTheWay way = FoldersOnTheWay::Bound, FolderIds* above = nullptr,
                       struct stat* parent = nullptr);
// A folder's DOS names, read again only when the folder changed since they
// were (folder.status is its status now); nullptr when it cannot be read.
const FolderNames* CurrentNames(const HostFolder& folder);
// An existing entry by its folder and host name: 2 when the last name is
// missing, 3 when its folder is missing or lies outside the drive, 34
// (invalid disk change) when the latest search of its folder handed the
// name out for an entry that is gone or is another file now, or when a
// folder on its way is another folder than the one listed by that name.
uint16_t ResolveEntry(const DosPath& path, HostEntry& entry);
// The entry a new file of this path would be: an existing entry of that DOS
// name, or the DOS name itself in its folder.
uint16_t ResolveNew(const DosPath& path, HostEntry& entry);
// An existing entry, opened (O_PATH) with its status: a link's are those of
// what it points to; 2 for a link that leaves the drive or leads nowhere.
struct ExistingEntry {
  HostEntry entry;
  HostFd fd;
  struct stat status {};
};
uint16_t Existing(std::string_view path, ExistingEntry& existing);

struct OpenedEntry {
  HostEntry entry;
  struct stat status {};
};

// Every entry of a folder that has a DOS path of at most 79 characters,
// sorted by host name, "." and ".." first outside a root; 5 when the folder
// cannot be read.
uint16_t ReadFolder(const DosPath& folder, std::vector<FolderEntry>& entries);

// Keeps a folder's index current across one change the program makes to its
// entries, when it was current before: the change is applied to the index
// instead of the folder being named again on its next lookup. An entry the
// program changes is bound to its listing no more.
class FolderChange {
 public:
  explicit FolderChange(int folder);
  ~FolderChange();
  FolderChange(const FolderChange&) = delete;
  FolderChange& operator=(const FolderChange&) = delete;
  void Added(const std::string& hostName);
  void Removed(const std::string& hostName);

 private:
  int folder_;
  FolderIndex* index_ = nullptr;
  bool current_ = false;
};

// DOS attributes of an entry with its status, and write permission for this
// process as DOS sees it (a file or folder with no write bit at all is
// read-only even for the superuser); fd is any descriptor on the entry's
// volume.
uint8_t AttributesOf(std::string_view hostName, int fd, const struct stat& status);
bool Writable(int fd, const struct stat& status);
uint16_t ErrorFromErrno(int error, uint16_t fallback);

}  // namespace dos
