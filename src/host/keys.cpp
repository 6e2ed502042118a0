#include "host/keys.h"

#include <algorithm>
#include <array>
#include <vector>

#include "machine/pc/cp437.h"

namespace host {
namespace {

// One row of the main keyboard: the scan code of its first key, and the
// characters of its keys without and with Shift.
struct KeyRow {
  uint8_t firstScan;
  std::string_view plain;
  std::string_view shifted;
};

constexpr std::array<KeyRow, 5> kMainKeyboard = {{
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
}};

// Per character 00h..7Fh: the scan code of the key that types it (0: no key
// does), and what that key types with Shift.
struct CharacterKey {
  uint8_t scan;
  uint8_t shifted;
};
constexpr std::array<CharacterKey, 128> kCharacterKeys = [] {
  std::array<CharacterKey, 128> keys{};
  for (size_t c = 0; c < keys.size(); ++c) keys[c].shifted = uint8_t(c);
  for (const KeyRow& row : kMainKeyboard) {
    for (size_t i = 0; i < row.plain.size(); ++i) {
      const auto scan = uint8_t(row.firstScan + i);
      keys[uint8_t(row.plain[i])] = {scan, uint8_t(row.shifted[i])};
      keys[uint8_t(row.shifted[i])] = {scan, uint8_t(row.shifted[i])};
    }
  }
  return keys;
}();

// The keys that are not characters, in the order of PcKey from Esc on: the
// key name, and the key's words alone and with Shift, Ctrl and Alt (0: that
// modifier leaves the word as it is alone).
struct SpecialKey {
  PcKey key;
  std::string_view name;
  uint16_t plain, shift, ctrl, alt;
};
constexpr std::array<SpecialKey, 26> kSpecialKeys = {{
    {PcKey::Esc, "Esc", 0x011B, 0, 0, 0x0100},           {PcKey::Enter, "Enter", 0x1C0D, 0, 0x1C0A, 0x1C00},
    {PcKey::Tab, "Tab", 0x0F09, 0x0F00, 0x9400, 0xA500}, {PcKey::Backspace, "Backspace", 0x0E08, 0, 0x0E7F, 0x0E00},
    {PcKey::Up, "Up", 0x4800, 0, 0x8D00, 0x9800},        {PcKey::Down, "Down", 0x5000, 0, 0x9100, 0xA000},
    {PcKey::Left, "Left", 0x4B00, 0, 0x7300, 0x9B00},    {PcKey::Right, "Right", 0x4D00, 0, 0x7400, 0x9D00},
    {PcKey::Home, "Home", 0x4700, 0, 0x7700, 0x9700},    {PcKey::End, "End", 0x4F00, 0, 0x7500, 0x9F00},
    {PcKey::PgUp, "PgUp", 0x4900, 0, 0x8400, 0x9900},    {PcKey::PgDn, "PgDn", 0x5100, 0, 0x7600, 0xA100},
    {PcKey::Ins, "Ins", 0x5200, 0, 0x9200, 0xA200},      {PcKey::Del, "Del", 0x5300, 0, 0x9300, 0xA300},
    {PcKey::F1, "F1", 0x3B00, 0x5400, 0x5E00, 0x6800},   {PcKey::F2, "F2", 0x3C00, 0x5500, 0x5F00, 0x6900},
    {PcKey::F3, "F3", 0x3D00, 0x5600, 0x6000, 0x6A00},   {PcKey::F4, "F4", 0x3E00, 0x5700, 0x6100, 0x6B00},
    {PcKey::F5, "F5", 0x3F00, 0x5800, 0x6200, 0x6C00},   {PcKey::F6, "F6", 0x4000, 0x5900, 0x6300, 0x6D00},
    {PcKey::F7, "F7", 0x4100, 0x5A00, 0x6400, 0x6E00},   {PcKey::F8, "F8", 0x4200, 0x5B00, 0x6500, 0x6F00},
    {PcKey::F9, "F9", 0x4300, 0x5C00, 0x6600, 0x7000},   {PcKey::F10, "F10", 0x4400, 0x5D00, 0x6700, 0x7100},
    {PcKey::F11, "F11", 0x8500, 0x8700, 0x8900, 0x8B00}, {PcKey::F12, "F12", 0x8600, 0x8800, 0x8A00, 0x8C00},
}};
static_assert(std::ranges::all_of(kSpecialKeys, [](const SpecialKey& k) {
  return &k - kSpecialKeys.data() == int(k.key) - int(PcKey::Esc);
}));

bool IsLetter(uint8_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

uint16_t CharacterWord(uint8_t modifiers, uint8_t c) {
  if (c >= 0x80) return c;  // a code page 437 character typed as text
  const uint8_t scan = kCharacterKeys[c].scan;
  if (scan == 0) return 0;
  const auto word = [scan](uint8_t low) { return uint16_t(scan << 8 | low); };
  if (modifiers & Alt) {
    if (scan == 0x39) return 0x3920;
    if (scan >= 0x02 && scan <= 0x0D) return word(0) + 0x7600;  // Alt-1 7800h .. Alt-= 8300h
    return word(0);
  }
  if (modifiers & Ctrl) {
    if (IsLetter(c)) return word(c & 0x1F);
    switch (scan) {
      case 0x03: return 0x0300;  // Ctrl-2 (Ctrl-@)
      case 0x07: return 0x071E;  // Ctrl-6 (Ctrl-^)
      case 0x0C: return 0x0C1F;  // Ctrl-- (Ctrl-_)
      case 0x1A: return 0x1A1B;  // Ctrl-[
      case 0x1B: return 0x1B1D;  // Ctrl-]
      case 0x2B: return 0x2B1C;  // Ctrl-backslash
      case 0x39: return 0x3920;
      default: return 0;
    }
  }
  return word(c);
}

// Appended piecewise: GCC 12 warns falsely (-Wrestrict) on operator+ here.
std::string Named(std::string_view prefix, std::string_view rest) {
  std::string name(prefix);
  name.append(rest);
  return name;
}

std::vector<KeyName> BuildNamedKeys() {
  std::vector<KeyName> keys;
  keys.reserve(std::size(kSpecialKeys) + 1);
  for (const SpecialKey& k : kSpecialKeys) keys.push_back({std::string(k.name), k.plain});
  keys.push_back({"Space", BiosKeyWord(PcKey::Character, 0, ' ')});
  for (const auto& [prefix, modifier] : {std::pair{"Ctrl-", Ctrl}, std::pair{"Alt-", Alt}}) {
    for (char c = 'A'; c <= 'Z'; ++c)
      keys.push_back({Named(prefix, std::string_view(&c, 1)), BiosKeyWord(PcKey::Character, modifier, uint8_t(c))});
  }
  keys.push_back({"Ctrl-PgUp", BiosKeyWord(PcKey::PgUp, Ctrl)});
  keys.push_back({"Ctrl-PgDn", BiosKeyWord(PcKey::PgDn, Ctrl)});
  keys.push_back({"Ctrl-Break", 0x0000});  // the BIOS leaves no character and no scan code
  return keys;
}

bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

uint16_t BiosKeyWord(PcKey key, uint8_t modifiers, uint8_t character) {
  if (key == PcKey::Character) return CharacterWord(modifiers, character);
  const SpecialKey& k = kSpecialKeys[size_t(key) - size_t(PcKey::Esc)];
  const uint16_t modified = (modifiers & Alt) ? k.alt : (modifiers & Ctrl) ? k.ctrl : (modifiers & Shift) ? k.shift : 0;
  return modified != 0 ? modified : k.plain;
}

uint8_t ShiftedCharacter(uint8_t c) { return c < 0x80 ? kCharacterKeys[c].shifted : c; }

std::span<const KeyName> NamedKeys() {
  static const std::vector<KeyName> keys = BuildNamedKeys();
  return keys;
}

std::optional<uint16_t> CharacterKeyWord(char c) {
  if (c < 0x20 || c > 0x7E) return std::nullopt;
  return BiosKeyWord(PcKey::Character, 0, uint8_t(c));
}

std::optional<uint16_t> KeyWordOf(std::string_view name) {
  if (name.size() == 1) return CharacterKeyWord(name[0]);
  // One character beyond ASCII that code page 437 has, in UTF-8 (é, Ä, £),
  // is typed as text is.
  if (!name.empty() && uint8_t(name[0]) >= 0x80) {
    const Utf8Character c = FirstUtf8Character(name);
    const uint8_t b = c.Length == name.size() ? Cp437Of(c.Code) : 0;
    if (b < 0x80) return std::nullopt;
    return BiosKeyWord(PcKey::Character, 0, b);
  }
  for (const KeyName& key : NamedKeys()) {
    if (SameName(key.name, name)) return key.keyWord;
  }
  return std::nullopt;
}

}  // namespace host
