// File handles and the services on single files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "machine/dos/drives.h"
#include "platform/dos.h"
#include "machine/dos/dos_state.h"
#include "machine/dos/names.h"

namespace dos {
namespace {

constexpr Handle FirstHandle = 5;  // 0 to 4 belong to DOS's standard devices
constexpr size_t MaxOpenFiles = 64;

uint16_t Allocate(int descriptor, Handle& handle) {
  std::vector<int>& files = State().files;
  size_t slot = 0;
  while (slot < files.size() && files[slot] >= 0) ++slot;
  if (slot == MaxOpenFiles) {
    close(descriptor);
    return 4;
  }
  if (slot == files.size()) files.push_back(-1);
  files[slot] = descriptor;
  handle = static_cast<Handle>(FirstHandle + slot);
  return 0;
}

int DescriptorOf(Handle handle) {
  const std::vector<int>& files = State().files;
  if (handle < FirstHandle || handle - FirstHandle >= static_cast<int>(files.size())) return -1;
  return files[handle - FirstHandle];
}

// Resolves a DOS path to an existing host entry and its status.
uint16_t Existing(std::string_view path, std::filesystem::path& host, struct stat& status) {
  DosPath target;
  if (uint16_t error = ParsePath(path, target)) return error;
  if (uint16_t error = ResolveEntry(target, host)) return error;
  return stat(host.c_str(), &status) == 0 ? 0 : ErrorFromErrno(errno, 2);
}

bool FolderWritable(const std::filesystem::path& folder) {
  struct stat status;
  return stat(folder.c_str(), &status) == 0 && Writable(folder, status);
}

// Commits a folder's entries to the disk, so that a renamed file is there
// before anything that relies on it (a move deleting its source) happens.
uint16_t FlushFolder(const std::filesystem::path& folder) {
  int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return ErrorFromErrno(errno, 29);
  int result = fsync(descriptor);
  close(descriptor);
  return result == 0 ? 0 : ErrorFromErrno(errno, 29);
}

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
uint16_t TargetHost(std::string_view to, std::string_view original, std::filesystem::path& host) {
  DosPath target;
  if (uint16_t error = ParsePath(to, target)) return error;
  if (uint16_t error = ResolveNew(target, host)) return error;
  DosPath source;
  std::filesystem::path sourceHost;
  if (original.empty() || ParsePath(original, source) != 0 || source.names.empty() ||
      source.names.back() != target.names.back() || ResolveEntry(source, sourceHost) != 0)
    return 0;
  std::string hostName = sourceHost.filename().string();
  struct stat status;
  bool plain = UpperCase(hostName) == target.names.back();
  if (!plain || lstat(host.c_str(), &status) != 0) host = host.parent_path() / hostName;
  return 0;
}

// A target may be replaced unless it is a folder, read-only, or the
// original's own host file (two drives over one folder, a link).
uint16_t CheckTarget(const std::filesystem::path& host, std::string_view original) {
  struct stat target, source;
  if (stat(host.c_str(), &target) != 0) return 0;
  if (S_ISDIR(target.st_mode) || (AttributesOf(host, target) & ReadOnly)) return 5;
  std::filesystem::path sourceHost;
  if (!original.empty() && Existing(original, sourceHost, source) == 0 && source.st_dev == target.st_dev &&
      source.st_ino == target.st_ino)
    return 5;
  return 0;
}

}  // namespace

uint16_t OpenRead(std::string_view path, Handle& handle) {
  std::filesystem::path host;
  struct stat status;
  if (uint16_t error = Existing(path, host, status)) return error;
  if (S_ISDIR(status.st_mode)) return 5;
  int descriptor = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return ErrorFromErrno(errno, 5);
  return Allocate(descriptor, handle);
}

uint16_t CreateTempFile(std::string_view directory, Handle& handle, std::string& path) {
  DosPath folder;
  if (uint16_t error = ParsePath(directory, folder)) return error;
  std::filesystem::path host;
  if (uint16_t error = ResolveFolder(folder, folder.names.size(), host)) return error;
  if (!FolderWritable(host)) return 5;
  folder.names.emplace_back();
  unsigned start = static_cast<unsigned>(getpid()) * 2654435761u + State().searches;
  FolderChange change(host);
  for (unsigned attempt = 0; attempt < 0x100; ++attempt) {
    folder.names.back() = TempName(start + attempt);
    if (FormatPath(folder).size() > MaxPath) return 3;
    int descriptor = open((host / folder.names.back()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno == EEXIST) continue;
    if (descriptor < 0) return ErrorFromErrno(errno, 5);
    change.Added(folder.names.back());
    path = FormatPath(folder);
    return Allocate(descriptor, handle);
  }
  return 5;
}

uint16_t Read(Handle handle, uint8_t* buffer, uint16_t count, uint16_t& got) {
  got = 0;
  int descriptor = DescriptorOf(handle);
  if (descriptor < 0) return 6;
  while (got < count) {
    ssize_t n = read(descriptor, buffer + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrorFromErrno(errno, 30);
    if (n == 0) break;
    got = static_cast<uint16_t>(got + n);
  }
  return 0;
}

// As DOS does, a full disk is no error: fewer bytes are written than asked.
uint16_t Write(Handle handle, const uint8_t* buffer, uint16_t count, uint16_t& written) {
  written = 0;
  int descriptor = DescriptorOf(handle);
  if (descriptor < 0) return 6;
  while (written < count) {
    ssize_t n = write(descriptor, buffer + written, count - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) break;
    if (n < 0) return ErrorFromErrno(errno, 29);
    written = static_cast<uint16_t>(written + n);
  }
  return 0;
}

uint16_t Flush(Handle handle) {
  int descriptor = DescriptorOf(handle);
  if (descriptor < 0) return 6;
  return fsync(descriptor) == 0 ? 0 : ErrorFromErrno(errno, 29);
}

uint16_t GetFileTime(Handle handle, uint32_t& packed) {
  int descriptor = DescriptorOf(handle);
  struct stat status;
  if (descriptor < 0 || fstat(descriptor, &status) != 0) return 6;
  packed = PackDosTime(status.st_mtime);
  return 0;
}

uint16_t SetFileTime(Handle handle, uint32_t packed) {
  int descriptor = DescriptorOf(handle);
  if (descriptor < 0) return 6;
  struct timespec times[2] = {{0, UTIME_OMIT}, {UnpackDosTime(packed), 0}};
  return futimens(descriptor, times) == 0 ? 0 : ErrorFromErrno(errno, 5);
}

uint16_t Close(Handle handle) {
  int descriptor = DescriptorOf(handle);
  if (descriptor < 0) return 6;
  State().files[handle - FirstHandle] = -1;
  return close(descriptor) == 0 ? 0 : ErrorFromErrno(errno, 29);
}

uint16_t GetAttributes(std::string_view path, uint8_t& attr) {
  std::filesystem::path host;
  struct stat status;
  if (uint16_t error = Existing(path, host, status)) return error;
  attr = AttributesOf(host, status);
  return 0;
}

uint16_t SetAttributes(std::string_view path, uint8_t attr) {
  std::filesystem::path host;
  struct stat status;
  if (uint16_t error = Existing(path, host, status)) return error;
  mode_t mode = status.st_mode & 07777;
  if (attr & ReadOnly) mode &= ~static_cast<mode_t>(0222);
  else if ((mode & 0222) == 0) mode |= S_IWUSR;
  return chmod(host.c_str(), mode) == 0 ? 0 : ErrorFromErrno(errno, 5);
}

uint16_t DeleteFile(std::string_view path) {
  std::filesystem::path host;
  struct stat status;
  if (uint16_t error = Existing(path, host, status)) return error;
  if (S_ISDIR(status.st_mode) || (AttributesOf(host, status) & ReadOnly) || !FolderWritable(host.parent_path()))
    return 5;
  FolderChange change(host.parent_path());
  if (unlink(host.c_str()) != 0) return ErrorFromErrno(errno, 5);
  change.Removed(host.filename().string());
  return 0;
}

uint16_t CheckReplace(std::string_view to, std::string_view original) {
  std::filesystem::path destination;
  if (uint16_t error = TargetHost(to, original, destination)) return error;
  return CheckTarget(destination, original);
}

uint16_t ReplaceFile(std::string_view from, std::string_view to, std::string_view original) {
  std::filesystem::path source;
  struct stat status;
  if (uint16_t error = Existing(from, source, status)) return error;
  std::filesystem::path destination;
  if (uint16_t error = TargetHost(to, original, destination)) return error;
  if (uint16_t error = CheckTarget(destination, original)) return error;
  if (!FolderWritable(source.parent_path()) || !FolderWritable(destination.parent_path())) return 5;
  FolderChange leaving(source.parent_path()), entering(destination.parent_path());
  if (rename(source.c_str(), destination.c_str()) != 0) return ErrorFromErrno(errno, 5);
  leaving.Removed(source.filename().string());
  entering.Added(destination.filename().string());
  return FlushFolder(destination.parent_path());
}

uint16_t GetIdentity(std::string_view path, HostIdentity& identity) {
  std::filesystem::path host;
  struct stat status;
  if (uint16_t error = Existing(path, host, status)) return error;
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  return 0;
}

void ResetDosState() {
  DosState& state = State();
  for (int descriptor : state.files)
    if (descriptor >= 0) close(descriptor);
  state = DosState{};
}

}  // namespace dos
