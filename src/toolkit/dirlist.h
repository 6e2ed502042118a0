// The directory pick list: the sub-directories and the files matching a mask
// of one directory, sorted, shown through the program's format procedure.
#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/picklist.h"

namespace toolkit {

// One directory entry as the list keeps it.
struct DirEntry {
  uint8_t Attr = 0;
  uint32_t Time = 0;
  int32_t Size = 0;
  std::string Name;  // upper case, at most 12 characters
};

// The display text of an entry and its colour row (0 or 1).
using FormatProc = std::string (*)(const DirEntry& entry, uint8_t& colorRow);
// True leaves the entry out; directory is the list's, with its trailing '\'.
using ExcludeProc = bool (*)(const DirEntry& entry, std::string_view directory);

// A header text: a path longer than 28 characters shows as its first two
// characters, "..." and its last 23.
std::string ShortenedHeader(std::string_view path);

// The order of the entries inside each group (directories first, then
// files); entries that tie go by name.
enum class SortOrder : uint8_t { ByName, NewestFirst, LargestFirst };

class DirectoryList : public PickList {
 public:
  using PickList::PickList;

  void SetFormat(FormatProc format, uint8_t width);
  void SetExclude(ExcludeProc exclude) { exclude_ = exclude; }

  // Sets the mask and the DOS attribute set and reads the directory anew. A
  // mask without a directory applies to the current directory of the current
  // drive.
  void SetMask(std::string_view mask, uint8_t attributes);
  void ReadDirectory();
  // Reads the directory again: entries still there keep their tags and a
  // block's start, and the highlight goes to the entry named highlight, by
  // default its own entry, or stays on its place when that is gone.
  void ReadAgain(std::string highlight = {});

  // The order of the list's directory, kept for each directory it is set
  // for as long as the list lives; setting it sorts the entries at once,
  // each keeping its tag and a block's start, the highlight on the same
  // entry.
  SortOrder Order() const;
  void SetOrder(SortOrder order);

  // The full mask path ("C:\PICS\*.GIF") and its directory ("C:\PICS\").
  const std::string& MaskPath() const { return maskPath_; }
  const std::string& Directory() const { return directory_; }

  const DirEntry& Entry(uint16_t n) const { return entries_[n - 1]; }
  // Empty for a number out of range.
  std::string EntryName(uint16_t n) const;
  // The list's directory followed by the entry's name.
  std::string EntryPath(uint16_t n) const;

  // Takes entries out of the list; the files are not touched. RemoveEntries
  // takes entry numbers in ascending order and costs one pass over the list.
  void RemoveEntry(uint16_t n);
  void RemoveEntries(std::span<const uint16_t> numbers);

  // Makes path the DOS current directory (of its drive, which becomes the
  // current drive); "Path not found" with the error tone when DOS refuses.
  bool ChangeDirectory(std::string_view path);

 private:
  void Search(std::vector<DirEntry>& directories, std::vector<DirEntry>& files);
  // The directory's entries as the list takes them, unsorted.
  std::vector<DirEntry> Collect();
  // What stays on its entry, by name, when the entries are arranged anew.
  struct Marks {
    std::vector<std::string> tagged;
    std::string current;
    std::string blockStart;
  };
  Marks MarksNow() const;
  // Shows the entries in the directory's order with the marks on the
  // entries of their names, those that are there.
  void Arrange(std::vector<DirEntry> entries, const Marks& marks);

  FormatProc format_ = nullptr;
  ExcludeProc exclude_ = nullptr;
  std::string mask_ = "*.*";
  uint8_t attributes_ = 0;
  std::string maskPath_;
  std::string directory_;
  std::vector<DirEntry> entries_;
  std::map<std::string, SortOrder> orders_;  // by directory; ByName when absent
};

}  // namespace toolkit
