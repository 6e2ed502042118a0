#include "machine/dos/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <deque>
#include <vector>

namespace dos {
namespace {

constexpr int kMaxLinks = 40;  // as many as the kernel follows in one path

// openat2 with RESOLVE_BENEATH does the whole walk in the kernel; it is not
// there on older kernels, and it refuses absolute links even when they point
// inside the folder, which the walk below then follows.
bool g_kernelWalks = true;  // until the kernel turns out to lack openat2

bool KernelResolvesBeneath(int folder, std::string_view relative, int flags, HostFd& opened) {
  if (!g_kernelWalks) return false;
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const std::string path(relative.empty() ? "." : relative);
  const long fd = syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
  if (fd >= 0) {
    opened = HostFd(static_cast<int>(fd));
    return true;
  }
  if (errno == ENOSYS || errno == EPERM || errno == E2BIG) g_kernelWalks = false;
  return errno != ENOSYS && errno != EPERM && errno != E2BIG && errno != EXDEV && errno != EAGAIN;
}

void PushFront(std::deque<std::string>& rest, std::string_view path) {
  std::vector<std::string> names;
  for (size_t start = 0; start <= path.size();) {
    size_t end = std::min(path.find('/', start), path.size());
    names.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  rest.insert(rest.begin(), names.begin(), names.end());
}

std::string LinkTarget(int link) {
  std::array<char, 4096> buffer;
  const ssize_t length = readlinkat(link, "", buffer.data(), buffer.size());
  return length < 0 ? std::string() : std::string(buffer.data(), static_cast<size_t>(length));
}

// An absolute link target below the drive folder, as names from the folder
// down; false for one that lies outside it. The comparison is of names
// only: what follows the folder's own names is walked like any other path.
bool InsideFolder(const std::filesystem::path& root, std::string_view target, std::string& relative) {
  const std::filesystem::path path(target);
  auto at = path.begin();
  for (const auto& name : root) {
    while (at != path.end() && at->empty()) ++at;
    if (name.empty()) continue;
    if (at == path.end() || *at != name) return false;
    ++at;
  }
  relative.clear();
  for (; at != path.end(); ++at) relative = JoinRelative(relative, at->string());
  return true;
}

// The walk: each name opened beneath the folder reached so far without
// following it; a link's target put in its place, ".." taking back one folder
// but never the drive folder.
HostFd Walk(const std::filesystem::path& root, int top, std::string_view relative, int flags) {
  std::vector<HostFd> folders;
  folders.emplace_back(fcntl(top, F_DUPFD_CLOEXEC, 0));
  std::deque<std::string> rest;
  PushFront(rest, relative);
  int links = 0;
  while (!rest.empty()) {
    const std::string name = std::move(rest.front());
    rest.pop_front();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (folders.size() == 1) return errno = EXDEV, HostFd();
      folders.pop_back();
      continue;
    }
    const int at = folders.back().Get();
    HostFd entry(openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status;
    if (!entry || fstat(entry.Get(), &status) != 0) return {};
    if (S_ISLNK(status.st_mode)) {
      if (++links > kMaxLinks) return errno = ELOOP, HostFd();
      const std::string target = LinkTarget(entry.Get());
      if (target.empty()) return errno = ENOENT, HostFd();
      std::string inside = target;
      if (target[0] == '/') {
        if (!InsideFolder(root, target, inside)) return errno = EXDEV, HostFd();
        folders.resize(1);
      }
      PushFront(rest, inside);
      continue;
    }
    if (!rest.empty()) {
      if (!S_ISDIR(status.st_mode)) return errno = ENOTDIR, HostFd();
      folders.push_back(std::move(entry));
      continue;
    }
    // The last name, opened as asked; if it became a link since, walk it.
    HostFd opened(openat(at, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
    const int error = errno;
    if (opened && fstat(opened.Get(), &status) == 0 && !S_ISLNK(status.st_mode)) return opened;
    if (fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode))
      return errno = opened ? ENOENT : error, HostFd();
    rest.push_front(name);
  }
  return HostFd(openat(folders.back().Get(), ".", flags | O_CLOEXEC));
}

}  // namespace

HostFd::~HostFd() {
  if (fd_ >= 0) close(fd_);
}

HostFd& HostFd::operator=(HostFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void LetTheKernelWalk(bool let) { g_kernelWalks = let; }

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::string JoinRelative(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !name.empty()) path += '/';
  path += name;
  return path;
}

HostFd OpenBeneath(const std::filesystem::path& root, int top, std::string_view relative, int flags) {
  if (top < 0) return errno = ENOENT, HostFd();
  HostFd opened;
  if (KernelResolvesBeneath(top, relative, flags, opened)) return opened;
  return Walk(root, top, relative, flags);
}

}  // namespace dos
