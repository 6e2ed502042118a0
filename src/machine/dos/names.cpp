#include "machine/dos/names.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "platform/dos.h"

namespace dos {
namespace {

constexpr std::string_view Punctuation = "!#$%&'()-@^_`{}~";

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         Punctuation.find(c) != std::string_view::npos;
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
  std::string_view rest = host.substr(std::min(host.find_first_not_of('.'), host.size()));
  size_t dot = rest.rfind('.');
  AliasParts parts;
  parts.base = AliasChars(rest.substr(0, dot));
  if (dot != std::string_view::npos) parts.extension = AliasChars(rest.substr(dot + 1)).substr(0, 3);
  if (parts.base.empty()) parts.base = '_';
  return parts;
}

std::string MakeAlias(const AliasParts& parts, const std::unordered_set<std::string>& taken) {
  for (unsigned n = 1;; ++n) {
    const std::string number = std::to_string(n);
    std::string alias = parts.base.substr(0, 7 - number.size());
    alias += '~';
    alias += number;
    if (!parts.extension.empty()) alias += "." + parts.extension;
    if (!taken.contains(alias)) return alias;
  }
}

}  // namespace

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), UpperChar);
  return out;
}

bool IsShortName(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return IsNameField(name, 8);
  return IsNameField(name.substr(0, dot), 8) && IsNameField(name.substr(dot + 1), 3);
}

std::vector<NamePair> AssignDosNames(std::vector<std::string> hostNames, const NameMemory& before) {
  std::sort(hostNames.begin(), hostNames.end());
  std::vector<NamePair> pairs(hostNames.size());
  std::unordered_set<std::string> taken;
  taken.reserve(hostNames.size());
  auto take = [&taken](NamePair& pair, std::string dos) {
    if (taken.insert(dos).second) pair.dos = std::move(dos);
  };
  for (size_t i = 0; i < hostNames.size(); ++i) {
    pairs[i].host = std::move(hostNames[i]);
    if (IsShortName(pairs[i].host) && UpperCase(pairs[i].host) == pairs[i].host) take(pairs[i], pairs[i].host);
  }
  for (NamePair& pair : pairs) {
    auto earlier = before.find(pair.host);
    if (pair.dos.empty() && earlier != before.end()) take(pair, earlier->second);
  }
  for (NamePair& pair : pairs) {
    if (pair.dos.empty() && IsShortName(pair.host)) take(pair, UpperCase(pair.host));
  }
  for (NamePair& pair : pairs) {
    if (!pair.dos.empty()) continue;
    pair.dos = MakeAlias(SplitForAlias(pair.host), taken);
    taken.insert(pair.dos);
  }
  return pairs;
}

FcbName ParseFileName(std::string_view text) {
  FcbName fields;
  fields.fill(' ');
  if (text == "." || text == "..") {
    std::copy(text.begin(), text.end(), fields.begin());
    return fields;
  }
  size_t dot = text.find('.');
  auto fill = [&fields](std::string_view part, size_t start, size_t width) {
    for (size_t i = 0; i < width && i < part.size(); ++i) {
      if (part[i] == '*') {
        std::fill(fields.begin() + static_cast<long>(start + i), fields.begin() + static_cast<long>(start + width), '?');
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
  if (year < 1980) return 0x00210000;  // 1 January 1980, 00:00:00
  if (year > 2107) return 0xFF9FBF7D;  // 31 December 2107, 23:59:58
  uint32_t date = (static_cast<uint32_t>(year - 1980) << 9) | (static_cast<uint32_t>(local.tm_mon + 1) << 5) |
                  static_cast<uint32_t>(local.tm_mday);
  uint32_t clock = (static_cast<uint32_t>(local.tm_hour) << 11) | (static_cast<uint32_t>(local.tm_min) << 5) |
                   static_cast<uint32_t>(local.tm_sec / 2);
  return (date << 16) | clock;
}

std::time_t UnpackDosTime(uint32_t packed) {
  std::tm local{};
  local.tm_year = static_cast<int>((packed >> 25) & 0x7F) + 80;
  local.tm_mon = static_cast<int>((packed >> 21) & 0x0F) - 1;
  local.tm_mday = static_cast<int>((packed >> 16) & 0x1F);
  local.tm_hour = static_cast<int>((packed >> 11) & 0x1F);
  local.tm_min = static_cast<int>((packed >> 5) & 0x3F);
  local.tm_sec = static_cast<int>(packed & 0x1F) * 2;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace dos
