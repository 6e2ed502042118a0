#include "host/keys.h"

#include <algorithm>
#include <array>
#include <vector>

namespace host {
namespace {

// One row of the main keyboard: the scan code of its first key, and the
// characters of its keys without and with Shift.
struct KeyRow {
  uint8_t firstScan;
  std::string_view plain;
  std::string_view shifted;
};

constexpr std::array<KeyRow, 5> MainKeyboard = {{
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
}};

// Scan code per character 00h..7Fh (0: no key types it).
constexpr std::array<uint8_t, 128> ScanOfCharacter = [] {
  std::array<uint8_t, 128> scans{};
  for (const KeyRow& row : MainKeyboard) {
    for (size_t i = 0; i < row.plain.size(); ++i) {
      scans[size_t(row.plain[i])] = uint8_t(row.firstScan + i);
      scans[size_t(row.shifted[i])] = uint8_t(row.firstScan + i);
    }
  }
  return scans;
}();

uint8_t LetterScan(char upper) { return ScanOfCharacter[size_t(upper)]; }

// Appended piecewise: GCC 12 warns falsely (-Wrestrict) on operator+ here.
std::string Named(std::string_view prefix, std::string_view rest) {
  std::string name(prefix);
  name.append(rest);
  return name;
}

std::vector<KeyName> BuildNamedKeys() {
  std::vector<KeyName> keys = {
      {"Enter", 0x1C0D}, {"Esc", 0x011B},  {"Space", 0x3920}, {"Tab", 0x0F09},  {"Backspace", 0x0E08},
      {"Up", 0x4800},    {"Down", 0x5000}, {"Left", 0x4B00},  {"Right", 0x4D00}, {"PgUp", 0x4900},
      {"PgDn", 0x5100},  {"Home", 0x4700}, {"End", 0x4F00},   {"Ins", 0x5200},   {"Del", 0x5300},
  };
  // F1..F10 have scan codes 3Bh..44h; F11 and F12 came later, at 85h and 86h.
  for (int f = 1; f <= 12; ++f) {
    const int scan = f <= 10 ? 0x3A + f : 0x85 + (f - 11);
    keys.push_back({Named("F", std::to_string(f)), uint16_t(scan << 8)});
  }
  for (char c = 'A'; c <= 'Z'; ++c) {
    keys.push_back({Named("Ctrl-", std::string_view(&c, 1)), uint16_t(LetterScan(c) << 8 | (c - 'A' + 1))});
  }
  for (char c = 'A'; c <= 'Z'; ++c) {
    keys.push_back({Named("Alt-", std::string_view(&c, 1)), uint16_t(LetterScan(c) << 8)});
  }
  keys.push_back({"Ctrl-PgUp", 0x8400});
  keys.push_back({"Ctrl-PgDn", 0x7600});
  return keys;
}

bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::span<const KeyName> NamedKeys() {
  static const std::vector<KeyName> keys = BuildNamedKeys();
  return keys;
}

std::optional<uint16_t> CharacterKeyWord(char c) {
  if (c < 0x20 || c > 0x7E) return std::nullopt;
  return uint16_t(ScanOfCharacter[size_t(c)] << 8 | uint8_t(c));
}

std::optional<uint16_t> KeyWordOf(std::string_view name) {
  if (name.size() == 1) return CharacterKeyWord(name[0]);
  for (const KeyName& key : NamedKeys()) {
    if (SameName(key.name, name)) return key.keyWord;
  }
  return std::nullopt;
}

}  // namespace host
