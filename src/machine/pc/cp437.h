// Code page 437 as the text screen shows it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace pc {

// Appends the UTF-8 form of the character byte b shows.
void AppendCp437AsUtf8(std::string& out, uint8_t b);

// UTF-8 text in code page 437: each character that has a byte as that byte,
// each other character (and each byte that is no UTF-8) as substitute.
std::string Utf8ToCp437(std::string_view text, char substitute);

}  // namespace pc
