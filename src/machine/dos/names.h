// DOS names: the 8.3 rule, aliases for host names that break it, wildcard
// masks, and the packed date and time.
#pragma once
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// A name DOS accepts as it stands, in either case: 1 to 8 characters, then
// optionally a '.' and 1 to 3 more, all of them letters, digits or one of
// DOS's punctuation characters.
bool IsShortName(std::string_view name);

struct NamePair {
  std::string host;  // the host's bytes, never altered
  std::string dos;   // 8.3, upper case
};

// The DOS name each host name of one folder had when it was last named.
using NameMemory = std::map<std::string, std::string>;

// Gives every host name of one folder its DOS name. A short name stored in
// upper case is its own DOS name; then a name keeps the DOS name it had
// before (in before) while that is free, so that an alias stays with its
// file when other files of the folder come or go; then, in ascending byte
// order, short names keep themselves upper-cased unless that form is taken
// (it differs only in case), and all others get BASE~N.EXT with the lowest N
// still free. The result is sorted by host name; with nothing before, it
// depends on nothing but the set of names, so it is the same on every run.
std::vector<NamePair> AssignDosNames(std::vector<std::string> hostNames, const NameMemory& before = {});

// DOS's own wildcard rule: name and extension are compared field by field,
// '?' matches any character (or none at the end of a field) and '*' fills the
// rest of its field with '?'.
bool MatchesMask(std::string_view name, std::string_view mask);

// Date in the high word, time in the low word, local time, two-second steps,
// clamped to the years 1980 to 2107.
uint32_t PackDosTime(std::time_t time);
std::time_t UnpackDosTime(uint32_t packed);

}  // namespace dos
