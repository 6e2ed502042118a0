// The lists' error numbers and the error handler's tone.
#pragma once
#include <cstdint>

namespace toolkit {

enum ListErrors : uint16_t {
  NoError = 0,
  InsufficientMemory = 8,
  // A DOS error e while reading a directory is 20000 + e: 20002 file not
  // found, 20003 path not found, 20015 invalid drive, 20018 no matching
  // files, 20152 drive not ready.
  DosErrorBase = 20000,
  PathNotFound = 20003,   // also a refused change of directory
  InvalidDrive = 20015,   // also a drive whose tree cannot be read
  DriveNotReady = 20021,  // a drive whose folder was removed
  TooManyFiles = 22200,
  NoItemsToPick = 28200,
};

// DOS's answers to a directory search that has no (more) entries to give:
// the search has ended, nothing went wrong.
constexpr uint16_t DosFileNotFound = 2;
constexpr uint16_t DosNoMoreFiles = 18;
inline bool SearchEnded(uint16_t result) { return result == DosNoMoreFiles || result == DosFileNotFound; }

// The error handler's signal: 700 Hz for 100 ms.
void ErrorTone();

}  // namespace toolkit
