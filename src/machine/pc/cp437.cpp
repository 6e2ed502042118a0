/*
 * Converts between code page 437 bytes and UTF-8, leaving the character mapping to the platform's
 * table and lookup.
 */
#include "machine/pc/cp437.h"

namespace pc {

void AppendCp437AsUtf8(std::string& out, uint8_t b) {
  const char16_t c = platform::Cp437Unicode[b];
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    // Three bytes carry 4, 6 and 6 bits: U+2591 becomes E2 96 91.
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::string Utf8ToCp437(std::string_view text, char substitute) {
  std::string out;
  while (!text.empty()) {
    const platform::Utf8Character c = platform::FirstUtf8Character(text);
    const uint8_t b = c.Code != 0 ? platform::Cp437Of(c.Code) : 0;
    out += b != 0 ? char(b) : substitute;
    // A zero length drops the remaining text, so the loop ends.
    text.remove_prefix(c.Length != 0 ? c.Length : text.size());
  }
  return out;
}

}  // namespace pc
