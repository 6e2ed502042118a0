// File handles and the services on single files.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "machine/dos/beneath.h"
#include "machine/dos/dos_state.h"
#include "machine/dos/drives.h"
#include "machine/dos/names.h"
#include "machine/dos/temporaries.h"
#include "machine/dos/trash.h"
#include "platform/dos.h"

namespace dos {
namespace {

constexpr Handle kFirstHandle = 5;  // 0 to 4 belong to DOS's standard devices
constexpr size_t kMaxOpenFiles = 64;

bool g_trash = false;     // deletes go to the desktop's trash where there is one
bool g_anonymous = true;  // anonymous temporary files where the file system has them

// Removes a named temporary file that was not put in place.
void Discard(PendingFile& pending) {
  if (pending.name.empty()) return;
  EndingSignalsHeld held;
  unlinkat(pending.folder.Get(), pending.name.c_str(), 0);
  LeaveTemporary(pending.entry);
  pending.name.clear();
}

uint16_t CloseFile(OpenFile& file) {
  if (file.pending) Discard(*file.pending);
  file.pending.reset();
  file.opened.reset();
  int result = close(std::exchange(file.fd, -1));
  return result == 0 ? 0 : ErrorFromErrno(errno, WriteFault);
}

uint16_t Allocate(OpenFile opened, Handle& handle) {
  std::vector<OpenFile>& files = State().files;
  size_t slot = 0;
  while (slot < files.size() && files[slot].fd >= 0) ++slot;
  if (slot == kMaxOpenFiles) {
    CloseFile(opened);
    return TooManyOpenFiles;
  }
  if (slot == files.size()) files.emplace_back();
  files[slot] = std::move(opened);
  handle = static_cast<Handle>(kFirstHandle + slot);
  return 0;
}

OpenFile* FileOf(Handle handle) {
  std::vector<OpenFile>& files = State().files;
  if (handle < kFirstHandle || handle - kFirstHandle >= static_cast<int>(files.size())) return nullptr;
  OpenFile& file = files[handle - kFirstHandle];
  return file.fd >= 0 ? &file : nullptr;
}

int DescriptorOf(Handle handle) {
  const OpenFile* file = FileOf(handle);
  return file ? file->fd : -1;
}

// A mode with the write bits DOS's read-only attribute asks for.
mode_t ModeFor(mode_t mode, uint8_t attr) {
  mode &= 07777;
  if (attr & ReadOnly) mode &= ~static_cast<mode_t>(0222);
  else if ((mode & 0222) == 0) mode |= S_IWUSR;
  return mode;
}

bool FolderWritable(const HostFolder& folder) { return Writable(folder.fd.Get(), folder.status); }

// One file, unchanged: the same device and inode, size and last write time.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Commits a folder's entries to the disk, so that a renamed file is there
// before anything that relies on it (a move deleting its source) happens.
uint16_t FlushFolder(const HostFolder& folder) {
  HostFd opened(openat(folder.fd.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened) return ErrorFromErrno(errno, WriteFault);
  return fsync(opened.Get()) == 0 ? 0 : ErrorFromErrno(errno, WriteFault);
}

// Where this process's temporary names start counting, a new place each time.
unsigned FirstTempNumber() { return static_cast<unsigned>(getpid()) * 2654435761u + ++State().temporaries; }

std::string TempName(unsigned number) {
  char name[13];
  std::snprintf(name, sizeof name, "~GD%05X.TMP", number & 0xFFFFF);
  return name;
}

// The host file a copy of original named to would replace or create. When to
// carries original's own DOS name, a plain short name keeps DOS's rule (the
// entry of that name, in any case, or a new one spelled as the original),
// while an aliased name goes to the entry of the same host name: an alias
// belongs to its folder, and the same alias elsewhere may be another file.
uint16_t TargetHost(std::string_view to, std::string_view original, HostEntry& host) {
  DosPath target;
  if (uint16_t error = ParsePath(to, target)) return error;
  if (uint16_t error = ResolveNew(target, host)) return error;
  DosPath source;
  HostEntry sourceHost;
  if (original.empty() || ParsePath(original, source) != 0 || source.names.empty() ||
      source.names.back() != target.names.back() || ResolveEntry(source, sourceHost) != 0)
    return 0;
  struct stat status;
  bool plain = UpperCase(sourceHost.name) == target.names.back();
  if (!plain || fstatat(host.folder.fd.Get(), host.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    host.name = sourceHost.name;
  return 0;
}

// A target may be replaced unless it is a folder, read-only, the original's
// own host file (two drives over one folder, a link), or a file this run of
// copies put in place (FileExists: two sources whose names meet in the
// destination, by case or by alias, never overwrite one another). A name
// whose entry is a link that leads nowhere beneath the drive is refused as
// well: it is not the program's to replace.
uint16_t CheckTarget(const HostEntry& host, std::string_view original) {
  struct stat target;
  HostFd opened = host.Open(O_PATH);
  if (!opened) {
    bool present = fstatat(host.folder.fd.Get(), host.name.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0;
    return present ? AccessDenied : NoError;
  }
  if (fstat(opened.Get(), &target) != 0) return 0;
  if (S_ISDIR(target.st_mode) || (AttributesOf(host.name, opened.Get(), target) & ReadOnly)) return AccessDenied;
  const std::optional<FolderIds>& placed = State().placedInRun;
  if (placed && placed->contains({target.st_dev, target.st_ino})) return FileExists;
  ExistingEntry source;
  if (!original.empty() && Existing(original, source) == 0 && source.status.st_dev == target.st_dev &&
      source.status.st_ino == target.st_ino)
    return AccessDenied;
  return 0;
}

// A named temporary file in its folder, entered among those every way out
// removes before any signal can end the program with it there.
int CreateNamed(PendingFile& pending) {
  const unsigned start = FirstTempNumber();
  EndingSignalsHeld held;
  for (unsigned attempt = 0; attempt < 0x100; ++attempt) {
    const std::string name = TempName(start + attempt);
    FolderChange change(pending.folder.Get());
    int fd = openat(pending.folder.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    flock(fd, LOCK_EX);  // held while it is written: no other run takes it for a leftover
    change.Added(name);
    pending.entry = EnterTemporary(pending.folder.Get(), name.c_str());
    pending.name = name;
    if (pending.entry < 0) {
      Discard(pending);
      close(fd);
      return errno = EMFILE, -1;
    }
    return fd;
  }
  return errno = EEXIST, -1;
}

// Links an anonymous file into a folder under a name that must be free.
bool LinkAs(int fd, int folder, const std::string& name) {
  if (linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno != ENOENT && errno != EPERM) return false;
  // Without the privilege to link a descriptor: through the kernel's own link to it.
  return linkat(AT_FDCWD, DescriptorPath(fd).c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// An anonymous file goes straight to its name when that is free; otherwise
// it is linked under a temporary name and renamed over the old file in one
// step, with the ending signals held back in between.
uint16_t LinkInPlace(int fd, const HostEntry& target) {
  const int folder = target.folder.fd.Get();
  if (LinkAs(fd, folder, target.name)) return 0;
  if (errno != EEXIST) return ErrorFromErrno(errno, AccessDenied);
  const unsigned start = FirstTempNumber();
  EndingSignalsHeld held;
  for (unsigned attempt = 0; attempt < 0x100; ++attempt) {
    const std::string name = TempName(start + attempt);
    if (!LinkAs(fd, folder, name)) {
      if (errno == EEXIST) continue;
      return ErrorFromErrno(errno, AccessDenied);
    }
    const bool renamed = renameat(folder, name.c_str(), folder, target.name.c_str()) == 0;
    const int error = errno;
    if (!renamed) unlinkat(folder, name.c_str(), 0);
    return renamed ? 0 : ErrorFromErrno(error, AccessDenied);
  }
  return AccessDenied;
}

// The checks of CheckReplace, the attributes, and the temporary file in
// place under the destination's host name.
uint16_t PutInPlace(OpenFile& file, std::string_view destination, std::string_view original, uint8_t attr) {
  HostEntry target;
  if (uint16_t error = TargetHost(destination, original, target)) return error;
  if (uint16_t error = CheckTarget(target, original)) return error;
  if (!FolderWritable(target.folder)) return AccessDenied;
  struct stat status;
  if (fstat(file.fd, &status) != 0) return ErrorFromErrno(errno, AccessDenied);
  if (fchmod(file.fd, ModeFor(status.st_mode, attr)) != 0) return ErrorFromErrno(errno, AccessDenied);
  PendingFile& pending = *file.pending;
  FolderChange entering(target.folder.fd.Get());
  if (pending.name.empty()) {
    if (uint16_t error = LinkInPlace(file.fd, target)) return error;
  } else {
    FolderChange leaving(pending.folder.Get());
    EndingSignalsHeld held;
    if (renameat(pending.folder.Get(), pending.name.c_str(), target.folder.fd.Get(), target.name.c_str()) != 0)
      return ErrorFromErrno(errno, AccessDenied);
    leaving.Removed(pending.name);
    LeaveTemporary(pending.entry);
    pending.name.clear();
  }
  entering.Added(target.name);
  if (std::optional<FolderIds>& placed = State().placedInRun) placed->insert({status.st_dev, status.st_ino});
  return FlushFolder(target.folder);
}

}  // namespace

// Only a regular file is read. It is opened without waiting (a FIFO or a
// device put in a file's place would block the open) and checked as opened:
// anything else is refused like a file that cannot be opened.
uint16_t OpenRead(std::string_view path, Handle& handle) {
  ExistingEntry existing;
  if (uint16_t error = Existing(path, existing)) return error;
  if (!S_ISREG(existing.status.st_mode)) return AccessDenied;
  HostFd opened = existing.entry.Open(O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!opened) return ErrorFromErrno(errno, AccessDenied);
  auto entry = std::make_unique<OpenedEntry>();
  if (fstat(opened.Get(), &entry->status) != 0 || !S_ISREG(entry->status.st_mode)) return AccessDenied;
  if (fcntl(opened.Get(), F_SETFL, O_RDONLY) != 0) return ErrorFromErrno(errno, AccessDenied);
  entry->entry = std::move(existing.entry);
  return Allocate(OpenFile{opened.Release(), {}, std::move(entry)}, handle);
}

uint16_t CreateTempFile(std::string_view destination, Handle& handle) {
  DosPath target;
  if (uint16_t error = ParsePath(destination, target)) return error;
  HostEntry host;
  if (uint16_t error = ResolveNew(target, host)) return error;
  if (!FolderWritable(host.folder)) return AccessDenied;
  OpenFile file;
  file.pending.emplace().folder = std::move(host.folder.fd);
  file.fd = g_anonymous ? openat(file.pending->folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
  if (file.fd < 0 && g_anonymous && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
    return ErrorFromErrno(errno, AccessDenied);
  if (file.fd >= 0) flock(file.fd, LOCK_EX);  // for the moment it has a temporary name
  if (file.fd < 0) file.fd = CreateNamed(*file.pending);
  if (file.fd < 0) return ErrorFromErrno(errno, AccessDenied);
  return Allocate(std::move(file), handle);
}

uint16_t Read(Handle handle, uint8_t* buffer, uint16_t count, uint16_t& got) {
  got = 0;
  int descriptor = DescriptorOf(handle);
  if (descriptor < 0) return InvalidHandle;
  while (got < count) {
    ssize_t n = read(descriptor, buffer + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrorFromErrno(errno, ReadFault);
    if (n == 0) break;
    got = static_cast<uint16_t>(got + n);
  }
  return 0;
}

// As DOS does, a full disk is no error: fewer bytes are written than asked.
uint16_t Write(Handle handle, const uint8_t* buffer, uint16_t count, uint16_t& written) {
  written = 0;
  int descriptor = DescriptorOf(handle);
  if (descriptor < 0) return InvalidHandle;
  while (written < count) {
    ssize_t n = write(descriptor, buffer + written, count - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) break;
    if (n < 0) return ErrorFromErrno(errno, WriteFault);
    written = static_cast<uint16_t>(written + n);
  }
  return 0;
}

uint16_t Flush(Handle handle) {
  int descriptor = DescriptorOf(handle);
  if (descriptor < 0) return InvalidHandle;
  return fsync(descriptor) == 0 ? 0 : ErrorFromErrno(errno, WriteFault);
}

uint16_t GetFileTime(Handle handle, uint32_t& packed) {
  int descriptor = DescriptorOf(handle);
  struct stat status;
  if (descriptor < 0 || fstat(descriptor, &status) != 0) return InvalidHandle;
  packed = PackDosTime(status.st_mtime);
  return 0;
}

uint16_t SetFileTime(Handle handle, uint32_t packed) {
  int descriptor = DescriptorOf(handle);
  if (descriptor < 0) return InvalidHandle;
  struct timespec times[2] = {{0, UTIME_OMIT}, {UnpackDosTime(packed), 0}};
  return futimens(descriptor, times) == 0 ? 0 : ErrorFromErrno(errno, AccessDenied);
}

uint16_t Close(Handle handle) {
  OpenFile* file = FileOf(handle);
  if (!file) return InvalidHandle;
  return CloseFile(*file);
}

uint16_t GetAttributes(std::string_view path, uint8_t& attr) {
  ExistingEntry existing;
  if (uint16_t error = Existing(path, existing)) return error;
  attr = AttributesOf(existing.entry.name, existing.fd.Get(), existing.status);
  return 0;
}

// The mode is changed on the file that was checked, through its descriptor.
uint16_t SetAttributes(std::string_view path, uint8_t attr) {
  ExistingEntry existing;
  if (uint16_t error = Existing(path, existing)) return error;
  const mode_t mode = ModeFor(existing.status.st_mode, attr);
  return chmod(DescriptorPath(existing.fd.Get()).c_str(), mode) == 0 ? 0 : ErrorFromErrno(errno, AccessDenied);
}

// A link is deleted itself, never what it points to.
namespace {

// The real path of an entry, by its folder's descriptor: what the trash
// records as where it came from. Empty when that path no longer names the
// entry itself (a link is the link, not what it points to).
std::string RealPath(const HostEntry& host) {
  std::array<char, 4096> buffer;
  const ssize_t length = readlink(DescriptorPath(host.folder.fd.Get()).c_str(), buffer.data(), buffer.size());
  if (length <= 0 || size_t(length) == buffer.size()) return {};
  std::string path = std::string(buffer.data(), size_t(length)) + "/" + host.name;
  struct stat byPath {
  }, byFolder{};
  if (lstat(path.c_str(), &byPath) != 0 ||
      fstatat(host.folder.fd.Get(), host.name.c_str(), &byFolder, AT_SYMLINK_NOFOLLOW) != 0 ||
      byPath.st_dev != byFolder.st_dev || byPath.st_ino != byFolder.st_ino)
    return {};
  return path;
}

// Removes a file's entry from its folder (a link itself) into the trash
// where it can, else for good (forGood, when given, says which); fd is open
// on what the entry leads to, with its status. A folder, a read-only file
// or a file of a read-only folder is refused.
uint16_t RemoveEntry(const HostEntry& host, int fd, const struct stat& status, bool* forGood) {
  if (host.name.empty() || S_ISDIR(status.st_mode) || !FolderWritable(host.folder) ||
      (AttributesOf(host.name, fd, status) & ReadOnly))
    return AccessDenied;
  FolderChange change(host.folder.fd.Get());
  std::string real = g_trash ? RealPath(host) : std::string();
  const bool trashed = !real.empty() && MoveToTrash(real);
  if (!trashed && unlinkat(host.folder.fd.Get(), host.name.c_str(), 0) != 0) return ErrorFromErrno(errno, AccessDenied);
  change.Removed(host.name);
  if (forGood) *forGood = !trashed;
  return 0;
}

}  // namespace

bool DeleteKeepsInTrash(std::string_view path) {
  ExistingEntry existing;
  if (!g_trash || Existing(path, existing) != 0 || existing.entry.name.empty()) return false;
  const std::string real = RealPath(existing.entry);
  return !real.empty() && TrashUsable(real);
}

uint16_t DeleteFile(std::string_view path, bool* forGood) {
  ExistingEntry existing;
  if (uint16_t error = Existing(path, existing)) return error;
  return RemoveEntry(existing.entry, existing.fd.Get(), existing.status, forGood);
}

// The entry is checked once more just before it goes: the file it leads to
// now must be the one opened, with the size and time it had then.
uint16_t DeleteOpenFile(Handle handle) {
  const OpenFile* file = FileOf(handle);
  if (!file || !file->opened) return InvalidHandle;
  const OpenedEntry& opened = *file->opened;
  HostFd now = opened.entry.Open(O_PATH);
  struct stat status, held;
  if (!now || fstat(now.Get(), &status) != 0 || fstat(file->fd, &held) != 0) return InvalidDiskChange;
  if (!SameFile(status, opened.status) || !SameFile(held, opened.status)) return InvalidDiskChange;
  return RemoveEntry(opened.entry, now.Get(), status, nullptr);
}

uint16_t CheckReplace(std::string_view to, std::string_view original) {
  HostEntry destination;
  if (uint16_t error = TargetHost(to, original, destination)) return error;
  return CheckTarget(destination, original);
}

uint16_t CommitTempFile(Handle handle, std::string_view destination, std::string_view original, uint8_t attr) {
  OpenFile* file = FileOf(handle);
  if (!file || !file->pending) return InvalidHandle;
  uint16_t result = PutInPlace(*file, destination, original, attr);
  uint16_t closed = CloseFile(*file);
  return result ? result : closed;
}

uint16_t GetIdentity(std::string_view path, FileIdentity& identity) {
  ExistingEntry existing;
  if (uint16_t error = Existing(path, existing)) return error;
  identity.Volume = existing.status.st_dev;
  identity.Index = existing.status.st_ino;
  return 0;
}

void UseAnonymousTempFiles(bool use) { g_anonymous = use; }
void UseTrash(bool use) { g_trash = use; }

void StartCopyRun() { State().placedInRun.emplace(); }

void ResetDosState() {
  DosState& state = State();
  for (OpenFile& file : state.files)
    if (file.fd >= 0) CloseFile(file);
  state = DosState{};
  g_anonymous = true;
  g_trash = false;
  LetTheKernelWalk(true);
}

}  // namespace dos
