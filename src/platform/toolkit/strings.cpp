/*
 * Capitalises a copy by range test, so the locale plays no part.
 */
#include "platform/toolkit/strings.h"

namespace toolkit {

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return upper;
}

}  // namespace toolkit
