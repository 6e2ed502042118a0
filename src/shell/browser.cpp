#include "shell/browser.h"

#include <new>
#include <optional>

#include "platform/dos.h"
#include "shell/commands.h"
#include "shell/help.h"
#include "shell/startup.h"
#include "shell/status.h"
#include "toolkit/errors.h"
#include "toolkit/screen.h"
#include "toolkit/strings.h"

namespace shell {

std::unique_ptr<toolkit::DirectoryList> DirList;
std::unique_ptr<toolkit::DirectoryTree> PathList;

namespace {

using toolkit::ColorPair;

// The program's colour set: frame, header, scroll bar, slider, entries by
// colour row, highlighted entries by colour row.
constexpr toolkit::ColorSet BrowserColors = {
    ColorPair{0x1B, 0x07},
    ColorPair{0x1E, 0x0F},
    ColorPair{0x1B, 0x07},
    ColorPair{0x1F, 0x0F},
    {ColorPair{0x1B, 0x07}, ColorPair{0x1F, 0x0F}},
    {ColorPair{0x2F, 0x70}, ColorPair{0x2F, 0x70}},
};

// All six attribute bits, so hidden, system and directory entries are found too; ExcludeEntry then
// drops the unwanted ones.
constexpr uint8_t SearchAttributes = 0x3F;
constexpr std::string_view GifMask = "*.GIF";
// Eight characters of name, two blanks, four of size and the "k".
constexpr uint8_t EntryWidth = 15;
constexpr uint8_t TagMarker = 0x04;

// Entry budgets far beyond any real picture folder or drive.
constexpr uint16_t DirListEntries = 65000;
constexpr uint16_t PathListEntries = 65000;

// Rounds up, so 1 byte shows as 1 and 1025 bytes as 2. The sum is made in 64 bits because adding
// 1023 could overflow an int32_t.
std::string SizeText(int32_t size) {
  int64_t kilobytes = (int64_t(size) + 1023) / 1024;
  if (kilobytes > 9999) return "****";
  std::string digits = std::to_string(kilobytes);
  return std::string(4 - digits.size(), ' ') + digits;
}

constexpr uint16_t LongNameRow = 4;
constexpr uint8_t LongNameAttr = 0x0F;

// The path whose long name row 4 shows, so that a redraw of the list asks
// DOS again only when the highlight is on another entry; none before the
// list's first draw.
std::optional<std::string> LongNameShown;

// The long name of the entry at path (its DOS name dosName) on row 4, cut
// in the middle to the row's width; blank for a name that is its own DOS
// name.
void WriteLongName(const std::string& path, const std::string& dosName) {
  std::string name;
  if (!path.empty() && dos::GetLongName(path, name) == 0) name = name.substr(name.find_last_of('\\') + 1);
  if (toolkit::UpperCase(name) == dosName) name.clear();
  toolkit::WriteString(LongNameRow, 1, LongNameAttr, ShortenedInMiddle(name, toolkit::Screen.Columns));
}

// The list's highlighted entry's long name.
void ShowLongName(uint16_t current) {
  std::string path = current == 0 ? "" : DirList->EntryPath(current);
  if (path == LongNameShown) return;
  LongNameShown = path;
  WriteLongName(path, DirList->EntryName(current));
}

// The tree's highlighted folder's, in the same row, so that folders known
// by aliases can be told apart; the list's is written again once it is
// drawn next.
void ShowFolderLongName(uint16_t current) {
  LongNameShown.reset();
  const std::string path = current == 0 ? "" : PathList->Path(current);
  WriteLongName(path, path.substr(path.find_last_of("\\:") + 1));
}

}  // namespace

// A longer text needs a width of at least 3, or the subtraction wraps. At width 10 it keeps 3
// characters, the dots and the last 4.
std::string ShortenedInMiddle(std::string_view text, size_t width) {
  std::string out;
  if (text.size() <= width) {
    out = text;
  } else {
    const size_t head = (width - 3) / 2;
    out = std::string(text.substr(0, head)) + "..." + std::string(text.substr(text.size() - (width - 3 - head)));
  }
  out.resize(width, ' ');
  return out;
}

std::string FormatEntry(const toolkit::DirEntry& entry, uint8_t& colorRow) {
  if (entry.Attr & dos::Directory) {
    colorRow = 1;
    return "<" + entry.Name + ">";
  }
  colorRow = 0;
  std::string base = entry.Name.substr(0, entry.Name.find('.'));
  // Pads short names to 8 so the sizes line up, but never cuts a longer one.
  base.resize(std::max<size_t>(base.size(), 8), ' ');
  return base + "  " + SizeText(entry.Size) + "k";
}

bool ExcludeEntry(const toolkit::DirEntry& entry, std::string_view directory) {
  // The directory ends in a backslash, so only a root such as "C:\" has a colon just before it.
  bool root = directory.size() >= 2 && directory[directory.size() - 2] == ':';
  return entry.Name == "." || (entry.Attr & dos::VolumeLabel) || (entry.Name == ".." && root) ||
         (!(entry.Attr & dos::Directory) && entry.Size == 0);
}

uint16_t CreateDirList() {
  DirList.reset(new (std::nothrow) toolkit::DirectoryList(CommandMap));
  return DirList ? 0 : toolkit::InsufficientMemory;
}

uint16_t CreatePathList() {
  PathList.reset(new (std::nothrow) toolkit::DirectoryTree);
  return PathList ? 0 : toolkit::InsufficientMemory;
}

void ConfigureDirList() {
  DirList->SetWindow(2, 6, 77, 21);
  DirList->SetColors(BrowserColors);
  DirList->SetEntryLimit(DirListEntries);
  DirList->SetCommandProcessor(CommandMap);
  DirList->SetScrollBar(true);
  DirList->SetFormat(FormatEntry, EntryWidth);
  DirList->SetExclude(ExcludeEntry);
  DirList->SetMultipleChoice(TagMarker, ' ');
  DirList->SetClickProc(MenuCommandAt);
  DirList->SetHighlightHook(ShowLongName);
  DirList->SetHelp(ShowHelp);
  // Forgets the name shown, so the next highlight draws row 4 again.
  LongNameShown.reset();
}

void ConfigurePathList() {
  PathList->SetWindow(58, 6, 77, 21);
  PathList->SetColors(BrowserColors);
  PathList->SetEntryLimit(PathListEntries);
  PathList->SetHighlightHook(ShowFolderLongName);
}

namespace {

// One read of the list's folder, with the reading message on the status row
// while it lasts, and what went wrong after it. Row 4 asks DOS again: a
// name may lead to another file now.
template <typename Read>
void ReadWithMessage(Read read) {
  toolkit::WriteString(25, 28, 0x8E, "<< Reading Directory >>");
  read();
  LongNameShown.reset();
  toolkit::WriteRepeated(25, 28, 0x0F, ' ', 23);
  uint16_t error = DirList->GetLastError();
  if (error == toolkit::TooManyFiles)
    ShowMessage("Too many files: the first " + std::to_string(DirList->Count()) + " shown");
  else if (error > toolkit::DosErrorBase && error != toolkit::ListErrorOf(dos::NoMoreFiles))
    ShowMessage("Cannot read " + DirList->Directory() + ": " + DosErrorText(uint16_t(error - toolkit::DosErrorBase)));
}

struct OrderName {
  toolkit::SortOrder Order;
  std::string_view Text;
};
// The orders in the order O goes through them.
constexpr OrderName Orders[] = {
    {toolkit::SortOrder::ByName, "Sorted by name"},
    {toolkit::SortOrder::NewestFirst, "Sorted newest first"},
    {toolkit::SortOrder::LargestFirst, "Sorted largest first"},
};

}  // namespace

void ReadCurrentDirectory() {
  ReadWithMessage([] { DirList->SetMask(GifMask, SearchAttributes); });
}

void ReadAgain(uint8_t) {
  ReadWithMessage([] { DirList->ReadAgain(); });
}

void ReadAgainAt(const std::string& name) {
  ReadWithMessage([&name] { DirList->ReadAgain(name); });
}

void NextOrder(uint8_t) {
  size_t next = 0;
  while (Orders[next].Order != DirList->Order()) ++next;
  const OrderName& order = Orders[(next + 1) % std::size(Orders)];
  DirList->SetOrder(order.Order);
  ShowMessage(std::string(order.Text) + ", folders first");
}

uint32_t CountTagged() {
  uint32_t count = 0;
  for (uint16_t n = DirList->FirstTagged(); n <= DirList->Count(); n = DirList->NextTagged(n)) ++count;
  return count;
}

void ReadDirectoryAgain(const std::set<std::string>& changed) {
  const std::unique_ptr<toolkit::ScreenCopy> status =
      toolkit::SaveRectangle(1, toolkit::Screen.Rows, toolkit::Screen.Columns, toolkit::Screen.Rows);
  ReadAgain(CmdReadAgain);
  if (status) toolkit::RestoreRectangle(*status);
  for (uint16_t n = DirList->FirstTagged(); n <= DirList->Count(); n = DirList->NextTagged(n))
    if (changed.contains(DirList->EntryName(n))) DirList->Untag(n);
}

// Only CmdToggleTag removes an existing tag. The highlight moves down except on the last entry.
void TagCurrentEntry(uint8_t command) {
  uint16_t n = DirList->Current();
  if (!DirList->IsTagged(n)) DirList->Tag(n);
  else if (command == CmdToggleTag) DirList->Untag(n);
  if (n < DirList->Count()) DirList->FeedCommand(toolkit::CmdDown);
}

// Going up through ".." highlights the folder just left.
void EnterDirectory(const std::string& path) {
  std::string left;
  if (path.ends_with("\\..")) {
    std::string_view directory = DirList->Directory();
    directory.remove_suffix(1);
    left = directory.substr(directory.find_last_of('\\') + 1);
  }
  if (!DirList->ChangeDirectory(path)) return ShowMessage("Cannot open " + path);
  ReadCurrentDirectory();
  for (uint16_t n = 1; !left.empty() && n <= DirList->Count(); ++n)
    if (DirList->EntryName(n) == left && (DirList->Entry(n).Attr & dos::Directory)) DirList->SetCurrent(n);
}

void EnterParent(uint8_t) {
  // A root path such as "C:\" has three characters, so nothing happens there.
  if (DirList->Directory().size() > 3) EnterDirectory(DirList->Directory() + "..");
}

}  // namespace shell
