#include "host/headless/script.h"

#include <charconv>

#include "host/keys.h"

namespace host {
namespace {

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
    tokens.push_back({script.substr(start, i - start), tokens.size() + 1, start + 1});
  }
  return tokens;
}

[[noreturn]] void Malformed(const Token& token, std::string_view reason) {
  throw ScriptError("key script: token " + std::to_string(token.number) + " at column " +
                    std::to_string(token.column) + " \"" + std::string(token.text) + "\": " +
                    std::string(reason));
}

uint16_t KeyOf(const Token& token, std::string_view name) {
  const std::optional<uint16_t> word = KeyWordOf(name);
  if (!word) Malformed(token, "unknown key name");
  return *word;
}

ScriptStep ParseStep(const Token& token) {
  constexpr std::string_view kWait = "wait:", kShot = "shot:";
  const std::string_view text = token.text;
  if (text.starts_with(kWait)) {
    const std::string_view digits = text.substr(kWait.size());
    uint32_t ms = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
      Malformed(token, "wait needs a number of milliseconds");
    }
    return {ScriptStep::Wait, 0, ms, {}};
  }
  if (text.starts_with(kShot)) {
    const std::string_view name = text.substr(kShot.size());
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") {
      Malformed(token, "shot needs a file name");
    }
    return {ScriptStep::Shot, 0, 0, std::string(name)};
  }
  if (text.size() > 1 && text[0] == '!') return {ScriptStep::PollKey, KeyOf(token, text.substr(1)), 0, {}};
  return {ScriptStep::Key, KeyOf(token, text), 0, {}};
}

}  // namespace

std::vector<ScriptStep> ParseKeyScript(std::string_view script) {
  std::vector<ScriptStep> steps;
  for (const Token& token : SplitTokens(script)) steps.push_back(ParseStep(token));
  return steps;
}

}  // namespace host
