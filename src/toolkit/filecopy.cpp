/*
 * Copies a file by way of a temporary one and, for a move, deletes the source afterwards. CopyFrom
 * runs the steps in order and turns each DOS error into a result code; the first failure returns,
 * and the OpenFile destructors then close what is still open.
 */
#include "toolkit/filecopy.h"

#include "platform/dos.h"

namespace toolkit {
namespace {

// A handle closed on every way out: a temporary file not committed goes.
class OpenFile {
 public:
  OpenFile() = default;
  ~OpenFile() {
    if (open_) dos::Close(handle_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  uint16_t OpenRead(std::string_view path) { return Opened(dos::OpenRead(path, handle_)); }
  uint16_t CreateTemp(std::string_view destination) { return Opened(dos::CreateTempFile(destination, handle_)); }
  uint16_t Commit(std::string_view destination, std::string_view original, uint8_t attr) {
    // Cleared before the call, so the destructor leaves the handle to CommitTempFile whether the
    // commit succeeds or fails.
    open_ = false;
    return dos::CommitTempFile(handle_, destination, original, attr);
  }
  dos::Handle Get() const { return handle_; }

 private:
  uint16_t Opened(uint16_t error) {
    open_ = error == 0;
    return error;
  }

  dos::Handle handle_ = 0;
  bool open_ = false;
};

uint16_t CopyData(dos::Handle from, dos::Handle to, uint8_t* buffer, uint16_t size) {
  for (;;) {
    uint16_t got = 0;
    if (dos::Read(from, buffer, size, got) != 0) return CopyReadFailed;
    // A file of 10000 bytes with a 4096-byte buffer takes reads of 4096, 4096 and 1808, then one
    // of 0 that ends the loop.
    if (got == 0) return CopyDone;
    uint16_t written = 0;
    // A full disk shows as fewer bytes written with no error, so the count is compared too.
    if (dos::Write(to, buffer, got, written) != 0 || written != got) return CopyWriteFailed;
  }
}

// InvalidDiskChange: the entry went away or is another file since its folder
// was searched.
uint16_t SourceFailure(uint16_t error) {
  return error == dos::InvalidDiskChange ? CopySourceChanged : CopySourceFailed;
}

// FileExists: another copy of this run is there; InvalidDiskChange: the
// destination's folder is not the one listed any more.
uint16_t TargetFailure(uint16_t error, CopyResults otherwise) {
  if (error == dos::InvalidDiskChange) return CopyFolderChanged;
  return error == dos::FileExists ? CopyNameTaken : otherwise;
}

// CopyFile, with the source left open in from.
uint16_t CopyFrom(OpenFile& from, std::string_view source, std::string_view destination, uint8_t* buffer,
                  uint16_t size) {
  uint8_t attr = 0;
  if (uint16_t error = dos::GetAttributes(source, attr)) return SourceFailure(error);
  if (uint16_t error = from.OpenRead(source)) return SourceFailure(error);
  // Asked before the temporary file is made, so a refused destination costs no copying.
  if (uint16_t error = dos::CheckReplace(destination, source)) return TargetFailure(error, CopyCreateFailed);
  OpenFile to;
  if (uint16_t error = to.CreateTemp(destination)) return TargetFailure(error, CopyCreateFailed);
  if (uint16_t result = CopyData(from.Get(), to.Get(), buffer, size)) return result;
  uint32_t time = 0;
  if (dos::GetFileTime(from.Get(), time) != 0) return CopyGetTimeFailed;
  // Set after the last write, since a later write would stamp the file anew.
  if (dos::SetFileTime(to.Get(), time) != 0) return CopySetTimeFailed;
  if (dos::Flush(to.Get()) != 0) return CopyWriteFailed;
  if (uint16_t error = to.Commit(destination, source, attr)) return TargetFailure(error, CopyCloseFailed);
  return CopyDone;
}

}  // namespace

uint16_t CopyFile(std::string_view source, std::string_view destination, uint8_t* buffer, uint16_t size) {
  OpenFile from;
  return CopyFrom(from, source, destination, buffer, size);
}

uint16_t MoveFile(std::string_view source, std::string_view destination, uint8_t* buffer, uint16_t size,
                  uint16_t& removeError) {
  // Declared here rather than in CopyFrom so that the source is still open for DeleteOpenFile.
  OpenFile from;
  // Nonzero on return only together with MoveSourceKept.
  removeError = 0;
  if (uint16_t result = CopyFrom(from, source, destination, buffer, size)) return result;
  removeError = dos::DeleteOpenFile(from.Get());
  return removeError ? MoveSourceKept : CopyDone;
}

}  // namespace toolkit
