// Host access beneath a drive's folder. Every entry of a drive is opened
// relative to a descriptor of the drive's folder, one component after the
// other: links are followed while they stay inside the folder, as a file
// server follows links inside a share; a link that leaves it, or that cannot
// be resolved, is absent. What is opened is what was checked: no path is
// looked at first and used later.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace dos {

// A host descriptor, closed when it goes.
class HostFd {
 public:
  HostFd() = default;
  explicit HostFd(int fd) : fd_(fd) {}
  ~HostFd();
  HostFd(HostFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  HostFd& operator=(HostFd&& other) noexcept;
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Opens an existing entry given by its host names from the drive folder
// down ('/' between them, "" for the folder itself) with flags, beneath top,
// the descriptor of the drive folder opened when the drive was mapped; root
// is the folder's path then, which an absolute link must name to stay
// inside. Fails with errno EXDEV for a link that leaves the folder, ELOOP
// for a loop of links.
HostFd OpenBeneath(const std::filesystem::path& root, int top, std::string_view relative, int flags);
// Whether the kernel may do the walk (openat2) where it can; off, the walk
// is always this module's own, as on kernels without openat2.
void LetTheKernelWalk(bool let);

// The kernel's own link to an open descriptor: what a path service reaches
// through it is the file that was opened, whatever its name leads to now.
std::string DescriptorPath(int fd);

// A host name of an entry joined to its folder's relative path.
std::string JoinRelative(std::string_view folder, std::string_view name);

}  // namespace dos
