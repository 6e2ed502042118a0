// DOS names: the 8.3 rule, aliases for host names that break it, wildcard
// masks, and the packed date and time.
#pragma once
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The DOS names of one folder's host names, and the way back. A short name
// stored in upper case is its own DOS name; then a name keeps the DOS name
// it had before while that is free, so that an alias stays with its file
// when other files of the folder come or go; then, in ascending byte order,
// short names keep themselves upper-cased unless that form is taken (it
// differs only in case), and all others get BASE~N.EXT with the lowest N
// still free. Named from nothing, a folder's names depend on nothing but its
// set of host names, so they are the same on every run.
class FolderNames {
 public:
  // Names the folder anew from all its host names, each name this index
  // already holds keeping its DOS name by the rule above.
  void Assign(std::vector<std::string> hostNames);
  // One host name more or one less, named as Assign would name the folder.
  void Add(const std::string& host);
  void Remove(const std::string& host);
  // The host name behind a DOS name; nullptr when there is none.
  const std::string* HostOf(const std::string& dos) const;
  // Every pair, sorted by host name.
  std::vector<NamePair> Pairs() const;

 private:
  bool Take(const std::string& host, const std::string& dos);
  void TakeShortOrAlias(const std::string& host);
  void Release(const std::string& dos);

  std::map<std::string, std::string> dosOf_;             // host name to DOS name
  std::unordered_map<std::string, std::string> hostOf_;  // DOS name to host name
  // Per alias stem (extension and the first seven characters of the base):
  // the number below which every BASE~N.EXT of the stem is taken, so that
  // naming a folder of many aliases does not count up from 1 for each.
  std::map<std::string, unsigned> nextNumber_;
};

// DOS's own wildcard rule: name and extension are compared field by field,
// '?' matches any character (or none at the end of a field) and '*' fills the
// rest of its field with '?'.
bool MatchesMask(std::string_view name, std::string_view mask);

// Date in the high word, time in the low word, local time, two-second steps,
// clamped to the years 1980 to 2107.
uint32_t PackDosTime(std::time_t time);
std::time_t UnpackDosTime(uint32_t packed);

}  // namespace dos
