/*
 * Ties host folders to DOS drive letters and finds the DOS name of a host path. MapDrives settles
 * the list of drives, hands it to the DOS layer and then makes the start folder current. DosPathOf
 * goes the other way, walking down from a drive's root and asking DOS's own directory search for
 * each name, so the drive must be mapped before it is called. Paths are resolved before they are
 * compared, since the test for lying inside a folder is purely lexical.
 */
#include "app/drives.h"

#include <sys/stat.h>

#include <algorithm>

#include "app/options.h"
#include "machine/dos/drives.h"
#include "platform/dos.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Every attribute a directory search can ask for, but the volume label.
constexpr uint8_t kAnyEntry = dos::ReadOnly | dos::Hidden | dos::System | dos::Directory | dos::Archive;

// Whether two host paths are one entry, a link itself and not what it leads to.
bool SameEntry(const fs::path& a, const fs::path& b) {
  struct stat first, second;
  return lstat(a.c_str(), &first) == 0 && lstat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// The DOS name, in DOS folder folder, of the entry that is the host entry host.
std::optional<std::string> DosNameIn(const std::string& folder, const fs::path& host) {
  const std::string prefix = folder.ends_with('\\') ? folder : folder + "\\";
  dos::SearchRec rec;
  for (uint16_t error = dos::FindFirst(prefix + "*.*", kAnyEntry, rec); error == 0; error = dos::FindNext(rec)) {
    if (rec.Name == "." || rec.Name == "..") continue;
    if (SameEntry(dos::HostPath(prefix + rec.Name), host)) return prefix + rec.Name;
  }
  return std::nullopt;
}

// A folder counts as inside itself, its relative path being "."; /home/b seen from /home/a gives
// ../b and is outside.
bool Inside(const fs::path& folder, const fs::path& root) {
  const fs::path relative = folder.lexically_relative(root);
  return !relative.empty() && *relative.begin() != "..";
}

// A path that cannot be resolved, such as a missing one, is only made absolute and normalized.
fs::path Canonical(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  return ec ? fs::absolute(p).lexically_normal() : c;
}

}  // namespace

fs::path EntryPath(const fs::path& path) {
  const fs::path absolute = fs::absolute(path).lexically_normal();
  const fs::path name = absolute.filename();
  // With a trailing slash, or at the root, there is no last name to keep, so the whole path is
  // resolved.
  if (name.empty() || name == "." || name == "..") return Canonical(absolute);
  return Canonical(absolute.parent_path()) / name;
}

void RequirePictureFile(const fs::path& path) {
  // The status follows links, so a link that leads nowhere is refused as no such file.
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) throw UsageError("no such file \"" + path.string() + "\"");
  if (!fs::is_regular_file(status)) throw UsageError("\"" + path.string() + "\" is not a picture file");
}

std::optional<std::string> DosPathOf(char letter, const fs::path& root, const fs::path& target) {
  const fs::path base = Canonical(root);
  const fs::path full = EntryPath(target);
  if (!Inside(full, base)) return std::nullopt;
  std::string path = std::string(1, letter) + ":\\";
  fs::path host = base;
  for (const fs::path& name : full.lexically_relative(base)) {
    // The root itself as target gives just ".", and the result stays C:\.
    if (name == ".") continue;
    host /= name;
    const std::optional<std::string> next = DosNameIn(path, host);
    if (!next) return std::nullopt;
    path = *next;
  }
  return path;
}

void MapDrives(const std::vector<std::pair<char, fs::path>>& drives, const fs::path& folder,
               const std::optional<fs::path>& home) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw UsageError("no such folder \"" + folder.string() + "\"");
  const fs::path dir = Canonical(folder);
  std::vector<std::pair<char, fs::path>> mapped;
  for (const auto& [letter, host] : drives) {
    if (!fs::is_directory(host, ec)) throw UsageError("no such folder \"" + host.string() + "\" for drive " + letter);
    // A letter given twice keeps its last folder, so the list holds one entry a letter.
    std::erase_if(mapped, [letter = letter](const auto& m) { return m.first == letter; });
    mapped.emplace_back(letter, Canonical(host));
  }
  const auto given = [&mapped](char letter) {
    return std::ranges::find(mapped, letter, &std::pair<char, fs::path>::first);
  };
  const std::optional<fs::path> homeFolder =
      home && fs::is_directory(*home, ec) ? std::optional(Canonical(*home)) : std::nullopt;
  // With home /home/u, the folder /home/u/pics makes C: /home/u; /srv/pics makes C: /srv/pics and
  // D: /home/u. C: is in the list from here on, which the dereference below relies on.
  if (given('C') == mapped.end()) mapped.emplace_back('C', homeFolder && Inside(dir, *homeFolder) ? *homeFolder : dir);
  // The home folder stays in reach when C: is another folder.
  if (homeFolder && given('C')->second != *homeFolder && given('D') == mapped.end())
    mapped.emplace_back('D', *homeFolder);
  // C: is searched first for the folder, then the others in letter order.
  std::ranges::sort(mapped, {}, [](const auto& m) { return std::pair(m.first != 'C', m.first); });
  for (const auto& [letter, host] : mapped) dos::MapDrive(letter, host);
  for (const auto& [letter, host] : mapped) {
    if (!Inside(dir, host)) continue;
    const std::optional<std::string> path = DosPathOf(letter, host, dir);
    // The first drive that holds the folder decides: if DOS cannot reach the folder there, no
    // later drive is tried.
    if (!path || dos::ChangeDirectory(*path) != 0) break;
    dos::SetCurrentDrive(letter);
    return;
  }
  throw UsageError("folder \"" + folder.string() + "\" lies on no drive that DOS can reach");
}

}  // namespace app
