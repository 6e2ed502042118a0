/*
 * Turns the text of a key script into the list of steps the headless host plays. The script is cut
 * at blanks into tokens that remember their position, and each token is tried as a mouse action,
 * then as a wait or shot, and last as a key name. A malformed token throws with that position, so
 * no partial list is returned.
 */
#include "host/headless/script.h"

#include <charconv>

#include "host/keys.h"

namespace host {
namespace {

// The text is a view into the script, which must outlive the token.
struct Token {
  std::string_view text;
  size_t number;  // from 1
  size_t column;  // from 1
};

std::vector<Token> SplitTokens(std::string_view script) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < script.size()) {
    if (blank(script[i])) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < script.size() && !blank(script[i])) ++i;
    // The size is read before the push, so numbers start at 1: in " a  wait:5" the second token
    // gets number 2 and column 5.
    tokens.push_back({script.substr(start, i - start), tokens.size() + 1, start + 1});
  }
  return tokens;
}

[[noreturn]] void Malformed(const Token& token, std::string_view reason) {
  throw ScriptError("key script: token " + std::to_string(token.number) + " at column " + std::to_string(token.column) +
                    " \"" + std::string(token.text) + "\": " + std::string(reason));
}

uint16_t KeyOf(const Token& token, std::string_view name) {
  const std::optional<uint16_t> word = KeyWordOf(name);
  if (!word) Malformed(token, "unknown key name");
  return *word;
}

ScriptStep ParseKeyStep(const Token& token) {
  constexpr std::string_view kWait = "wait:", kShot = "shot:";
  const std::string_view text = token.text;
  if (text.starts_with(kWait)) {
    const std::string_view digits = text.substr(kWait.size());
    uint32_t ms = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
    // Parsing stops at the first character that is no digit, so the end check rejects "10ms"; a
    // number past 32 bits sets the error.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
      Malformed(token, "wait needs a number of milliseconds");
    }
    return {ScriptStep::Wait, 0, ms, {}};
  }
  if (text.starts_with(kShot)) {
    const std::string_view name = text.substr(kShot.size());
    // WriteShot joins the name to its folder, so a slash would point into another directory.
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") {
      Malformed(token, "shot needs a file name");
    }
    return {ScriptStep::Shot, 0, 0, std::string(name)};
  }
  // A lone "!" is the exclamation mark key itself, and "!!" is that key typed during a poll.
  if (text.size() > 1 && text[0] == '!') return {ScriptStep::PollKey, KeyOf(token, text.substr(1)), 0, {}};
  return {ScriptStep::Key, KeyOf(token, text), 0, {}};
}

// The mouse tokens: the action, and how many times it happens.
struct MouseToken {
  std::string_view prefix;
  MouseStep::Action action;
  int times;
};
constexpr MouseToken kMouseTokens[] = {
    {"click:", MouseStep::Click, 1},     {"dclick:", MouseStep::Click, 2},        {"rclick:", MouseStep::RightClick, 1},
    {"wheelup:", MouseStep::WheelUp, 1}, {"wheeldown:", MouseStep::WheelDown, 1},
};

// "ROW,COLUMN", each from 1 to 255.
MouseStep ParseCell(const Token& token, std::string_view cell, MouseStep::Action action) {
  const char* const end = cell.data() + cell.size();
  unsigned row = 0, column = 0;
  const auto [afterRow, rowError] = std::from_chars(cell.data(), end, row);
  // The end test must precede the read, as "12" leaves nothing after the row.
  bool good = rowError == std::errc() && afterRow != end && *afterRow == ',';
  if (good) {
    const auto [afterColumn, columnError] = std::from_chars(afterRow + 1, end, column);
    good = columnError == std::errc() && afterColumn == end;
  }
  // Checked while still unsigned: narrowed to a byte first, 256 would pass as 0.
  if (!good || row < 1 || row > 255 || column < 1 || column > 255) {
    Malformed(token, "the mouse needs ROW,COLUMN, each from 1 to 255");
  }
  return {action, uint8_t(row), uint8_t(column)};
}

void ParseStep(const Token& token, std::vector<ScriptStep>& steps) {
  for (const MouseToken& m : kMouseTokens) {
    if (!token.text.starts_with(m.prefix)) continue;
    const MouseStep step = ParseCell(token, token.text.substr(m.prefix.size()), m.action);
    // "dclick:3,7" becomes two equal click steps at row 3, column 7.
    for (int i = 0; i < m.times; ++i) steps.push_back({ScriptStep::Mouse, 0, 0, {}, step});
    return;
  }
  steps.push_back(ParseKeyStep(token));
}

}  // namespace

std::vector<ScriptStep> ParseKeyScript(std::string_view script) {
  std::vector<ScriptStep> steps;
  for (const Token& token : SplitTokens(script)) ParseStep(token, steps);
  return steps;
}

}  // namespace host
