// Key names as key scripts and the host screens write them, and the BIOS key
// word a PC keyboard gives for each: the character in the low byte, the scan
// code in the high byte; extended keys have character 0.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace host {

struct KeyName {
  std::string name;
  uint16_t keyWord;
};

// Every named key: Enter Esc Space Tab Backspace, the cursor block, F1 to F12,
// Ctrl-A to Ctrl-Z, Alt-A to Alt-Z, Ctrl-PgUp and Ctrl-PgDn.
std::span<const KeyName> NamedKeys();

// The key word of a typed character (20h to 7Eh, US layout, Shift where the
// character needs it); nothing for any other byte.
std::optional<uint16_t> CharacterKeyWord(char c);

// The key word of a key name (matched without regard to case) or of a single
// printable character (exactly as written: "a" and "A" differ).
std::optional<uint16_t> KeyWordOf(std::string_view name);

}  // namespace host
