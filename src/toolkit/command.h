// The command processor: key sequences to command codes, from a key table.
//
// The key table is a byte table: entries of a length byte n, then n - 1 bytes
// of key sequence, then the command byte; a length byte of 0 ends it. A key
// whose character is 0 (an extended key) is stored as 0 and its scan code.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace toolkit {

// The pick lists' own command codes.
enum ListCommands : uint8_t {
  CmdNone = 0,
  CmdSelect = 3,
  CmdExit = 4,
  CmdError = 5,
  CmdUntagAll = 7,
  CmdFirstItem = 8,
  CmdLastItem = 9,
  CmdLeft = 10,
  CmdRight = 11,
  CmdUp = 12,
  CmdDown = 13,
  CmdPageUp = 18,
  CmdPageDown = 19,
  CmdScrollUp = 22,
  CmdScrollDown = 23,
  CmdUntagItem = 25,
  CmdTagItem = 30,
  CmdHelp = 31,
  CmdBlockBegin = 81,
  CmdBlockEnd = 82,
  CmdTagOrUntagAll = 84,
  CmdToggleItem = 119,
  // Codes from here on belong to the program; a list hands them back.
  CmdUser = 200,
};

class CommandProcessor {
 public:
  // Room for the shipped table, the program's letters and its keys for
  // going up a folder and for Ctrl-C and Ctrl-Break.
  static constexpr size_t MaxTableSize = 255;

  // Copies the key table (cut at MaxTableSize bytes).
  explicit CommandProcessor(std::span<const uint8_t> keyTable);

  // Binds a key sequence (BIOS key words) to a command: an entry with the
  // same sequence gets the new command, any other is appended. False when
  // the table has no room for it.
  bool AddCommand(uint8_t command, std::initializer_list<uint16_t> keys);

  // Takes keys, from first on, reading more until they form a bound sequence
  // or fail to; the command, or CmdNone for keys bound to nothing.
  uint8_t GetCommand(uint16_t first) const;

  // The command a key sequence is bound to, CmdNone when none.
  uint8_t Lookup(std::initializer_list<uint16_t> keys) const;

  std::span<const uint8_t> Table() const { return table_; }

 private:
  struct Match {
    uint8_t command = CmdNone;
    bool longer = false;  // some entry continues beyond the keys given
  };
  Match Find(std::span<const uint16_t> typed) const;
  size_t End() const;

  std::vector<uint8_t> table_;
};

}  // namespace toolkit
