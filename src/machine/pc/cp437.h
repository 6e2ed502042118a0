// Code page 437 as the text screen shows it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace pc {

// The Unicode character the text screen shows for each byte (00h shows as a
// blank): the character set's own table.
inline constexpr const std::array<char16_t, 256>& kCp437ToUnicode = platform::Cp437Unicode;

// Appends the UTF-8 form of the character byte b shows.
void AppendCp437AsUtf8(std::string& out, uint8_t b);

// UTF-8 text in code page 437: each character that has a byte as that byte,
// each other character (and each byte that is no UTF-8) as substitute.
std::string Utf8ToCp437(std::string_view text, char substitute);

}  // namespace pc
