// The lists' error numbers and the error handler's tone.
#pragma once
#include <cstdint>

#include "platform/dos.h"

namespace toolkit {

enum ListErrors : uint16_t {
  NoError = 0,
  InsufficientMemory = 8,
  // A DOS error e while reading a directory is 20000 + e: 20002 file not
  // found, 20003 path not found, 20015 invalid drive, 20018 no matching
  // files, 20021 drive not ready.
  DosErrorBase = 20000,
  PathNotFound = DosErrorBase + dos::PathNotFound,    // also a refused change of directory
  InvalidDrive = DosErrorBase + dos::InvalidDrive,    // also a drive whose tree cannot be read
  DriveNotReady = DosErrorBase + dos::DriveNotReady,  // a drive whose folder was removed
  TooManyFiles = 22200,
  NoItemsToPick = 28200,
};

// The list error of a DOS error met while reading a directory.
constexpr uint16_t ListErrorOf(uint16_t dosError) { return uint16_t(DosErrorBase + dosError); }

// DOS's answers to a directory search that has no (more) entries to give:
// the search has ended, nothing went wrong.
inline bool SearchEnded(uint16_t result) { return result == dos::NoMoreFiles || result == dos::FileNotFound; }

// The error handler's signal: 700 Hz for 100 ms.
void ErrorTone();

}  // namespace toolkit
