// Directory search: FindFirst and FindNext over one folder's entries. The
// entries of the latest search are kept, so that a search costs one read of
// the folder however many entries it hands out.
#include "machine/dos/dos_state.h"
#include "machine/dos/names.h"
#include "platform/dos.h"

namespace dos {
namespace {

// Normal entries always match; hidden, system and directory entries only
// when the search asks for them.
bool AttributesMatch(uint8_t entry, uint8_t wanted) {
  constexpr uint8_t kSpecial = Hidden | System | Directory;
  return (entry & kSpecial & ~wanted) == 0;
}

uint16_t Continue(SearchRec& rec, const std::vector<FolderEntry>& entries) {
  while (rec.Position < entries.size()) {
    const FolderEntry& entry = entries[rec.Position++];
    if (!AttributesMatch(entry.attr, rec.Attributes) || !MatchesMask(entry.dos, rec.Mask)) continue;
    rec.Attr = entry.attr;
    rec.Time = entry.time;
    rec.Size = entry.size;
    rec.Name = entry.dos;
    return 0;
  }
  return NoMoreFiles;
}

}  // namespace

uint16_t FindFirst(std::string_view pathMask, uint8_t attributes, SearchRec& rec) {
  size_t split = pathMask.find_last_of("\\/:");
  std::string_view folderPart = split == std::string_view::npos ? std::string_view() : pathMask.substr(0, split + 1);
  std::string_view maskPart = split == std::string_view::npos ? pathMask : pathMask.substr(split + 1);
  DosPath folder;
  if (uint16_t error = ParsePath(folderPart, folder)) return error;
  DosState& state = State();
  ++state.searches;
  if (uint16_t error = ReadFolder(folder, state.searchEntries)) return error;
  rec = SearchRec{};
  rec.Search = state.searches;
  rec.Directory = FormatPath(folder);
  rec.Mask = UpperCase(maskPart);
  rec.Attributes = attributes;
  if (maskPart.empty()) return NoMoreFiles;
  return Continue(rec, state.searchEntries);
}

uint16_t FindNext(SearchRec& rec) {
  DosState& state = State();
  if (rec.Search == state.searches && rec.Search != 0) return Continue(rec, state.searchEntries);
  DosPath folder;
  std::vector<FolderEntry> entries;
  if (ParsePath(rec.Directory, folder) != 0 || ReadFolder(folder, entries) != 0) return NoMoreFiles;
  return Continue(rec, entries);
}

}  // namespace dos
