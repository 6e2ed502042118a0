// The file copy service: copies one file through the caller's buffer.
#pragma once
#include <cstdint>
#include <string_view>

namespace toolkit {

// The results of CopyFile.
enum CopyResults : uint16_t {
  CopyDone = 0,
  CopySourceFailed = 1,  // reading the source's attributes or opening it failed
  CopyCreateFailed = 2,  // the destination cannot be made: read-only, a folder, the source itself
  CopyReadFailed = 3,
  CopyWriteFailed = 4,  // a write error, fewer bytes written than read, or the flush failed
  CopyGetTimeFailed = 5,
  CopySetTimeFailed = 6,   // setting the date and time failed
  CopyCloseFailed = 7,     // putting the destination in place with its attributes failed
  CopySourceChanged = 8,   // the source's entry went away or is another file since it was listed
  MoveSourceKept = 9,      // a move's copy is in place, its source could not be removed
  CopyNameTaken = 10,      // the destination is a file this run of copies put there (dos::StartCopyRun)
  CopyFolderChanged = 11,  // a folder on the destination's way is another one since it was listed
};

// Copies source into destination (both DOS paths) in pieces of at most
// size bytes through buffer; the destination gets the source's date, time
// and attributes. The data goes into a temporary file beside the
// destination, flushed to the disk and put in place only once complete: any
// failure, or the program's end, leaves an existing destination as it was
// and no partial file. Source and destination naming one host file is
// refused. A destination under the source's own DOS name is the entry a
// copy of the source should replace (see dos::CheckReplace).
uint16_t CopyFile(std::string_view source, std::string_view destination, uint8_t* buffer, uint16_t size);

// Moves source to destination: the copy of CopyFile, then the source is
// deleted through the handle it was read by (dos::DeleteOpenFile), only
// while its name still leads to the file copied, unchanged since it was
// opened; a second program that replaced or rewrote it keeps its file.
// CopyDone; a result of CopyFile; or MoveSourceKept, the copy in place and
// the source left, with removeError the DOS error that says why.
uint16_t MoveFile(std::string_view source, std::string_view destination, uint8_t* buffer, uint16_t size,
                  uint16_t& removeError);

}  // namespace toolkit
