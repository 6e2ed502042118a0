// libFuzzer target: the toolkit's text field over arbitrary key words (two
// bytes each, low byte first), and the line it gives renaming the one file
// of drive C: and making a folder there through DOS's long-name services.
// The field gives at most its length of characters; DOS refuses the name
// with one of its reasons and changes nothing, or renames the file so that
// its long name is the line, nothing appearing outside the drive's folder.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "fuzz_folder.h"
#include "machine/dos/drives.h"
#include "machine/pc/pc.h"
#include "platform/dos.h"
#include "toolkit/field.h"
#include "toolkit/screen.h"

namespace {

constexpr size_t FieldLength = 255;

// Hands the input's key words to the waits for a key, one each, then Esc.
class KeysHost : public pc::Host {
 public:
  KeysHost(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  void Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t) override {
    if (kind == pc::WaitKind::Poll || pc.HasKey()) return;
    if (at_ + 1 < size_) {
      pc.PushKey(uint16_t(data_[at_] | data_[at_ + 1] << 8));
      at_ += 2;
    } else {
      pc.PushKey(0x011B);
    }
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

size_t EntriesOf(const std::filesystem::path& folder) {
  return size_t(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// The long name of C:\NAME, its last name only.
std::string LongNameOf(const std::string& dosName) {
  std::string longName;
  if (dos::GetLongName("C:\\" + dosName, longName) != 0) abort();
  return longName.substr(3);
}

bool IsRefusal(uint16_t error) { return error == 80 || error == 123 || error == 206; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path drive = fuzzing::Folder() / "c";
  std::filesystem::remove_all(drive);
  std::filesystem::create_directory(drive);
  std::ofstream(drive / "A.GIF") << "x";
  pc::Pc machine("vga");
  machine.UseVirtualClock(true);
  KeysHost host(data, size);
  machine.SetHost(&host);
  pc::SetCurrent(&machine);
  toolkit::ResetScreenState();
  dos::ResetDosState();
  dos::MapDrive('C', drive);
  const std::optional<std::string> line = toolkit::ReadLine(25, 0x0F, "Rename A.GIF to: ", FieldLength);
  if (line) {
    if (line->size() > FieldLength || line->find('\0') != std::string::npos) abort();
    std::string dosName;
    const uint16_t renamed = dos::RenameLongName("C:\\A.GIF", *line, dosName);
    if (renamed != 0 && !IsRefusal(renamed)) abort();
    if (renamed != 0 && !std::filesystem::exists(drive / "A.GIF")) abort();
    if (renamed == 0) {
      if (LongNameOf(dosName) != *line) abort();
      std::string back;
      if (dos::RenameLongName("C:\\" + dosName, "A.GIF", back) != 0 || back != "A.GIF") abort();
    }
    if (EntriesOf(drive) != 1 || EntriesOf(fuzzing::Folder()) != 1) abort();
    const uint16_t made = dos::MakeLongDirectory("C:\\", *line, dosName);
    if (made != 0 && !IsRefusal(made)) abort();
    uint8_t attr = 0;
    if (made == 0 &&
        (LongNameOf(dosName) != *line || dos::GetAttributes("C:\\" + dosName, attr) != 0 || !(attr & dos::Directory)))
      abort();
    if (EntriesOf(drive) != (made == 0 ? 2u : 1u) || EntriesOf(fuzzing::Folder()) != 1) abort();
  }
  dos::ResetDosState();
  machine.SetHost(nullptr);
  pc::SetCurrent(nullptr);
  return 0;
}
