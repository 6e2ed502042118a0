// DOS file services. Paths are DOS paths ("C:\PICS\A.GIF", "..\B.GIF",
// "A.GIF"); results are DOS error codes, 0 for success (2 file not found,
// 3 path not found, 5 access denied, 6 invalid handle, 15 invalid drive,
// 18 no more files).
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace dos {

enum Attribute : uint8_t {
  ReadOnly = 0x01, Hidden = 0x02, System = 0x04, VolumeLabel = 0x08, Directory = 0x10, Archive = 0x20,
};

// One entry of a directory search, as DOS gives it.
struct SearchRec {
  uint8_t Attr = 0;
  uint32_t Time = 0;  // packed: date in the high word, time in the low word
  int32_t Size = 0;
  std::string Name;   // 8.3, upper case
  // The search's own state.
  uint32_t position = 0;
  std::string directory;
  std::string mask;
  uint8_t attributes = 0;
};

using Handle = uint16_t;

// Drives: letter to host folder. No DOS path reaches outside its drive's folder.
void MapDrive(char letter, const std::filesystem::path& folder);
void UnmapAllDrives();
bool DriveMapped(char letter);
char CurrentDrive();
uint16_t SetCurrentDrive(char letter);
// The current directory of a drive as a full DOS path: "C:\PICS".
std::string CurrentDirectory(char letter);
uint16_t ChangeDirectory(std::string_view path);
// The host path behind a DOS path (empty when it does not resolve).
std::filesystem::path HostPath(std::string_view path);

// Directory search: mask with wildcards, attribute set as DOS takes it.
uint16_t FindFirst(std::string_view pathMask, uint8_t attributes, SearchRec& rec);
uint16_t FindNext(SearchRec& rec);

uint16_t GetAttributes(std::string_view path, uint8_t& attr);
uint16_t DeleteFile(std::string_view path);

uint16_t OpenRead(std::string_view path, Handle& handle);
uint16_t Read(Handle handle, uint8_t* buffer, uint16_t count, uint16_t& got);
uint16_t Close(Handle handle);

// The environment.
std::string GetEnv(std::string_view name);

}  // namespace dos
