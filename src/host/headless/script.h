// Key scripts: blank-separated tokens, each a key name, "!KEY" (a key typed
// while the program polls), "wait:MS" (the virtual clock moves on),
// "shot:NAME" (a screenshot), or the mouse at a cell of the text screen (row
// and column from 1): "click:ROW,COL", "dclick:ROW,COL" (a double click: two
// clicks), "rclick:ROW,COL" (the right button), "wheelup:ROW,COL" and
// "wheeldown:ROW,COL" (one notch away from or towards the user).
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct MouseStep {
  enum Action { Click, RightClick, WheelUp, WheelDown };
  Action action = Click;
  uint8_t row = 0, column = 0;  // from 1
  bool operator==(const MouseStep&) const = default;
};

struct ScriptStep {
  enum Kind { Key, PollKey, Wait, Shot, Mouse };
  Kind kind = Key;
  uint16_t keyWord = 0;       // Key, PollKey
  uint32_t milliseconds = 0;  // Wait
  std::string name;           // Shot
  MouseStep mouse{};          // Mouse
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
