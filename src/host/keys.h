// The PC keyboard as every host screen delivers it: a key with its
// modifiers becomes the BIOS key word INT 16h gives for it (the character in
// the low byte, the scan code in the high byte; extended keys have character
// 0). Key scripts name keys as the names below write them.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "machine/pc/cp437.h"

namespace host {

// The keys of the PC keyboard that are not characters.
// clang-format off
enum class PcKey : uint8_t {
  Character, Esc, Enter, Tab, Backspace, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12
};
// clang-format on
enum Modifier : uint8_t { Shift = 1, Alt = 2, Ctrl = 4 };

// The one translation of a key to its key word. character is the ASCII
// character typed for PcKey::Character (Shift already applied; with Ctrl or
// Alt, either case of a letter), or a code page 437 character of 80h and up
// typed as text. 0 when the combination gives no key word.
uint16_t BiosKeyWord(PcKey key, uint8_t modifiers, uint8_t character = 0);

// The character the key that types c types with Shift (US layout; c itself
// when Shift changes nothing).
uint8_t ShiftedCharacter(uint8_t c);

// Typed text through code page 437.
using platform::Cp437Of;
using platform::FirstUtf8Character;
using platform::Utf8Character;

struct KeyName {
  std::string name;
  uint16_t keyWord;
};

// Every named key: Enter Esc Space Tab Backspace, the cursor block, F1 to F12,
// Ctrl-A to Ctrl-Z, Alt-A to Alt-Z, Ctrl-PgUp, Ctrl-PgDn and Ctrl-Break.
std::span<const KeyName> NamedKeys();

// The key word of a typed character (20h to 7Eh, US layout, Shift where the
// character needs it); nothing for any other byte.
std::optional<uint16_t> CharacterKeyWord(char c);

// The key word of a key name (matched without regard to case) or of a single
// printable character (exactly as written: "a" and "A" differ).
std::optional<uint16_t> KeyWordOf(std::string_view name);

}  // namespace host
