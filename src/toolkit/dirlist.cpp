/*
 * Fills a pick list with the entries of one DOS directory. SetMask fixes directory and mask, then
 * reads: Collect gathers the entries through Search, and Arrange sorts them, builds the rows and
 * hands them to the base class. Entry n is entries_[n - 1] and also row n of the base, so sorting
 * and removal must change both alike. Tags, highlight and block start cross a rearrangement by
 * name, taken by MarksNow and put back by Arrange.
 */
#include "toolkit/dirlist.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/dos.h"
#include "toolkit/errors.h"
#include "toolkit/strings.h"

namespace toolkit {

namespace {

bool IsDirectory(const DirEntry& entry) { return entry.Attr & dos::Directory; }

bool IsParent(const DirEntry& entry) { return entry.Name == ".."; }

// Directories first, then by the order; by name in ascending byte order
// where the order ties. Outside the name order the parent entry leads its
// group.
bool SortsBefore(const DirEntry& a, const DirEntry& b, SortOrder order) {
  if (IsDirectory(a) != IsDirectory(b)) return IsDirectory(a);
  // In the name order the parent gets no lead: "!A" sorts before "..", as '!' is the lower byte.
  if (order != SortOrder::ByName && IsParent(a) != IsParent(b)) return IsParent(a);
  if (order == SortOrder::NewestFirst && a.Time != b.Time) return a.Time > b.Time;
  if (order == SortOrder::LargestFirst && a.Size != b.Size) return a.Size > b.Size;
  return a.Name < b.Name;
}

}  // namespace

std::string ShortenedHeader(std::string_view path) {
  if (path.size() <= 28) return std::string(path);
  // 2 + 3 + 23 makes 28 again: a path of 40 characters loses the 15 that follow its first two.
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
  // Entries found before a real error stay in the list: DOS error 21 is reported as 20021, and
  // what was read so far is still shown.
  if (!SearchEnded(result)) GotError(ListErrorOf(result));
}

void DirectoryList::ReadDirectory() {
  Arrange(Collect(), {});
  // Two directories ahead of the first file put the highlight on 3; without a file it stays as
  // Arrange left it.
  auto file = std::find_if(entries_.begin(), entries_.end(),
                           [](const DirEntry& e) { return !(e.Attr & (dos::Directory | dos::VolumeLabel)); });
  if (file != entries_.end()) SetCurrent(uint16_t(file - entries_.begin() + 1));
}

void DirectoryList::ReadAgain(std::string highlight) {
  const uint16_t place = Current();
  Marks marks = MarksNow();
  if (!highlight.empty()) marks.current = std::move(highlight);
  Arrange(Collect(), marks);
  // With entry 5 gone and 3 entries left, the highlight goes to 3, the lower of the two.
  if (EntryName(Current()) != marks.current) SetCurrent(std::min(place, Count()));
}

std::vector<DirEntry> DirectoryList::Collect() {
  std::vector<DirEntry> found, files;
  Search(found, files);
  bool root = directory_.size() <= 3;
  bool hasParent = std::any_of(found.begin(), found.end(), IsParent);
  DirEntry parent{dos::Directory, 0, 0, ".."};
  // Search may have dropped ".." through exclude_, so a missing parent does not settle it and
  // exclude_ is asked again.
  if (!root && !hasParent && !(exclude_ && exclude_(parent, directory_))) found.push_back(parent);
  // A full list keeps the directories first, then the files in search order.
  if (found.size() + files.size() > EntryLimit()) {
    GotError(TooManyFiles);
    // With a limit of 100, 30 directories and 90 files leave 30 and 70. The cut comes before the
    // sort, so what goes is what the search gave last.
    found.resize(std::min<size_t>(found.size(), EntryLimit()));
    files.resize(EntryLimit() - found.size());
  }
  found.insert(found.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
  if (found.empty()) GotError(ListErrorOf(dos::NoMoreFiles));
  return found;
}

void DirectoryList::Arrange(std::vector<DirEntry> entries, const Marks& marks) {
  const SortOrder order = Order();
  std::sort(entries.begin(), entries.end(),
            [order](const DirEntry& a, const DirEntry& b) { return SortsBefore(a, b, order); });
  const std::set<std::string> tags(marks.tagged.begin(), marks.tagged.end());
  std::vector<PickItem> items(entries.size());
  uint16_t highlight = 0, blockStart = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    items[i].Text = format_ ? format_(entries[i], items[i].ColorRow) : entries[i].Name;
    items[i].Taggable = !IsDirectory(entries[i]);
    // A directory never gets a tag, even under the name of a file tagged before.
    items[i].Tagged = items[i].Taggable && tags.contains(entries[i].Name);
    if (!marks.current.empty() && entries[i].Name == marks.current) highlight = uint16_t(i + 1);
    if (!marks.blockStart.empty() && entries[i].Name == marks.blockStart) blockStart = uint16_t(i + 1);
  }
  entries_ = std::move(entries);
  SetItems(std::move(items));
  // Both numbers count the new rows, so the rows have to be in place first.
  SetCurrent(highlight);
  SetBlockStart(blockStart);
}

DirectoryList::Marks DirectoryList::MarksNow() const {
  // A highlight or block start out of range gives an empty name, which Arrange takes as no mark.
  Marks marks{{}, EntryName(Current()), EntryName(BlockStart())};
  for (uint16_t n = FirstTagged(); n <= Count(); n = NextTagged(n)) marks.tagged.push_back(EntryName(n));
  return marks;
}

SortOrder DirectoryList::Order() const {
  auto order = orders_.find(directory_);
  return order == orders_.end() ? SortOrder::ByName : order->second;
}

void DirectoryList::SetOrder(SortOrder order) {
  orders_[directory_] = order;
  // Names come from entries_, so the marks must be taken before the next line empties it; the
  // order is stored first because Arrange looks it up.
  const Marks marks = MarksNow();
  Arrange(std::exchange(entries_, {}), marks);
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
  // One pass with two cursors: numbers 2 and 4 out of five entries keep 1, 3 and 5, moved down to
  // places 1 to 3. A number out of ascending order would be passed over and its entry kept.
  size_t kept = 0;
  auto removed = numbers.begin();
  for (size_t i = 0; i < entries_.size(); ++i) {
    while (removed != numbers.end() && *removed < i + 1) ++removed;
    if (removed != numbers.end() && *removed == i + 1) continue;
    if (kept != i) entries_[kept] = std::move(entries_[i]);
    ++kept;
  }
  entries_.resize(kept);
  RemoveItems(numbers);
}

bool DirectoryList::ChangeDirectory(std::string_view path) {
  uint16_t result = 0;
  if (path.size() >= 2 && path[1] == ':') result = dos::SetCurrentDrive(UpperChar(path[0]));
  // A refused drive skips the directory change, and either failure is reported as path not found.
  // The list stays on its own directory.
  if (result == 0) result = dos::ChangeDirectory(path);
  if (result == 0) return true;
  GotError(PathNotFound);
  return false;
}

}  // namespace toolkit
