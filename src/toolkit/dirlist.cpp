/*
 * Reads one folder into a sorted pick list. SetMask settles folder and mask and calls
 * ReadDirectory, which has Search collect the entries, adds a parent entry where one is missing,
 * sorts, and passes the display texts to the base list. entries_ and the base list's items run in
 * step, so one number means the same entry in both, and the removing methods must change both.
 */
#include "toolkit/dirlist.h"

#include <algorithm>

#include "platform/dos.h"
#include "toolkit/errors.h"
#include "toolkit/strings.h"

namespace toolkit {

namespace {

bool IsDirectory(const DirEntry& entry) { return entry.Attr & dos::Directory; }

// Directories first, then by name in ascending byte order.
bool SortsBefore(const DirEntry& a, const DirEntry& b) {
  if (IsDirectory(a) != IsDirectory(b)) return IsDirectory(a);
  return a.Name < b.Name;
}

}  // namespace

std::string ShortenedHeader(std::string_view path) {
  if (path.size() <= 28) return std::string(path);
  // The parts add up to 2 + 3 + 23 = 28 characters, the longest path that is shown whole.
  return std::string(path.substr(0, 2)) + "..." + std::string(path.substr(path.size() - 23));
}

void DirectoryList::SetFormat(FormatProc format, uint8_t width) {
  format_ = format;
  SetItemWidth(width);
}

void DirectoryList::SetMask(std::string_view mask, uint8_t attributes) {
  const std::string_view directory = DirectoryOf(mask);
  directory_ = directory.empty() ? dos::CurrentDirectory(dos::CurrentDrive()) : std::string(directory);
  directory_ = WithBackslash(UpperCase(directory_));
  // Mask and entry names are both put in upper case before MatchesMask compares them.
  mask_ = UpperCase(mask.substr(directory.size()));
  attributes_ = attributes;
  maskPath_ = directory_ + mask_;
  std::string header(1, ' ');
  header += ShortenedHeader(maskPath_);
  header += ' ';
  SetHeader(std::move(header));
  ReadDirectory();
}

// One search of every entry: the sub-directories whatever their names and
// the other entries that match the mask (the same entries as a search for
// the folders and one by the mask, in one read of the folder).
void DirectoryList::Search(std::vector<DirEntry>& directories, std::vector<DirEntry>& files) {
  dos::SearchRec rec;
  uint16_t result = dos::FindFirst(directory_ + "*.*", attributes_, rec);
  for (; result == 0; result = dos::FindNext(rec)) {
    DirEntry entry{rec.Attr, rec.Time, rec.Size, UpperCase(rec.Name)};
    if (!IsDirectory(entry) && !MatchesMask(entry.Name, mask_)) continue;
    if (exclude_ && exclude_(entry, directory_)) continue;
    (IsDirectory(entry) ? directories : files).push_back(std::move(entry));
  }
  // After a real search error the entries found so far still go into the list.
  if (!SearchEnded(result)) GotError(uint16_t(DosErrorBase + result));
}

void DirectoryList::ReadDirectory() {
  std::vector<DirEntry> found, files;
  Search(found, files);
  // A root such as "C:\" has three characters and gets no parent entry.
  bool root = directory_.size() <= 3;
  bool hasParent = std::any_of(found.begin(), found.end(), [](const DirEntry& e) { return e.Name == ".."; });
  DirEntry parent{dos::Directory, 0, 0, ".."};
  if (!root && !hasParent && !(exclude_ && exclude_(parent, directory_))) found.push_back(parent);
  // A full list keeps the directories first, then the files in search order.
  if (found.size() + files.size() > EntryLimit()) {
    GotError(TooManyFiles);
    // With a limit of 100, 30 directories and 90 files keep 70 files. The directories are cut
    // first, so the subtraction below cannot go under zero.
    found.resize(std::min<size_t>(found.size(), EntryLimit()));
    files.resize(EntryLimit() - found.size());
  }
  found.insert(found.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
  // A parent entry alone is enough to avoid this error.
  if (found.empty()) GotError(uint16_t(DosErrorBase + DosNoMoreFiles));
  std::sort(found.begin(), found.end(), SortsBefore);

  std::vector<PickItem> items(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    items[i].Text = format_ ? format_(found[i], items[i].ColorRow) : found[i].Name;
    items[i].Taggable = !IsDirectory(found[i]);
  }
  entries_ = std::move(found);
  SetItems(std::move(items));
  auto file = std::find_if(entries_.begin(), entries_.end(),
                           [](const DirEntry& e) { return !(e.Attr & (dos::Directory | dos::VolumeLabel)); });
  // SetItems has put the highlight on entry 1; it moves to the first file, or stays there when the
  // list holds none. Entry numbers start at 1, hence the + 1.
  if (file != entries_.end()) SetCurrent(uint16_t(file - entries_.begin() + 1));
}

std::string DirectoryList::EntryName(uint16_t n) const {
  return n >= 1 && n <= entries_.size() ? entries_[n - 1].Name : std::string();
}

std::string DirectoryList::EntryPath(uint16_t n) const { return directory_ + EntryName(n); }

void DirectoryList::RemoveEntry(uint16_t n) {
  if (n < 1 || n > entries_.size()) return;
  entries_.erase(entries_.begin() + (n - 1));
  RemoveItem(n);
}

void DirectoryList::RemoveEntries(std::span<const uint16_t> numbers) {
  size_t kept = 0;
  auto removed = numbers.begin();
  for (size_t i = 0; i < entries_.size(); ++i) {
    while (removed != numbers.end() && *removed < i + 1) ++removed;
    // Both sequences ascend, so one forward pass is enough: numbers 2 and 4 out of five entries
    // leave 1, 3 and 5 in order.
    if (removed != numbers.end() && *removed == i + 1) continue;
    // An entry already in its place is not moved onto itself, which could lose its name.
    if (kept != i) entries_[kept] = std::move(entries_[i]);
    ++kept;
  }
  entries_.resize(kept);
  RemoveItems(numbers);
}

bool DirectoryList::ChangeDirectory(std::string_view path) {
  uint16_t result = 0;
  if (path.size() >= 2 && path[1] == ':') result = dos::SetCurrentDrive(UpperChar(path[0]));
  if (result == 0) result = dos::ChangeDirectory(path);
  if (result == 0) return true;
  // Every refusal gets this one code, whatever DOS answered for the drive or the path.
  GotError(PathNotFound);
  return false;
}

}  // namespace toolkit
