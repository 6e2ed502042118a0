#include "toolkit/pathlist.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/dos.h"
#include "toolkit/errors.h"
#include "toolkit/strings.h"
#include "toolkit/typeahead.h"

namespace toolkit {

namespace {

constexpr size_t MaxDosPath = 79;
constexpr int IndentPerLevel = 2;

struct TreeBuilder {
  TreeBuilder(uint16_t entryLimit, RunWatch& watch) : Limit(entryLimit), Watch(watch) {}

  uint16_t Limit;
  RunWatch& Watch;
  std::vector<PickItem> Items;
  std::vector<std::string> Paths;
  bool Full = false;
  std::set<std::pair<uint64_t, uint64_t>> Shown;  // the folders in the tree, by identity

  // The names of the sub-directories of path (ending in '\'), sorted; the
  // DOS result of the search.
  static uint16_t SubDirectories(const std::string& path, std::vector<std::string>& names) {
    dos::SearchRec rec;
    uint16_t result = dos::FindFirst(path + "*.*", dos::Directory, rec);
    for (; result == 0; result = dos::FindNext(rec))
      if ((rec.Attr & dos::Directory) && !rec.Name.empty() && rec.Name[0] != '.') names.push_back(UpperCase(rec.Name));
    std::sort(names.begin(), names.end());
    return SearchEnded(result) ? 0 : result;
  }

  // Adds the folder; false when it does not fit, or when the tree holds it
  // already (links to one folder from many places: each folder is shown,
  // and read, once). DOS lists no link that leads back up the tree, so the
  // walk down always ends.
  bool Add(const std::string& path, const std::string& text) {
    if (Items.size() >= Limit) {
      Full = true;
      return false;
    }
    dos::FileIdentity identity;
    if (dos::GetIdentity(path, identity) == 0 && !Shown.insert({identity.Volume, identity.Index}).second) return false;
    Items.push_back({text, 0, false, false});
    Paths.push_back(path);
    return true;
  }

  // Esc or a break, looked for before each folder is read, ends the walk.
  void AddChildren(const std::string& path, int level) {
    std::vector<std::string> names;
    SubDirectories(WithBackslash(path), names);
    for (const std::string& name : names) {
      std::string child = WithBackslash(path) + name;
      if (Full || Watch.Stopped()) return;
      if (child.size() > MaxDosPath) continue;
      if (Add(child, std::string(size_t(level * IndentPerLevel), ' ') + name)) AddChildren(child, level + 1);
    }
  }
};

}  // namespace

DirectoryTree::DirectoryTree(const CommandProcessor& commands) : PickList(commands) { SetPopup(true); }

bool DirectoryTree::BuildTree(char drive) {
  stopped_ = false;
  std::string root = std::string(1, drive) + ":\\";
  std::vector<std::string> names;
  const uint16_t result = dos::DriveMapped(drive) ? TreeBuilder::SubDirectories(root, names) : 15;
  if (result != 0) {
    GotError(result == dos::DriveNotReady ? DriveNotReady : InvalidDrive);
    return false;
  }
  RunWatch watch;
  TreeBuilder builder(EntryLimit(), watch);
  if (!builder.Add(root, root)) {
    GotError(InvalidDrive);
    return false;
  }
  builder.AddChildren(root, 1);
  if (watch.Stopped()) {
    stopped_ = true;
    return false;
  }
  if (builder.Full) GotError(TooManyFiles);
  paths_ = std::move(builder.Paths);
  SetItems(std::move(builder.Items));
  return true;
}

std::string DirectoryTree::PickDestination(char drive) {
  drive = UpperChar(drive);
  if (!BuildTree(drive)) return {};
  std::string current = dos::CurrentDirectory(drive);
  // The bare "C:" needs its backslash to equal the root's path in paths_.
  if (current.size() == 2) current += '\\';
  auto at = std::find(paths_.begin(), paths_.end(), current);
  if (at != paths_.end()) {
    uint16_t n = uint16_t(at - paths_.begin() + 1);
    MarkItem(n);
    SetCurrent(n);
  }
  Process();
  // Process gives CmdSelect only for a list with items, so Current() is at least 1 here.
  return GetLastCommand() == CmdSelect ? paths_[Current() - 1] : std::string();
}

}  // namespace toolkit
