// Key scripts: blank-separated tokens, each a key name, "!KEY" (a key typed
// while the program polls), "wait:MS" (the virtual clock moves on) or
// "shot:NAME" (a screenshot).
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct ScriptStep {
  enum Kind { Key, PollKey, Wait, Shot };
  Kind kind = Key;
  uint16_t keyWord = 0;       // Key, PollKey
  uint32_t milliseconds = 0;  // Wait
  std::string name;           // Shot
  bool operator==(const ScriptStep&) const = default;
};

// A malformed script; what() names the bad token and its position.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ScriptError at the first malformed token.
std::vector<ScriptStep> ParseKeyScript(std::string_view script);

}  // namespace host
