// Code page 437 as the text screen shows it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// The Unicode character the text screen shows for each byte (00h shows as a blank).
extern const std::array<char16_t, 256> kCp437ToUnicode;

// Appends the UTF-8 form of the character byte b shows.
void AppendCp437AsUtf8(std::string& out, uint8_t b);

// The byte that shows a Unicode character, a printable one (20h to 7Eh, 80h
// to FFh), 0 when none does.
uint8_t Cp437Of(char32_t c);

// The first character of UTF-8 text: its code point and its length in
// bytes. Length 0 when the text ends inside the character; code point 0 for
// bytes that are no character, length then the bytes to drop.
struct Utf8Character {
  char32_t code;
  size_t length;
};
Utf8Character FirstUtf8Character(std::string_view text);

// UTF-8 text in code page 437: each character that has a byte as that byte,
// each other character (and each byte that is no UTF-8) as substitute.
std::string Utf8ToCp437(std::string_view text, char substitute);

}  // namespace pc
