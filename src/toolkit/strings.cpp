/*
 * Small helpers that join, match and split DOS paths without touching the disk.
 */
#include "toolkit/strings.h"

namespace toolkit {

std::string WithBackslash(std::string path) {
  // An empty path becomes a lone backslash, the root directory.
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  const dos::FcbName n = dos::ParseFileName(name);
  const dos::FcbName m = dos::ParseFileName(mask);
  for (size_t i = 0; i < n.size(); ++i)
    if (m[i] != '?' && m[i] != n[i]) return false;
  return true;
}

std::string_view DirectoryOf(std::string_view path) {
  // The separator is kept: A:X.TXT gives A: as its directory.
  size_t split = path.find_last_of("\\:");
  return split == std::string_view::npos ? std::string_view() : path.substr(0, split + 1);
}

}  // namespace toolkit
