// Code page 437 as the text screen shows it.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace pc {

// The Unicode character the text screen shows for each byte (00h shows as a blank).
extern const std::array<char16_t, 256> Cp437ToUnicode;

// Appends the UTF-8 form of the character byte b shows.
void AppendCp437AsUtf8(std::string& out, uint8_t b);

}  // namespace pc
