/*
 * Answers the information command with one line about the highlighted entry. ShowPictureInfo deals
 * with folders first, then has the file read and reports a failure or a file of another kind. For
 * a GIF file, PictureInfoText joins the facts read from the picture with the size and date of its
 * list entry.
 */
#include "shell/info.h"

#include <cstdio>
#include <vector>

#include "platform/dos.h"
#include "shell/browser.h"
#include "shell/status.h"
#include "toolkit/screen.h"

namespace shell {

namespace {

// Tenths of a second, as "3.4 s".
std::string SecondsText(uint32_t ms) {
  // The tenths are cut, not rounded: 3456 ms gives 3 and 456 / 100 = 4, so "3.4 s".
  return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

// Bytes up to 9999, then kilobytes and megabytes rounded up, as the list
// rounds its sizes.
std::string SizeText(int32_t size) {
  // Widened first, since rounding up a size near the 32-bit limit would overflow. 10000 bytes
  // become 11023 / 1024, so "10 KB".
  const int64_t bytes = size;
  if (bytes < 10000) return std::to_string(bytes) + " bytes";
  if (bytes < 10000 * 1024) return std::to_string((bytes + 1023) / 1024) + " KB";
  return std::to_string((bytes + 1024 * 1024 - 1) / (1024 * 1024)) + " MB";
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

}  // namespace

// The high word holds the years since 1980, month and day, the low word the time; 0x58616000 is
// "2024-03-01 12:00". The seconds are dropped.
std::string DateText(uint32_t packed) {
  const unsigned date = packed >> 16, time = packed & 0xFFFF;
  char text[20];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", 1980 + (date >> 9), (date >> 5) & 15, date & 31,
                time >> 11, (time >> 5) & 63);
  return text;
}

std::string PictureInfoText(const toolkit::DirEntry& entry, const viewer::PictureInfoRecord& info, size_t width) {
  std::string screen = std::to_string(info.LogicalWidth) + "x" + std::to_string(info.LogicalHeight);
  // A count of zero leaves the colours out.
  if (info.ColorCount != 0) screen.append(" ").append(std::to_string(info.ColorCount)).append(" colours");
  std::vector<std::string> parts{screen};
  if (info.Animation) parts.push_back(std::to_string(info.Images) + " frames " + SecondsText(info.LoopMs));
  else if (info.Images != 1) parts.push_back(std::to_string(info.Images) + " images");
  if (info.Interlaced) parts.push_back("interlaced");
  if (info.Comments) parts.push_back("comments");
  if (!info.Complete) parts.push_back("ends early");
  parts.push_back(SizeText(entry.Size));
  const std::string date = DateText(entry.Time);
  parts.push_back(date);
  std::string text = Joined(parts);
  if (text.size() <= width) return text;
  // The date must stay the last part for this. Dropping the time saves six characters, and a text
  // still too wide is returned as it is.
  parts.back() = date.substr(0, date.find(' '));
  return Joined(parts);
}

void ShowPictureInfo(uint8_t) {
  const uint16_t n = DirList->Current();
  const toolkit::DirEntry& entry = DirList->Entry(n);
  // Folders are answered before any read; a time of zero counts as no date.
  if (entry.Attr & dos::Directory)
    return ShowMessage(entry.Name + ": folder" + (entry.Time != 0 ? ", " + DateText(entry.Time) : ""));
  viewer::PictureInfoRecord info;
  if (uint16_t error = viewer::ReadPictureInfo(DirList->EntryPath(n), info)) {
    const std::string name = entry.Name;  // the entry goes when the folder is read again
    ReportFailure("Cannot read " + name + ": " + DosErrorText(error));
    if (error == dos::InvalidDiskChange) ReadDirectoryAgain({name});
    return;
  }
  if (!info.IsGif) return ReportFailure(entry.Name + " is not a GIF file");
  ShowMessage(PictureInfoText(entry, info, toolkit::Screen.Columns));
}

}  // namespace shell
