#include "host/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "host/keys.h"

namespace host {

namespace {

constexpr char kEsc = 0x1B;

// The letter that xterm's 8-bit meta turns into code, 0 for none.
uint8_t MetaLetter(char32_t code) {
  const char32_t letter = (code - 0x80) | 0x20;
  return code >= 0xC1 && code <= 0xFA && letter >= 'a' && letter <= 'z' ? uint8_t(code - 0x80) : 0;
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
    if (modifiers & Shift) c = ShiftedCharacter(c);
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
    case 1:
    case 7: return PcKey::Home;
    case 2: return PcKey::Ins;
    case 3: return PcKey::Del;
    case 4:
    case 8: return PcKey::End;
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
std::vector<MouseReport> KeyDecoder::TakeMouse() { return std::exchange(mouse_, {}); }

void KeyDecoder::Emit(uint16_t word) {
  if (word != 0) keys_.push_back(word);
}

// A report's button code: the button in bits 0-1 (0 left, 1 middle,
// 2 right, 3 none), Shift, Meta and Ctrl in bits 2-4 (not used), motion in
// bit 5, the wheel in bit 6 (0 up, 1 down, 2 and 3 sideways), the extra
// buttons in bit 7 (not used). The cell counts from 1. The X10 form says
// "released" with button 3, without saying which.
void KeyDecoder::EmitMouse(int code, int column, int row, bool release) {
  static constexpr std::array<uint8_t, 3> kDriverButton = {0, 2, 1};
  if (column < 1 || row < 1 || (code & 128)) return;
  MouseReport report{MouseReport::Motion, 0, 0, column - 1, row - 1};
  const int button = code & 3;
  if (code & 64) {
    if (release || button > 1) return;
    report.kind = MouseReport::Wheel;
    report.notches = int8_t(button == 0 ? -1 : 1);
  } else if (!(code & 32) && button < 3) {
    report.kind = release ? MouseReport::Release : MouseReport::Press;
    report.button = kDriverButton[size_t(button)];
    buttonsDown_ = uint8_t(release ? buttonsDown_ & ~(1 << report.button) : buttonsDown_ | 1 << report.button);
  } else if (!(code & 32) && release) {
    for (size_t b = 0; b < kDriverButton.size(); ++b) {
      if (buttonsDown_ & (1 << b)) mouse_.push_back({MouseReport::Release, uint8_t(b), 0, column - 1, row - 1});
    }
    buttonsDown_ = 0;
    return;
  }
  mouse_.push_back(report);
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
    Emit(BiosKeyWord(PcKey::Esc, 0));
    return 1;
  }
  switch (s[1]) {
    case '[': return DecodeCsi(s, final);
    case '_':
    case 'P': return DecodeString(s, final);
    case kEsc: Emit(BiosKeyWord(PcKey::Esc, 0)); return 1;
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
        Emit(BiosKeyWord(PcKey::Enter, 0));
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
  // xterm's 8-bit meta sends Alt with a letter as the letter with its top
  // bit set: as UTF-8 (U+00C1..U+00FA), or as the bare byte where the
  // terminal does not speak UTF-8. Those are accented letters typed as text
  // everywhere else, so they are taken as Alt only from a terminal that
  // says Alt cannot come as an Esc prefix there.
  const Utf8Character c = FirstUtf8Character(s);
  if (c.Length == 0 && !final) return 0;
  const char32_t code = c.Code != 0 ? c.Code : c.Length <= 1 ? char32_t(b) : 0;
  if (const uint8_t letter = eightBitMeta_ ? MetaLetter(code) : 0) {
    Emit(BiosKeyWord(PcKey::Character, Alt, letter));
    return c.Code != 0 ? c.Length : 1;
  }
  if (c.Length == 0) return s.size();
  if (const uint8_t cp = Cp437Of(c.Code)) Emit(BiosKeyWord(PcKey::Character, 0, cp));
  return c.Length;
}

size_t KeyDecoder::DecodeCsi(std::string_view s, bool final) {
  const auto incomplete = [&]() -> size_t {
    if (!final) return 0;
    Emit(BiosKeyWord(PcKey::Esc, 0));  // a cut-off sequence: the Esc was a key; the rest is text
    return 1;
  };
  if (s.size() < 3) return incomplete();
  if (s[2] == '[') {  // Linux console F1-F5: Esc [ [ A .. E
    if (s.size() < 4) return incomplete();
    static constexpr std::array<PcKey, 5> kLinuxF = {PcKey::F1, PcKey::F2, PcKey::F3, PcKey::F4, PcKey::F5};
    if (s[3] >= 'A' && s[3] <= 'E') Emit(BiosKeyWord(kLinuxF[size_t(s[3] - 'A')], 0));
    return 4;
  }
  if (s[2] == 'M') {  // an X10 mouse report: Esc [ M, then code, column and row, each plus 32
    if (s.size() < 6) return incomplete();
    const int code = uint8_t(s[3]) - 32;
    EmitMouse(code, uint8_t(s[4]) - 32, uint8_t(s[5]) - 32, code >= 0 && (code & 3) == 3);
    return 6;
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
  const char prefix = params.empty() ? '\0' : params[0];
  if (prefix == '?' || prefix == '>' || prefix == '<' || prefix == '=') {
    const Params p = ParseParams(params.substr(1));
    if (prefix == '<' && (finalByte == 'M' || finalByte == 'm') && p.size() == 3) {
      EmitMouse(p[0][0], p[1][0], p[2][0], finalByte == 'm');  // SGR: Esc [ < code ; column ; row M (m released)
    } else if (prefix == '?' && finalByte == 'c') {
      replies_.deviceAttributes = true;
      for (const auto& field : p) replies_.sixel |= field[0] == 4;
    } else if (prefix == '?' && finalByte == 'u') {
      replies_.kittyKeyboardFlags = Field(p, 0);
    } else if (prefix == '?' && finalByte == 'y' && s.substr(paramsEnd, i - paramsEnd) == "$" && Field(p, 0) == 1036) {
      // DECRQM: 1 or 3 set, 2 or 4 reset, 0 not a mode of this terminal.
      // Reset for good (4), Alt stays the top bit of the letter.
      const int state = Field(p, 1);
      if (state >= 1 && state <= 4) replies_.metaSendsEscape = state % 2;
      eightBitMeta_ = state == 4;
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

// Answers in string sequences: the kitty graphics answer (Esc _ G) and
// device control strings (Esc P, then a digit or '>'), ended by ST or BEL.
// Esc _ or Esc P followed by anything else, or by no end in time, is Alt-_
// or Alt-P.
size_t KeyDecoder::DecodeString(std::string_view s, bool final) {
  const auto kind = uint8_t(s[1]);
  const auto altKey = [&] {
    Emit(BiosKeyWord(PcKey::Character, Alt, kind));
    return size_t(2);
  };
  if (s.size() < 3) return final ? altKey() : 0;
  const bool answer = kind == '_' ? s[2] == 'G' : (s[2] >= '0' && s[2] <= '9') || s[2] == '>';
  if (!answer) return altKey();
  constexpr size_t kLongest = 4096;
  for (size_t i = 2; i < s.size(); ++i) {
    const bool bel = s[i] == 0x07, st = s[i] == kEsc && i + 1 < s.size() && s[i + 1] == '\\';
    if (!bel && !st) continue;
    const std::string_view body = s.substr(2, i - 2);
    if (kind == 'P') {
      ReadDeviceControl(body);
    } else if (body.find("i=31") != std::string_view::npos && body.find(";OK") != std::string_view::npos) {
      replies_.kittyGraphics = true;
    }
    return i + (st ? 2 : 1);
  }
  if (s.size() > kLongest) return s.size();
  return final ? altKey() : 0;
}

// The answers to the colour queries: the RGB capability (XTGETTCAP), and
// the pen after a direct colour was set (DECRQSS of SGR): the colour itself
// where the terminal keeps direct colours, an entry of 256 where it maps them.
void KeyDecoder::ReadDeviceControl(std::string_view body) {
  if (body.starts_with("1+r524742")) {
    replies_.colours = 1 << 24;
    return;
  }
  if (!body.starts_with("1$r") || !body.ends_with("m")) return;
  std::vector<int> numbers;
  for (const std::vector<int>& field : ParseParams(body.substr(3, body.size() - 4)))
    numbers.insert(numbers.end(), field.begin(), field.end());
  const auto has = [&](std::initializer_list<int> run) {
    return std::search(numbers.begin(), numbers.end(), run.begin(), run.end()) != numbers.end();
  };
  if (has({38, 2}) && has({kProbeColour[0], kProbeColour[1], kProbeColour[2]})) {
    replies_.colours = std::max(replies_.colours, 1 << 24);
  } else if (has({38, 5})) {
    replies_.colours = std::max(replies_.colours, 256);
  }
}

}  // namespace host
