#include "host/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "host/keys.h"
#include "machine/pc/cp437.h"

namespace host {

namespace {

constexpr char kEsc = 0x1B;

// The keys that are not characters: the key name whose word (from the key
// names) the key gives alone, and its words with Shift, Ctrl and Alt (0: that
// modifier leaves the word as it is).
struct SpecialKey {
  PcKey key;
  std::string_view name;
  uint16_t shift;
  uint16_t ctrl;
  uint16_t alt;
};
constexpr std::array<SpecialKey, 26> kSpecial = {{
    {PcKey::Esc, "Esc", 0, 0, 0x0100},
    {PcKey::Enter, "Enter", 0, 0x1C0A, 0x1C00},
    {PcKey::Tab, "Tab", 0x0F00, 0x9400, 0xA500},
    {PcKey::Backspace, "Backspace", 0, 0x0E7F, 0x0E00},
    {PcKey::Up, "Up", 0, 0x8D00, 0x9800},
    {PcKey::Down, "Down", 0, 0x9100, 0xA000},
    {PcKey::Left, "Left", 0, 0x7300, 0x9B00},
    {PcKey::Right, "Right", 0, 0x7400, 0x9D00},
    {PcKey::Home, "Home", 0, 0x7700, 0x9700},
    {PcKey::End, "End", 0, 0x7500, 0x9F00},
    {PcKey::PgUp, "PgUp", 0, 0x8400, 0x9900},
    {PcKey::PgDn, "PgDn", 0, 0x7600, 0xA100},
    {PcKey::Ins, "Ins", 0, 0x9200, 0xA200},
    {PcKey::Del, "Del", 0, 0x9300, 0xA300},
    {PcKey::F1, "F1", 0x5400, 0x5E00, 0x6800},
    {PcKey::F2, "F2", 0x5500, 0x5F00, 0x6900},
    {PcKey::F3, "F3", 0x5600, 0x6000, 0x6A00},
    {PcKey::F4, "F4", 0x5700, 0x6100, 0x6B00},
    {PcKey::F5, "F5", 0x5800, 0x6200, 0x6C00},
    {PcKey::F6, "F6", 0x5900, 0x6300, 0x6D00},
    {PcKey::F7, "F7", 0x5A00, 0x6400, 0x6E00},
    {PcKey::F8, "F8", 0x5B00, 0x6500, 0x6F00},
    {PcKey::F9, "F9", 0x5C00, 0x6600, 0x7000},
    {PcKey::F10, "F10", 0x5D00, 0x6700, 0x7100},
    {PcKey::F11, "F11", 0x8700, 0x8900, 0x8B00},
    {PcKey::F12, "F12", 0x8800, 0x8A00, 0x8C00},
}};

bool IsLetter(uint8_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// The scan code of the key that types c, 0 for none.
uint8_t ScanOf(uint8_t c) {
  const std::optional<uint16_t> word = CharacterKeyWord(char(c));
  return word ? uint8_t(*word >> 8) : 0;
}

// The character the same key types with Shift (c without Shift).
uint8_t ShiftedOf(uint8_t c) {
  if (c >= 'a' && c <= 'z') return uint8_t(c - 0x20);
  const uint8_t scan = ScanOf(c);
  for (uint8_t other = 0x21; other < 0x7F; ++other)
    if (other != c && ScanOf(other) == scan) return other;
  return c;
}

uint16_t CharacterWord(uint8_t modifiers, uint8_t c) {
  if (c >= 0x80) return c;  // a code page 437 character typed as text
  const uint8_t scan = ScanOf(c);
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

// A key as the decoder finds it, before the BIOS word is looked up.
struct Found {
  PcKey key;
  uint8_t modifiers;
  uint8_t character;
};

// A control byte as a terminal sends it for a key.
Found ControlByte(uint8_t b) {
  switch (b) {
    case 0x0D: return {PcKey::Enter, 0, 0};
    case 0x09: return {PcKey::Tab, 0, 0};
    case 0x7F: return {PcKey::Backspace, 0, 0};
    case 0x1B: return {PcKey::Esc, 0, 0};
    case 0x00: return {PcKey::Character, Ctrl, '2'};
    case 0x1C: return {PcKey::Character, Ctrl, '\\'};
    case 0x1D: return {PcKey::Character, Ctrl, ']'};
    case 0x1E: return {PcKey::Character, Ctrl, '6'};
    case 0x1F: return {PcKey::Character, Ctrl, '-'};
    default: return {PcKey::Character, Ctrl, uint8_t('a' + b - 1)};
  }
}

// The code page 437 byte that shows a Unicode character, 0 when none does.
uint8_t Cp437Of(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return uint8_t(c);
  for (int b = 0x80; b < 0x100; ++b)
    if (pc::Cp437ToUnicode[b] == c) return uint8_t(b);
  return 0;
}

// The modifier field of xterm and kitty sequences: 1 + bits (Shift 1, Alt 2,
// Ctrl 4, kitty's Meta 32).
uint8_t ModifiersOf(int field) {
  const int bits = std::max(field, 1) - 1;
  return uint8_t((bits & 7) | ((bits & 32) ? Alt : 0));
}

// A key given by its Unicode code point, as kitty and xterm's
// modifyOtherKeys report it (letters unshifted, Shift in the modifiers).
std::optional<Found> CodePointKey(int code, uint8_t modifiers) {
  switch (code) {
    case 27: return Found{PcKey::Esc, modifiers, 0};
    case 13: return Found{PcKey::Enter, modifiers, 0};
    case 9: return Found{PcKey::Tab, modifiers, 0};
    case 8:
    case 127: return Found{PcKey::Backspace, modifiers, 0};
    default: break;
  }
  if (code >= 0x20 && code < 0x7F) {
    auto c = uint8_t(code);
    if (modifiers & Shift) c = ShiftedOf(c);
    return Found{PcKey::Character, uint8_t(modifiers & ~Shift), c};
  }
  if (code > 0x7F && code < 0x110000) {
    if (const uint8_t b = Cp437Of(char32_t(code))) return Found{PcKey::Character, 0, b};
  }
  return std::nullopt;
}

// The parameters of a control sequence: fields split by ';', each with its
// ':' sub-fields; missing numbers are 0.
using Params = std::vector<std::vector<int>>;

Params ParseParams(std::string_view s) {
  Params out(1, std::vector<int>(1, 0));
  for (const char c : s) {
    if (c == ';') {
      out.emplace_back(1, 0);
    } else if (c == ':') {
      out.back().push_back(0);
    } else if (c >= '0' && c <= '9') {
      int& v = out.back().back();
      v = std::min(v * 10 + (c - '0'), 1 << 24);
    }
  }
  return out;
}

int Field(const Params& p, size_t i, size_t sub = 0, int fallback = 0) {
  if (i >= p.size() || sub >= p[i].size() || p[i][sub] == 0) return fallback;
  return p[i][sub];
}

std::optional<PcKey> TildeKey(int n) {
  switch (n) {
    case 1: case 7: return PcKey::Home;
    case 2: return PcKey::Ins;
    case 3: return PcKey::Del;
    case 4: case 8: return PcKey::End;
    case 5: return PcKey::PgUp;
    case 6: return PcKey::PgDn;
    case 11: return PcKey::F1;
    case 12: return PcKey::F2;
    case 13: return PcKey::F3;
    case 14: return PcKey::F4;
    case 15: return PcKey::F5;
    case 17: return PcKey::F6;
    case 18: return PcKey::F7;
    case 19: return PcKey::F8;
    case 20: return PcKey::F9;
    case 21: return PcKey::F10;
    case 23: return PcKey::F11;
    case 24: return PcKey::F12;
    default: return std::nullopt;
  }
}

// Final bytes of cursor and function keys in CSI and SS3 forms.
std::optional<PcKey> LetterKey(char c) {
  switch (c) {
    case 'A': return PcKey::Up;
    case 'B': return PcKey::Down;
    case 'C': return PcKey::Right;
    case 'D': return PcKey::Left;
    case 'H': return PcKey::Home;
    case 'F': return PcKey::End;
    case 'P': return PcKey::F1;
    case 'Q': return PcKey::F2;
    case 'R': return PcKey::F3;
    case 'S': return PcKey::F4;
    default: return std::nullopt;
  }
}

}  // namespace

uint16_t BiosKeyWord(PcKey key, uint8_t modifiers, uint8_t character) {
  if (key == PcKey::Character) return CharacterWord(modifiers, character);
  for (const SpecialKey& k : kSpecial) {
    if (k.key != key) continue;
    const uint16_t modified = (modifiers & Alt) ? k.alt : (modifiers & Ctrl) ? k.ctrl : (modifiers & Shift) ? k.shift : 0;
    return modified != 0 ? modified : KeyWordOf(k.name).value_or(0);
  }
  return 0;
}

void KeyDecoder::Feed(std::string_view bytes, uint64_t nowMs) {
  if (pending_.empty()) pendingSince_ = nowMs;
  pending_.append(bytes);
  const size_t before = pending_.size();
  Decode(false);
  if (pending_.size() != before) pendingSince_ = nowMs;
}

void KeyDecoder::Tick(uint64_t nowMs) {
  const std::optional<uint64_t> due = Deadline();
  if (!due || nowMs < *due) return;
  Decode(true);
  pendingSince_ = nowMs;
}

std::optional<uint64_t> KeyDecoder::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  return pendingSince_ + escapeMs_;
}

std::vector<uint16_t> KeyDecoder::TakeKeys() { return std::exchange(keys_, {}); }

void KeyDecoder::Emit(uint16_t word) {
  if (word != 0) keys_.push_back(word);
}

void KeyDecoder::Decode(bool final) {
  size_t at = 0;
  while (at < pending_.size()) {
    const size_t used = DecodeOne(std::string_view(pending_).substr(at), final);
    if (used == 0) break;
    at += used;
  }
  pending_.erase(0, at);
}

// Bytes used by the key or answer at the start of s; 0 when it is not
// complete yet (and may still become complete).
size_t KeyDecoder::DecodeOne(std::string_view s, bool final) {
  if (s[0] != kEsc) return DecodeText(s, false, final);
  if (s.size() == 1) {
    if (!final) return 0;
    Emit(0x011B);
    return 1;
  }
  switch (s[1]) {
    case '[': return DecodeCsi(s, final);
    case '_': return DecodeApc(s, final);
    case kEsc: Emit(0x011B); return 1;
    case 'O': {
      if (s.size() < 3 && !final) return 0;
      const std::optional<PcKey> key = s.size() < 3 ? std::nullopt : LetterKey(s[2]);
      if (key) {
        Emit(BiosKeyWord(*key, 0));
        return 3;
      }
      // rxvt-style Ctrl-arrows (tmux without xterm keys) and keypad Enter.
      static constexpr std::string_view kCtrlArrows = "abcd";
      if (s.size() >= 3 && s[2] == 'M') {
        Emit(0x1C0D);
        return 3;
      }
      if (s.size() >= 3 && kCtrlArrows.find(s[2]) != std::string_view::npos) {
        static constexpr std::array<PcKey, 4> kArrows = {PcKey::Up, PcKey::Down, PcKey::Right, PcKey::Left};
        Emit(BiosKeyWord(kArrows[kCtrlArrows.find(s[2])], Ctrl));
        return 3;
      }
      return DecodeText(s.substr(1), true, final) + 1;
    }
    default: {
      const size_t used = DecodeText(s.substr(1), true, final);
      return used == 0 ? 0 : used + 1;
    }
  }
}

size_t KeyDecoder::DecodeText(std::string_view s, bool alt, bool final) {
  const auto b = uint8_t(s[0]);
  const uint8_t altBit = alt ? Alt : 0;
  if (b < 0x20 || b == 0x7F) {
    const Found f = ControlByte(b);
    Emit(BiosKeyWord(f.key, uint8_t(f.modifiers | altBit), f.character));
    return 1;
  }
  if (b < 0x80) {
    Emit(BiosKeyWord(PcKey::Character, altBit, b));
    return 1;
  }
  // UTF-8: the character through code page 437; stray bytes are dropped.
  const size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  if (length == 1) return 1;
  if (s.size() < length) return final ? s.size() : 0;
  char32_t c = b & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto cont = uint8_t(s[i]);
    if ((cont & 0xC0) != 0x80) return i;
    c = c << 6 | (cont & 0x3F);
  }
  if (const uint8_t cp = Cp437Of(c)) Emit(cp);
  return length;
}

size_t KeyDecoder::DecodeCsi(std::string_view s, bool final) {
  const auto incomplete = [&]() -> size_t {
    if (!final) return 0;
    Emit(0x011B);  // a cut-off sequence: the Esc was a key; the rest is text
    return 1;
  };
  if (s.size() < 3) return incomplete();
  if (s[2] == '[') {  // Linux console F1-F5: Esc [ [ A .. E
    if (s.size() < 4) return incomplete();
    static constexpr std::array<PcKey, 5> kLinuxF = {PcKey::F1, PcKey::F2, PcKey::F3, PcKey::F4, PcKey::F5};
    if (s[3] >= 'A' && s[3] <= 'E') Emit(BiosKeyWord(kLinuxF[size_t(s[3] - 'A')], 0));
    return 4;
  }
  size_t i = 2;
  while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
  const size_t paramsEnd = i;
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
  if (i == s.size()) return incomplete();
  const char finalByte = s[i];
  const size_t used = i + 1;
  if (finalByte < 0x40 || finalByte > 0x7E) return i;  // not a sequence: drop what came so far
  std::string_view params = s.substr(2, paramsEnd - 2);
  const char prefix = params.empty() ? 0 : params[0];
  if (prefix == '?' || prefix == '>' || prefix == '<' || prefix == '=') {
    const Params p = ParseParams(params.substr(1));
    if (prefix == '?' && finalByte == 'c') {
      replies_.deviceAttributes = true;
      for (const auto& field : p) replies_.sixel |= field[0] == 4;
    } else if (prefix == '?' && finalByte == 'u') {
      replies_.kittyKeyboardFlags = Field(p, 0);
    }
    return used;
  }
  const Params p = ParseParams(params);
  if (finalByte == 't') {
    if (Field(p, 0) == 6) {
      replies_.cellHeight = Field(p, 1);
      replies_.cellWidth = Field(p, 2);
    }
    return used;
  }
  if (Field(p, 1, 1, 1) == 3) return used;  // a kitty key release
  const uint8_t modifiers = ModifiersOf(Field(p, 1, 0, 1));
  std::optional<Found> found;
  if (finalByte == '~' && Field(p, 0) == 27) {
    found = CodePointKey(Field(p, 2), ModifiersOf(Field(p, 1, 0, 1)));
  } else if (finalByte == '~') {
    if (const auto key = TildeKey(Field(p, 0))) found = Found{*key, modifiers, 0};
  } else if (finalByte == 'u') {
    found = CodePointKey(Field(p, 0), modifiers);
  } else if (finalByte == 'Z') {
    found = Found{PcKey::Tab, Shift, 0};
  } else if (const auto key = LetterKey(finalByte)) {
    found = Found{*key, modifiers, 0};
  }
  if (found) Emit(BiosKeyWord(found->key, found->modifiers, found->character));
  return used;
}

// Application program commands: the kitty graphics answer. Esc _ followed by
// anything else is Alt-_.
size_t KeyDecoder::DecodeApc(std::string_view s, bool final) {
  if (s.size() < 3) {
    if (!final) return 0;
    Emit(BiosKeyWord(PcKey::Character, Alt, '_'));
    return 2;
  }
  if (s[2] != 'G') {
    Emit(BiosKeyWord(PcKey::Character, Alt, '_'));
    return 2;
  }
  constexpr size_t kLongest = 4096;
  for (size_t i = 3; i < s.size(); ++i) {
    const bool bel = s[i] == 0x07, st = s[i] == kEsc && i + 1 < s.size() && s[i + 1] == '\\';
    if (!bel && !st) continue;
    const std::string_view body = s.substr(3, i - 3);
    if (body.find("i=31") != std::string_view::npos && body.find(";OK") != std::string_view::npos)
      replies_.kittyGraphics = true;
    return i + (st ? 2 : 1);
  }
  return s.size() > kLongest ? s.size() : 0;
}

}  // namespace host
