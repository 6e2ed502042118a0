// A fresh VGA PC in text mode 03h for each test, read back through the PC's
// own view of the text screen.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/dos/drives.h"
#include "machine/pc/pc.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "support/readback.h"
#include "support/reset.h"
#include "support/test_pc.h"
#include "toolkit/screen.h"

namespace toolkit::test {

// BIOS key words.
enum Key : uint16_t {
  Up = 0x4800,
  Down = 0x5000,
  Left = 0x4B00,
  Right = 0x4D00,
  PgUp = 0x4900,
  PgDn = 0x5100,
  Home = 0x4700,
  End = 0x4F00,
  Ins = 0x5200,
  Del = 0x5300,
  F7 = 0x4100,
  F8 = 0x4200,
  Esc = 0x011B,
  Enter = 0x1C0D,
  Space = 0x3920,
  Plus = 0x0D2B,
  Minus = 0x0C2D,
  CtrlJ = 0x240A,
  CtrlK = 0x250B,
  CtrlB = 0x3002,
  CtrlH = 0x2308,
  CtrlQ = 0x1011,
  CtrlR = 0x1312,
  CtrlC = 0x2E03,
  LetterB = 0x3042,
  LetterSmallB = 0x3062,
  LetterK = 0x254B,
  AltV = 0x2F00,
  AltS = 0x1F00,
};

class ToolkitTest : public ::testing::Test {
 protected:
  ToolkitTest() {
    toolkit::ReReadScreenState();
    toolkit::SetTextMode(toolkit::Screen.CurrentMode);
  }

  void Keys(std::initializer_list<uint16_t> keys) {
    for (uint16_t key : keys) pc_.PushKey(key);
  }

  // Row (1-based) of the screen as characters, and as attributes.
  std::string RowText(int row, int column = 1, int count = 80) const {
    return testsupport::RowText(pc_.Text(), row, column, count);
  }
  std::string RowAttrs(int row, int column = 1, int count = 80) const {
    return testsupport::RowAttrs(pc_.Text(), row, column, count);
  }
  int ErrorTones() const {
    int n = 0;
    for (const pc::ToneRecord& tone : pc_.Tones()) n += tone.hertz == 700 && tone.lengthMs == 100;
    return n;
  }

  testsupport::TestPc machine_;
  pc::Pc& pc_ = *machine_;
};

// A fresh host folder mapped as drive C:, which is current.
class TempDrive {
 public:
  TempDrive() {
    static int serial = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("gifdesk-toolkit-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    Map();
  }
  ~TempDrive() {
    testsupport::ResetProgramAndMachine();  // closes what the test left open in the folder
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  // A host file of size bytes (folders made as needed).
  void File(const std::filesystem::path& relative, size_t size) const {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << std::string(size, 'g');
  }
  void Folder(const std::filesystem::path& relative) const { std::filesystem::create_directories(root_ / relative); }
  // Sets an entry's modification time to seconds before a moment that lies
  // on a step of the DOS time (two seconds), so that equal ages pack equally.
  void Age(const std::filesystem::path& relative, int seconds) const {
    static const auto moment = std::chrono::floor<std::chrono::minutes>(std::filesystem::file_time_type::clock::now());
    std::filesystem::last_write_time(root_ / relative, moment - std::chrono::seconds(seconds));
  }
  const std::filesystem::path& Root() const { return root_; }
  // Drive C: on the folder, current (again after a reset).
  void Map() const {
    dos::MapDrive('C', root_);
    dos::SetCurrentDrive('C');
  }

 private:
  std::filesystem::path root_;
};

}  // namespace toolkit::test
