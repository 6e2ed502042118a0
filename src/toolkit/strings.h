// Text and DOS path helpers.
#pragma once
#include <string>
#include <string_view>

#include "platform/dos.h"

namespace toolkit {

// The case rule of DOS names.
using dos::UpperCase;
using dos::UpperChar;

// The path with a '\' at its end, as a directory that names are appended to.
std::string WithBackslash(std::string path);

// DOS's wildcard rule on two names parsed as DOS parses them: '?' matches
// any character (or none at the end of a field), '*' fills the rest of its
// field with '?'.
bool MatchesMask(std::string_view name, std::string_view mask);

// The directory part of a path, up to and with its last '\' or ':'; empty
// when it has neither.
std::string_view DirectoryOf(std::string_view path);

}  // namespace toolkit
