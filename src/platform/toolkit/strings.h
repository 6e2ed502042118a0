// Text helpers.
#pragma once
#include <string>
#include <string_view>

namespace toolkit {

// ASCII letters to upper case; every other byte as it is.
std::string UpperCase(std::string_view text);

}  // namespace toolkit
