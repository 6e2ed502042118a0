#include "toolkit/strings.h"

namespace toolkit {

std::string WithBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

std::string_view DirectoryOf(std::string_view path) {
  size_t split = path.find_last_of("\\:");
  return split == std::string_view::npos ? std::string_view() : path.substr(0, split + 1);
}

}  // namespace toolkit
