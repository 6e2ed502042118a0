// How the tests print the program's own values and their tables' cases in
// failure messages, instead of as dumps of their bytes.
#pragma once
#include <ostream>

#include "viewer/viewer.h"

namespace viewer {

inline void PrintTo(ViewEnding ending, std::ostream* os) {
  constexpr const char* names[] = {"Trailer", "Cut", "Aborted"};
  *os << names[static_cast<int>(ending)];
}

}  // namespace viewer

namespace testsupport {

// A case of a parameterised test prints as the field that tells it apart;
// a test file's namespace takes this in with `using testsupport::PrintTo;`.
template <typename Case>
requires requires(const Case& c) { c.what; } || requires(const Case& c) {
  c.name;
} || requires(const Case& c) {
  c.adapter;
} || requires(const Case& c) {
  c.command;
} || requires(const Case& c) {
  c.host;
} || requires(const Case& c) {
  c.path;
} || requires(const Case& c) {
  c.value;
} || requires(const Case& c) {
  c.text;
} || requires(const Case& c) {
  c.terminal;
}
void PrintTo(const Case& c, std::ostream* os) {
  if constexpr (requires { c.what; }) *os << c.what;
  else if constexpr (requires { c.name; }) *os << c.name;
  else if constexpr (requires { c.terminal; }) *os << c.terminal << " " << c.key;
  else if constexpr (requires { c.adapter; }) *os << c.adapter;
  else if constexpr (requires { c.command; }) *os << c.command;
  else if constexpr (requires { c.host; }) *os << c.host;
  else if constexpr (requires { c.path; }) *os << c.path;
  else if constexpr (requires { c.value; }) *os << c.value;
  else *os << c.text;
}

}  // namespace testsupport
