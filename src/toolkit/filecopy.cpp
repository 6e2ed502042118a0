#include "toolkit/filecopy.h"

#include <string>

#include "platform/dos.h"
#include "toolkit/strings.h"

namespace toolkit {
namespace {

// A handle closed on every way out.
class OpenFile {
 public:
  OpenFile() = default;
  ~OpenFile() { Close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  uint16_t OpenRead(std::string_view path) { return Opened(dos::OpenRead(path, handle_)); }
  uint16_t CreateTemp(std::string_view directory, std::string& path) {
    return Opened(dos::CreateTempFile(directory, handle_, path));
  }
  dos::Handle Get() const { return handle_; }
  uint16_t Close() {
    if (!open_) return 0;
    open_ = false;
    return dos::Close(handle_);
  }

 private:
  uint16_t Opened(uint16_t error) {
    open_ = error == 0;
    return error;
  }

  dos::Handle handle_ = 0;
  bool open_ = false;
};

// The temporary file beside the destination: removed unless it was put in
// place.
class TempFile {
 public:
  TempFile() = default;
  ~TempFile() {
    if (path_.empty()) return;
    file_.Close();
    dos::SetAttributes(path_, dos::Archive);  // a read-only file cannot be deleted
    dos::DeleteFile(path_);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  uint16_t Create(std::string_view directory) { return file_.CreateTemp(directory, path_); }
  OpenFile& File() { return file_; }
  const std::string& Path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  OpenFile file_;
  std::string path_;
};

uint16_t CopyData(dos::Handle from, dos::Handle to, uint8_t* buffer, uint16_t size) {
  for (;;) {
    uint16_t got = 0;
    if (dos::Read(from, buffer, size, got) != 0) return CopyReadFailed;
    if (got == 0) return CopyDone;
    uint16_t written = 0;
    if (dos::Write(to, buffer, got, written) != 0 || written != got) return CopyWriteFailed;
  }
}

}  // namespace

uint16_t CopyFile(std::string_view source, std::string_view destination, uint8_t* buffer, uint16_t size) {
  uint8_t attr = 0;
  OpenFile from;
  if (dos::GetAttributes(source, attr) != 0 || from.OpenRead(source) != 0) return CopySourceFailed;
  if (dos::CheckReplace(destination, source) != 0) return CopyCreateFailed;
  TempFile to;
  if (to.Create(DirectoryOf(destination)) != 0) return CopyCreateFailed;
  if (uint16_t result = CopyData(from.Get(), to.File().Get(), buffer, size)) return result;
  uint32_t time = 0;
  if (dos::GetFileTime(from.Get(), time) != 0) return CopyGetTimeFailed;
  if (dos::SetFileTime(to.File().Get(), time) != 0) return CopySetTimeFailed;
  if (dos::Flush(to.File().Get()) != 0) return CopyWriteFailed;
  if (to.File().Close() != 0) return CopyCloseFailed;
  if (dos::SetAttributes(to.Path(), attr) != 0) return CopySetTimeFailed;
  if (dos::ReplaceFile(to.Path(), destination, source) != 0) return CopyCloseFailed;
  to.Keep();
  return CopyDone;
}

}  // namespace toolkit
