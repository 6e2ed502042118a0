// The long-name services: a DOS path back to the host names behind it, and
// entries renamed or made under long names.
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "machine/dos/dos_state.h"
#include "machine/pc/cp437.h"
#include "platform/dos.h"

namespace dos {
namespace {

constexpr size_t kMaxLongName = 255;

// A long name in code page 437 as the host stores it, in UTF-8.
uint16_t HostLongName(std::string_view longName, std::string& host) {
  if (longName.empty() || longName == "." || longName == "..") return InvalidName;
  if (longName.size() > kMaxLongName) return NameTooLong;
  host.clear();
  for (const char c : longName) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\') return InvalidName;
    pc::AppendCp437AsUtf8(host, byte);
  }
  return host.size() > NAME_MAX ? NameTooLong : 0;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

// 80 when another entry of the folder than own (a host name, "" for none)
// has the host name in any case, or has the DOS name that the long name is.
uint16_t CheckFree(const HostFolder& folder, std::string_view own, std::string_view host, std::string_view longName) {
  const FolderNames* names = CurrentNames(folder);
  if (!names) return AccessDenied;
  const std::string dosForm = IsShortName(longName) ? UpperCase(longName) : std::string();
  for (const NamePair& pair : names->Pairs())
    if (pair.host != own && (SameIgnoringCase(pair.host, host) || pair.dos == dosForm)) return FileExists;
  return 0;
}

uint16_t MadeError(int error) {
  if (error == EEXIST || error == ENOTEMPTY) return FileExists;
  if (error == ENAMETOOLONG) return NameTooLong;
  return ErrorFromErrno(error, AccessDenied);
}

// The new name must be free: the kernel refuses to replace it where the file
// system can say so, else it is looked at just before.
int RenameNoReplace(int folder, const std::string& from, const std::string& to) {
  if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  struct stat status;
  if (fstatat(folder, to.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return errno = EEXIST, -1;
  return renameat(folder, from.c_str(), folder, to.c_str());
}

// The DOS name of a host name in its folder as it stands now.
std::string DosNameOf(HostFolder& folder, std::string_view host) {
  if (fstat(folder.fd.Get(), &folder.status) != 0) return {};
  const FolderNames* names = CurrentNames(folder);
  if (!names) return {};
  for (const NamePair& pair : names->Pairs())
    if (pair.host == host) return pair.dos;
  return {};
}

}  // namespace

uint16_t GetLongName(std::string_view path, std::string& longName) {
  ExistingEntry existing;
  if (uint16_t error = Existing(path, existing)) return error;
  DosPath target;
  ParsePath(path, target);
  longName = {target.drive, ':', '\\'};
  const std::string relative = existing.entry.Relative();
  for (size_t start = 0; start < relative.size();) {
    const size_t end = std::min(relative.find('/', start), relative.size());
    if (start > 0) longName += '\\';
    longName += pc::Utf8ToCp437(std::string_view(relative).substr(start, end - start), '?');
    start = end + 1;
  }
  return 0;
}

uint16_t RenameLongName(std::string_view path, std::string_view newName, std::string& dosName) {
  std::string host;
  if (uint16_t error = HostLongName(newName, host)) return error;
  // "." and ".." name a folder by where the path has been: never renamed.
  const std::string_view last = path.substr(path.find_last_of("\\:") + 1);
  if (last == "." || last == "..") return AccessDenied;
  DosPath target;
  if (uint16_t error = ParsePath(path, target)) return error;
  HostEntry entry;
  if (uint16_t error = ResolveEntry(target, entry)) return error;
  HostFolder& folder = entry.folder;
  if (entry.name.empty() || !Writable(folder.fd.Get(), folder.status)) return AccessDenied;
  if (uint16_t error = CheckFree(folder, entry.name, host, newName)) return error;
  if (host != entry.name) {
    FolderChange change(folder.fd.Get());
    if (RenameNoReplace(folder.fd.Get(), entry.name, host) != 0) return MadeError(errno);
    change.Removed(entry.name);
    change.Added(host);
  }
  dosName = DosNameOf(folder, host);
  return 0;
}

uint16_t MakeLongDirectory(std::string_view folderPath, std::string_view name, std::string& dosName) {
  std::string host;
  if (uint16_t error = HostLongName(name, host)) return error;
  DosPath target;
  if (uint16_t error = ParsePath(folderPath, target)) return error;
  HostFolder folder;
  if (uint16_t error = ResolveFolder(target, target.names.size(), folder)) return error;
  if (!Writable(folder.fd.Get(), folder.status)) return AccessDenied;
  if (uint16_t error = CheckFree(folder, "", host, name)) return error;
  FolderChange change(folder.fd.Get());
  if (mkdirat(folder.fd.Get(), host.c_str(), 0777) != 0) return MadeError(errno);
  change.Added(host);
  dosName = DosNameOf(folder, host);
  return 0;
}

}  // namespace dos
