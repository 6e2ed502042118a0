/*
 * Gives the host names of a folder DOS names that are unique within it, and handles wildcard masks
 * and packed timestamps. The maps dosOf_ and hostOf_ hold the same pairs from either side: Take
 * enters a pair in both, and whatever drops a pair must erase it from both, or the DOS name stays
 * occupied. A name that cannot keep its own form is split, then numbered upwards from its stem's
 * entry in nextNumber_ until Take accepts an alias.
 */
#include "machine/dos/names.h"

#include <algorithm>
#include <array>

#include "platform/dos.h"

namespace dos {
namespace {

constexpr std::string_view kPunctuation = "!#$%&'()-@^_`{}~";

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         kPunctuation.find(c) != std::string_view::npos;
}

bool IsNameField(std::string_view field, size_t longest) {
  return !field.empty() && field.size() <= longest && std::all_of(field.begin(), field.end(), IsNameChar);
}

// The characters of a host name that may stand in an alias: DOS's own
// characters upper-cased, other ASCII characters as '_'; blanks, dots and
// bytes above 127 are left out.
std::string AliasChars(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Plain char may be signed, so the test for bytes above 127 needs the unsigned value.
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || c == ' ' || c == '.') continue;
    out += IsNameChar(c) ? UpperChar(c) : '_';
  }
  return out;
}

struct AliasParts {
  std::string base;
  std::string extension;
};

// The base is taken from the name before its last dot and the extension
// from after it; leading dots (hidden names) do not start an extension.
AliasParts SplitForAlias(std::string_view host) {
  // A name of dots alone finds no other character; the clamp to size() keeps substr from throwing,
  // and the base later becomes "_".
  std::string_view rest = host.substr(std::min(host.find_first_not_of('.'), host.size()));
  size_t dot = rest.rfind('.');
  AliasParts parts;
  parts.base = AliasChars(rest.substr(0, dot));
  if (dot != std::string_view::npos) parts.extension = AliasChars(rest.substr(dot + 1)).substr(0, 3);
  if (parts.base.empty()) parts.base = '_';
  return parts;
}

// BASE~N.EXT for one number.
std::string Alias(const AliasParts& parts, unsigned n) {
  const std::string number = std::to_string(n);
  // Number, tilde and base share eight characters: "archive.tar.gz" gives ARCHIV~1.GZ, and number
  // 10 leaves five letters, ARCHI~10.GZ.
  std::string alias = parts.base.substr(0, 7 - number.size());
  alias += '~';
  alias += number;
  if (!parts.extension.empty()) alias += "." + parts.extension;
  return alias;
}

// Aliases of one stem differ only in their number; the first seven
// characters of the base are all an alias ever holds of it.
std::string StemKey(std::string_view extension, std::string_view base) {
  // The extension comes first so that a base cut short by its number is still a prefix of the full
  // key, which Release relies on.
  std::string key(extension);
  key += '.';
  key += base.substr(0, 7);
  return key;
}

}  // namespace

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), UpperChar);
  return out;
}

bool IsShortName(std::string_view name) {
  // Splitting at the first dot rejects "a.b.c", since the extension "b.c" then holds a dot;
  // "name." fails on its empty extension.
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return IsNameField(name, 8);
  return IsNameField(name.substr(0, dot), 8) && IsNameField(name.substr(dot + 1), 3);
}

bool FolderNames::Take(const std::string& host, const std::string& dos) {
  // A DOS name already held leaves both maps unchanged, so callers can simply try the next
  // candidate.
  if (!hostOf_.emplace(dos, host).second) return false;
  dosOf_[host] = dos;
  return true;
}

void FolderNames::TakeShortOrAlias(const std::string& host) {
  if (IsShortName(host) && Take(host, UpperCase(host))) return;
  AliasParts parts = SplitForAlias(host);
  unsigned& next = nextNumber_.try_emplace(StemKey(parts.extension, parts.base), 1).first->second;
  while (!Take(host, Alias(parts, next))) ++next;
  ++next;
}

// A DOS name that is free again: a stem whose aliases it could be counts
// from its number again.
void FolderNames::Release(const std::string& dos) {
  hostOf_.erase(dos);
  size_t tilde = dos.find('~');
  if (tilde == std::string::npos) return;
  size_t dot = dos.find('.', tilde);
  std::string_view digits = std::string_view(dos).substr(tilde + 1, dot - tilde - 1);
  // At most seven digits also keeps the number within unsigned.
  if (digits.empty() || digits.size() > 7 || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
    return;
  const unsigned number = static_cast<unsigned>(std::stoul(std::string(digits)));
  const std::string prefix = StemKey(dot == std::string::npos ? "" : dos.substr(dot + 1), dos.substr(0, tilde));
  // LONGNA~1.TXT gives the prefix "TXT.LONGNA", which covers "TXT.LONGNAM" and its neighbours in
  // the sorted map. Lowering a stem that never used the number costs only extra tries, as Take
  // still refuses occupied names.
  for (auto it = nextNumber_.lower_bound(prefix); it != nextNumber_.end() && it->first.starts_with(prefix); ++it)
    it->second = std::min(it->second, number);
}

void FolderNames::Assign(std::vector<std::string> hostNames) {
  std::sort(hostNames.begin(), hostNames.end());
  std::map<std::string, std::string> before = std::move(dosOf_);
  // A moved-from map has no guaranteed content, so it is emptied explicitly.
  dosOf_.clear();
  hostOf_.clear();
  hostOf_.reserve(hostNames.size());
  nextNumber_.clear();
  for (const std::string& host : hostNames)
    if (IsShortName(host) && UpperCase(host) == host) Take(host, host);
  for (const std::string& host : hostNames) {
    auto earlier = before.find(host);
    // Take fails if an upper-case name now owns the earlier DOS name; the host then stays unnamed
    // until the passes below.
    if (earlier != before.end() && !dosOf_.contains(host)) Take(host, earlier->second);
  }
  for (const std::string& host : hostNames)
    if (!dosOf_.contains(host) && IsShortName(host)) Take(host, UpperCase(host));
  for (const std::string& host : hostNames)
    if (!dosOf_.contains(host)) TakeShortOrAlias(host);
}

void FolderNames::Add(const std::string& host) {
  if (dosOf_.contains(host)) return;
  if (IsShortName(host) && UpperCase(host) == host) {
    // Its own name comes first: a file that held it as an alias is named again.
    auto holder = hostOf_.find(host);
    // Copied out because erasing the holder destroys the string. With LONGNA~1.TXT added,
    // "longname one.txt" loses that alias and moves on to the next free number.
    std::string displaced;
    if (holder != hostOf_.end()) {
      displaced = holder->second;
      dosOf_.erase(displaced);
      hostOf_.erase(holder);
    }
    Take(host, host);
    if (!displaced.empty()) TakeShortOrAlias(displaced);
    return;
  }
  TakeShortOrAlias(host);
}

void FolderNames::Remove(const std::string& host) {
  auto named = dosOf_.find(host);
  if (named == dosOf_.end()) return;
  // Release reads the DOS name inside this entry, so the entry must be erased after it.
  Release(named->second);
  dosOf_.erase(named);
}

const std::string* FolderNames::HostOf(const std::string& dos) const {
  // Keys are upper case and the lookup does not fold case; the returned pointer lasts only while
  // the pair stays in the index.
  auto found = hostOf_.find(dos);
  return found == hostOf_.end() ? nullptr : &found->second;
}

std::vector<NamePair> FolderNames::Pairs() const {
  std::vector<NamePair> pairs;
  pairs.reserve(dosOf_.size());
  for (const auto& [host, dos] : dosOf_) pairs.push_back({host, dos});
  return pairs;
}

FcbName ParseFileName(std::string_view text) {
  FcbName fields;
  fields.fill(' ');
  // Handled before the split, which would take these dots for separators.
  if (text == "." || text == "..") {
    std::copy(text.begin(), text.end(), fields.begin());
    return fields;
  }
  size_t dot = text.find('.');
  auto fill = [&fields](std::string_view part, size_t start, size_t width) {
    for (size_t i = 0; i < width && i < part.size(); ++i) {
      if (part[i] == '*') {
        std::fill(fields.begin() + static_cast<long>(start + i), fields.begin() + static_cast<long>(start + width),
                  '?');
        return;
      }
      fields[start + i] = part[i];
    }
  };
  fill(text.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) fill(text.substr(dot + 1), 8, 3);
  return fields;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  // Case counts here, so both arguments must come in the same case. Mask "*" leaves the extension
  // blank and matches README but not README.TXT.
  const FcbName n = ParseFileName(name);
  const FcbName m = ParseFileName(mask);
  for (size_t i = 0; i < n.size(); ++i)
    if (m[i] != '?' && m[i] != n[i]) return false;
  return true;
}

uint32_t PackDosTime(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  int year = local.tm_year + 1900;
  // The year field has seven bits counted from 1980, so years outside 1980 to 2107 would wrap.
  if (year < 1980) return 0x00210000;  // 1 January 1980, 00:00:00
  if (year > 2107) return 0xFF9FBF7D;  // 31 December 2107, 23:59:58
  // 17 May 2024, 13:45:31 packs as 0x58B16DAF; the odd second is lost, and unpacking gives
  // 13:45:30.
  uint32_t date = (static_cast<uint32_t>(year - 1980) << 9) | (static_cast<uint32_t>(local.tm_mon + 1) << 5) |
                  static_cast<uint32_t>(local.tm_mday);
  uint32_t clock = (static_cast<uint32_t>(local.tm_hour) << 11) | (static_cast<uint32_t>(local.tm_min) << 5) |
                   static_cast<uint32_t>(local.tm_sec / 2);
  return (date << 16) | clock;
}

std::time_t UnpackDosTime(uint32_t packed) {
  std::tm local{};
  local.tm_year = static_cast<int>((packed >> 25) & 0x7F) + 80;
  // A zero month or day is left to mktime to normalise: packed 0 becomes 30 November 1979.
  local.tm_mon = static_cast<int>((packed >> 21) & 0x0F) - 1;
  local.tm_mday = static_cast<int>((packed >> 16) & 0x1F);
  local.tm_hour = static_cast<int>((packed >> 11) & 0x1F);
  local.tm_min = static_cast<int>((packed >> 5) & 0x3F);
  local.tm_sec = static_cast<int>(packed & 0x1F) * 2;
  // Lets mktime work out whether daylight saving applied; 0 would read summer times as standard
  // time.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace dos
