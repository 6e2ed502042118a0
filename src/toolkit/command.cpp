/*
 * Turns typed keys into commands through one flat byte table. An entry is a length byte, the key
 * bytes and the command, the length counting keys and command; a length of 0 closes the table.
 * Find does the matching for both Lookup, which tries a given sequence once, and GetCommand, which
 * reads more keys while some longer entry still fits. AddCommand keeps the same layout, so every
 * walk can step from entry to entry by length.
 */
#include "toolkit/command.h"

#include <algorithm>

#include "platform/keyboard.h"

namespace toolkit {

namespace {

uint8_t CharacterOf(uint16_t key) { return uint8_t(key); }
uint8_t ScanOf(uint16_t key) { return uint8_t(key >> 8); }

// Extended keys come with character 0 (or E0h from the enhanced keys).
bool Extended(uint16_t key) { return CharacterOf(key) == 0 || (CharacterOf(key) == 0xE0 && ScanOf(key) != 0); }

// An extended key becomes a 0 and its scan code, so 0x3B00 is stored as 00 3B, while 0x0E08 is
// stored as 08. That 0 is not taken for the table's end, because the walks look for it only where
// a length stands.
void AppendKeyBytes(std::vector<uint8_t>& bytes, uint16_t key) {
  if (Extended(key)) {
    bytes.push_back(0);
    bytes.push_back(ScanOf(key));
  } else {
    bytes.push_back(CharacterOf(key));
  }
}

// Does the key typed at position index match the stored key at bytes[at]?
// Advances at past the stored key. After the first key, a control letter
// also matches its plain letter in either case.
bool KeyMatches(uint16_t typed, std::span<const uint8_t> keys, size_t& at, size_t index) {
  if (keys[at] == 0 && at + 1 < keys.size()) {
    bool same = Extended(typed) && ScanOf(typed) == keys[at + 1];
    at += 2;
    return same;
  }
  uint8_t stored = keys[at++];
  if (Extended(typed)) return false;
  uint8_t c = CharacterOf(typed);
  if (c == stored) return true;
  // A stored 17 (Ctrl-Q) also accepts 'Q', which is 'A' + 17 - 1, and 'q'. The first key is held
  // to an exact match, or plain letters would start commands.
  return index > 0 && stored >= 1 && stored <= 26 && (c == 'A' + stored - 1 || c == 'a' + stored - 1);
}

}  // namespace

CommandProcessor::CommandProcessor(std::span<const uint8_t> keyTable)
    : table_(keyTable.begin(), keyTable.begin() + ptrdiff_t(std::min(keyTable.size(), MaxTableSize))) {
  table_.resize(End() + 1, 0);
  // When the table ended in an entry cut short, this byte still holds that entry's length; zeroing
  // it drops the entry.
  table_.back() = 0;
}

// Gives the offset of the closing 0, or of the first entry that would run past the table: 3 for
// the bytes 02 0D 05 00.
size_t CommandProcessor::End() const {
  size_t at = 0;
  while (at < table_.size() && table_[at] != 0 && at + table_[at] < table_.size()) at += table_[at] + 1u;
  return at;
}

CommandProcessor::Match CommandProcessor::Find(std::span<const uint16_t> typed) const {
  Match match;
  for (size_t at = 0, end = End(); at < end; at += table_[at] + 1u) {
    std::span<const uint8_t> keys(table_.data() + at + 1, table_[at] - 1u);
    size_t pos = 0, index = 0;
    while (index < typed.size() && pos < keys.size() && KeyMatches(typed[index], keys, pos, index)) ++index;
    if (index < typed.size()) continue;
    if (pos == keys.size()) {
      // The first entry with these keys wins; later ones are ignored.
      if (match.command == CmdNone) match.command = table_[at + table_[at]];
    } else {
      match.longer = true;
    }
  }
  return match;
}

uint8_t CommandProcessor::Lookup(std::initializer_list<uint16_t> keys) const {
  return Find(std::span<const uint16_t>(keys.begin(), keys.size())).command;
}

uint8_t CommandProcessor::GetCommand(uint16_t first) const {
  std::vector<uint16_t> typed{first};
  for (;;) {
    Match match = Find(typed);
    // A complete match returns at once, even if a longer entry begins with the same keys, so that
    // longer one cannot be reached by typing.
    if (match.command != CmdNone || !match.longer) return match.command;
    typed.push_back(platform::ReadKey());
  }
}

bool CommandProcessor::AddCommand(uint8_t command, std::initializer_list<uint16_t> keys) {
  std::vector<uint8_t> bytes;
  for (uint16_t key : keys) AppendKeyBytes(bytes, key);
  size_t end = End();
  for (size_t at = 0; at < end; at += table_[at] + 1u) {
    if (table_[at] == bytes.size() + 1 && std::equal(bytes.begin(), bytes.end(), table_.begin() + ptrdiff_t(at + 1))) {
      table_[at + table_[at]] = command;
      return true;
    }
  }
  // Length byte, keys, command, and the closing 0.
  if (bytes.empty() || end + bytes.size() + 3 > MaxTableSize) return false;
  // Cuts off the old closing 0 so that the new entry takes its place: key 0x3B00 with command 5
  // appends 03 00 3B 05 and a new 00.
  table_.resize(end);
  table_.push_back(uint8_t(bytes.size() + 1));
  table_.insert(table_.end(), bytes.begin(), bytes.end());
  table_.push_back(command);
  table_.push_back(0);
  return true;
}

}  // namespace toolkit
