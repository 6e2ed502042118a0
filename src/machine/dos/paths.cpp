#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>
#include <utility>

#include "machine/dos/dos_state.h"
#include "machine/dos/names.h"
#include "platform/dos.h"

namespace dos {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return c >= 'A' && c <= 'Z'; }

struct FolderCloser {
  void operator()(DIR* folder) const { closedir(folder); }
};

// The name the program gives its named temporary files: ~GD, five hex
// digits, .TMP.
bool IsTemporaryName(std::string_view name) {
  if (name.size() != 12 || !name.starts_with("~GD") || !name.ends_with(".TMP")) return false;
  return std::ranges::all_of(name.substr(3, 5),
                             [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// The host names of a folder, read through a stream opened on it, without
// the program's temporary files: those go to temporaries when it is given.
bool ReadNames(const HostFolder& folder, std::vector<std::string>& names,
               std::vector<std::string>* temporaries = nullptr) {
  int fd = openat(folder.fd.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  std::unique_ptr<DIR, FolderCloser> stream(fdopendir(fd));
  if (!stream) {
    close(fd);
    return false;
  }
  while (const dirent* item = readdir(stream.get())) {
    std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    if (!IsTemporaryName(name)) names.emplace_back(name);
    else if (temporaries) temporaries->emplace_back(name);
  }
  return true;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

FolderIndex& IndexOf(const struct stat& folder) { return State().folderNames[{folder.st_dev, folder.st_ino}]; }

// Names a folder from its host names as just read, its status taken before
// the reading: each name keeps the DOS name it had when the folder was last
// named in this run, so that deleting or moving one aliased file does not
// hand its alias, or another's, to a different file.
const FolderNames& NameFolder(const struct stat& status, std::vector<std::string> names) {
  FolderIndex& index = IndexOf(status);
  index.names.Assign(std::move(names));
  index.stamp = status.st_mtim;
  return index.names;
}

// The host name behind one DOS name in a host folder. A short name stored
// upper-case on the host is always its own DOS name (upper case sorts before
// every other spelling of it), so only other names need the folder's index.
bool LookupName(const HostFolder& folder, const std::string& dosName, std::string& hostName) {
  struct stat status;
  if (fstatat(folder.fd.Get(), dosName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    hostName = dosName;
    return true;
  }
  const FolderNames* names = CurrentNames(folder);
  const std::string* host = names ? names->HostOf(dosName) : nullptr;
  if (host) hostName = *host;
  return host != nullptr;
}

// Opens a folder beneath its drive's folder, with its status.
bool OpenFolder(HostFolder& folder) {
  folder.fd = OpenBeneath(folder.root, folder.top, folder.relative, O_PATH | O_DIRECTORY);
  return folder.fd && fstat(folder.fd.Get(), &folder.status) == 0;
}

// Removes the temporary files that an earlier run of the program left in a
// folder (killed by a signal no program can catch, on a file system without
// anonymous files): a regular file of that name that no process holds the
// lock of; a run holds it on every temporary file it writes, and the kernel
// drops it with the process.
void RemoveLeftovers(const HostFolder& folder, const std::vector<std::string>& temporaries) {
  for (const std::string& name : temporaries) {
    HostFd file(openat(folder.fd.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status;
    if (!file || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    if (flock(file.Get(), LOCK_EX | LOCK_NB) == 0) unlinkat(folder.fd.Get(), name.c_str(), 0);
  }
}

bool ReadOnlyMount(int fd) {
  struct statvfs volume;
  return fstatvfs(fd, &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
}

// Who asks, and on which volume: taken once for a whole folder.
struct Access {
  uid_t user = geteuid();
  std::vector<gid_t> groups;
  bool readOnlyVolume = false;

  explicit Access(int fd) : readOnlyVolume(ReadOnlyMount(fd)) {
    groups.push_back(getegid());
    int count = getgroups(0, nullptr);
    if (count <= 0) return;
    groups.resize(static_cast<size_t>(count) + 1);
    count = getgroups(count, groups.data() + 1);
    groups.resize(static_cast<size_t>(std::max(count, 0)) + 1);
  }

  // A permission from the mode bits alone, as the kernel's check would give
  // it; the superuser needs the bit in at least one class, so that a file or
  // folder without it behaves the same for every user.
  bool Permitted(const struct stat& status, mode_t userBit, mode_t groupBit, mode_t otherBit) const {
    if (user == 0) return (status.st_mode & (userBit | groupBit | otherBit)) != 0;
    if (status.st_uid == user) return (status.st_mode & userBit) != 0;
    if (std::find(groups.begin(), groups.end(), status.st_gid) != groups.end()) return (status.st_mode & groupBit) != 0;
    return (status.st_mode & otherBit) != 0;
  }
  bool MayWrite(const struct stat& status) const {
    return !readOnlyVolume && Permitted(status, S_IWUSR, S_IWGRP, S_IWOTH);
  }
};

uint8_t AttributesFrom(std::string_view hostName, const struct stat& status, const Access& access) {
  uint8_t attr = S_ISDIR(status.st_mode) ? Directory : Archive;
  if (!access.MayWrite(status)) attr |= ReadOnly;
  if (!hostName.empty() && hostName[0] == '.' && hostName != "." && hostName != "..") attr |= Hidden;
  return attr;
}

int32_t ClampedSize(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return 0;
  return status.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(status.st_size);
}

FolderEntry MakeEntry(std::string dosName, std::string hostName, const struct stat& status, const Access& access) {
  FolderEntry entry;
  entry.attr = AttributesFrom(hostName, status, access);
  entry.time = PackDosTime(status.st_mtime);
  entry.size = ClampedSize(status);
  entry.dos = std::move(dosName);
  entry.host = std::move(hostName);
  return entry;
}

// "." is the folder itself; ".." is the folder it was reached from, as DOS
// paths are resolved name by name.
void AddDotEntries(const struct stat& self, const struct stat& parent, const Access& access,
                   std::vector<FolderEntry>& entries) {
  entries.push_back(MakeEntry(".", ".", self, access));
  entries.push_back(MakeEntry("..", "..", parent, access));
}

// Whether a DOS name the folder's latest search handed out still leads to
// the entry it was given for; a name it did not hand out always does.
bool StillBound(const HostFolder& folder, const std::string& dosName, const std::string& hostName) {
  const FolderListing::Bound* bound = IndexOf(folder.status).listed.Find(dosName);
  if (!bound) return true;
  EntryIdentity now;
  return bound->host == hostName && IdentityOf(folder.fd.Get(), hostName, now) && now == bound->identity;
}

// Binds a name of a folder to the entry it leads to now.
void BindAsFound(const HostFolder& folder, const std::string& dosName, const std::string& hostName) {
  EntryIdentity now;
  if (IdentityOf(folder.fd.Get(), hostName, now)) IndexOf(folder.status).listed.Bind(dosName, hostName, now);
}

// What an entry of a folder is: a link counts as what it points to, when
// that lies beneath the drive's folder, and as absent otherwise.
bool EntryStatus(const HostFolder& folder, const std::string& name, struct stat& status) {
  if (fstatat(folder.fd.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISLNK(status.st_mode)) return true;
  HostFd target = OpenBeneath(folder.root, folder.top, JoinRelative(folder.relative, name), O_PATH);
  return target && fstat(target.Get(), &status) == 0;
}

}  // namespace

DosState& State() {
  static DosState state;
  return state;
}

const FolderNames* CurrentNames(const HostFolder& folder) {
  const FolderIndex& index = IndexOf(folder.status);
  if (SameTime(index.stamp, folder.status.st_mtim)) return &index.names;
  std::vector<std::string> names;
  if (!ReadNames(folder, names)) return nullptr;
  return &NameFolder(folder.status, std::move(names));
}

uint16_t ErrorFromErrno(int error, uint16_t fallback) {
  switch (error) {
    case ENOENT: return FileNotFound;
    case ENOTDIR: return PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST: return AccessDenied;
    case EMFILE:
    case ENFILE: return TooManyOpenFiles;
    case EBADF: return InvalidHandle;
    default: return fallback;
  }
}

uint16_t ParsePath(std::string_view path, DosPath& out) {
  std::string text = UpperCase(path);
  std::string_view rest = text;
  out.drive = State().currentDrive;
  if (rest.size() >= 2 && rest[1] == ':') {
    out.drive = rest[0];
    rest.remove_prefix(2);
  }
  if (!IsDriveLetter(out.drive) || !State().drives[static_cast<size_t>(out.drive - 'A')].mapped) return InvalidDrive;
  const Drive& drive = State().drives[static_cast<size_t>(out.drive - 'A')];
  out.names.clear();
  if (rest.empty() || !IsSeparator(rest[0])) out.names = drive.current;
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string_view name = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (out.names.empty()) return PathNotFound;
      out.names.pop_back();
    } else if (IsShortName(name)) {
      out.names.emplace_back(name);
    } else {
      return PathNotFound;
    }
  }
  return FormatPath(out).size() > MaxPath ? PathNotFound : NoError;
}

std::string FormatPath(const DosPath& path) {
  std::string text{path.drive, ':', '\\'};
  for (size_t i = 0; i < path.names.size(); ++i) {
    if (i > 0) text += '\\';
    text += path.names[i];
  }
  return text;
}

uint16_t ResolveFolder(const DosPath& path, size_t count, HostFolder& folder, FoldersOnTheWay way, FolderIds* above,
                       struct stat* parent) {
  const Drive& drive = State().drives[static_cast<size_t>(path.drive - 'A')];
  folder.root = drive.folder;
  folder.top = drive.fd.Get();
  folder.relative.clear();
  if (!OpenFolder(folder) || folder.status.st_nlink == 0) return DriveNotReady;
  if (above) above->insert({folder.status.st_dev, folder.status.st_ino});
  for (size_t i = 0; i < count && i < path.names.size(); ++i) {
    std::string hostName;
    if (!LookupName(folder, path.names[i], hostName)) return PathNotFound;
    if (way == FoldersOnTheWay::Bound && !StillBound(folder, path.names[i], hostName)) return InvalidDiskChange;
    if (way == FoldersOnTheWay::Rebound) BindAsFound(folder, path.names[i], hostName);
    if (parent) *parent = folder.status;
    folder.relative = JoinRelative(folder.relative, hostName);
    if (!OpenFolder(folder)) return PathNotFound;
    if (above) above->insert({folder.status.st_dev, folder.status.st_ino});
  }
  return 0;
}

uint16_t ResolveEntry(const DosPath& path, HostEntry& entry) {
  entry.name.clear();
  if (path.names.empty()) return ResolveFolder(path, 0, entry.folder);
  if (uint16_t error = ResolveFolder(path, path.names.size() - 1, entry.folder)) return error;
  const std::string& dosName = path.names.back();
  const bool found = LookupName(entry.folder, dosName, entry.name);
  if (!StillBound(entry.folder, dosName, found ? entry.name : std::string())) return InvalidDiskChange;
  return found ? NoError : FileNotFound;
}

uint16_t ResolveNew(const DosPath& path, HostEntry& entry) {
  if (path.names.empty()) return AccessDenied;
  if (uint16_t error = ResolveFolder(path, path.names.size() - 1, entry.folder)) return error;
  if (!LookupName(entry.folder, path.names.back(), entry.name)) entry.name = path.names.back();
  return 0;
}

uint16_t Existing(std::string_view path, ExistingEntry& existing) {
  DosPath target;
  if (uint16_t error = ParsePath(path, target)) return error;
  if (uint16_t error = ResolveEntry(target, existing.entry)) return error;
  existing.fd = existing.entry.Open(O_PATH);
  if (!existing.fd && (errno == EXDEV || errno == ELOOP)) return FileNotFound;  // a link out of the drive, a loop
  if (!existing.fd) return ErrorFromErrno(errno, FileNotFound);
  return fstat(existing.fd.Get(), &existing.status) == 0 ? 0 : ErrorFromErrno(errno, FileNotFound);
}

uint16_t ReadFolder(const DosPath& folder, std::vector<FolderEntry>& entries) {
  entries.clear();
  HostFolder host;
  FolderIds above;  // a link back up to one of them would be a loop
  struct stat parent;
  if (uint16_t error = ResolveFolder(folder, folder.names.size(), host, FoldersOnTheWay::Rebound, &above, &parent))
    return error;
  Access access(host.fd.Get());
  if (!access.Permitted(host.status, S_IRUSR, S_IRGRP, S_IROTH)) return AccessDenied;
  std::vector<std::string> names, temporaries;
  if (!ReadNames(host, names, &temporaries)) return ErrorFromErrno(errno, AccessDenied);
  RemoveLeftovers(host, temporaries);
  entries.reserve(names.size() + 2);
  if (!folder.names.empty()) AddDotEntries(host.status, parent, access, entries);
  // An entry whose DOS path would pass 79 characters cannot be reached.
  size_t prefix = FormatPath(folder).size() + (folder.names.empty() ? 0 : 1);
  FolderListing& listed = IndexOf(host.status).listed;
  listed.Clear();
  for (NamePair& pair : NameFolder(host.status, std::move(names)).Pairs()) {
    struct stat status;
    EntryIdentity identity;
    if (prefix + pair.dos.size() > MaxPath || !EntryStatus(host, pair.host, status) ||
        !IdentityOf(host.fd.Get(), pair.host, identity))
      continue;
    if (S_ISDIR(status.st_mode) && above.contains({status.st_dev, status.st_ino})) continue;
    listed.Bind(pair.dos, pair.host, identity);
    entries.push_back(MakeEntry(std::move(pair.dos), std::move(pair.host), status, access));
  }
  return 0;
}

void FolderListing::Clear() {
  byDos_.clear();
  dosOf_.clear();
}

bool EntryIdentity::operator==(const EntryIdentity& other) const {
  if (device != other.device || inode != other.inode || born.has_value() != other.born.has_value()) return false;
  return !born || SameTime(*born, *other.born);
}

bool IdentityOf(int folder, const std::string& name, EntryIdentity& identity) {
  struct statx status;
  if (statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &status) != 0) return false;
  identity.device = makedev(status.stx_dev_major, status.stx_dev_minor);
  identity.inode = status.stx_ino;
  identity.born.reset();
  if (status.stx_mask & STATX_BTIME) identity.born = timespec{status.stx_btime.tv_sec, status.stx_btime.tv_nsec};
  return true;
}

void FolderListing::Bind(const std::string& dos, const std::string& host, const EntryIdentity& identity) {
  Forget(host);
  if (auto old = byDos_.find(dos); old != byDos_.end()) dosOf_.erase(old->second.host);
  byDos_[dos] = {host, identity};
  dosOf_[host] = dos;
}

void FolderListing::Forget(const std::string& host) {
  auto named = dosOf_.find(host);
  if (named == dosOf_.end()) return;
  byDos_.erase(named->second);
  dosOf_.erase(named);
}

const FolderListing::Bound* FolderListing::Find(const std::string& dos) const {
  auto bound = byDos_.find(dos);
  return bound == byDos_.end() ? nullptr : &bound->second;
}

FolderChange::FolderChange(int folder) : folder_(folder) {
  struct stat status;
  if (fstat(folder_, &status) != 0) return;
  index_ = &IndexOf(status);
  current_ = SameTime(index_->stamp, status.st_mtim);
}

FolderChange::~FolderChange() {
  struct stat status;
  if (current_ && fstat(folder_, &status) == 0) index_->stamp = status.st_mtim;
}

void FolderChange::Added(const std::string& hostName) {
  if (!index_) return;
  index_->listed.Forget(hostName);
  if (current_) index_->names.Add(hostName);
}

void FolderChange::Removed(const std::string& hostName) {
  if (!index_) return;
  index_->listed.Forget(hostName);
  if (current_) index_->names.Remove(hostName);
}

uint8_t AttributesOf(std::string_view hostName, int fd, const struct stat& status) {
  return AttributesFrom(hostName, status, Access(fd));
}

bool Writable(int fd, const struct stat& status) { return Access(fd).MayWrite(status); }

}  // namespace dos
