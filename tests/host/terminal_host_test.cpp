// The terminal screen on a pseudo-terminal, driven as the program drives it:
// what it writes is run through a terminal emulator and read back cell by
// cell; keys typed at the terminal reach the PC as BIOS key words.
#include "host/terminal/terminal_host.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/codepage.h"
#include "platform/farmem.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/multiplex.h"
#include "support/test_pc.h"
#include "terminal_child.h"
#include "terminal_vterm.h"

namespace {

using host::test::EmulatedTerminal;

// Sets environment variables for one test and puts them back afterwards.
class Environment {
 public:
  // Saves the current value before changing it; a null value removes the variable.
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is copied into a string because the pointer from getenv may not outlive the
    // next setenv. An empty optional records that the variable did not exist, which differs from
    // an empty value.
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~Environment() {
    // Undone in reverse, so a variable set twice ends with the value it had before the first
    // change.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Both ends of the pseudo-terminal are in this process: the test acts as the program on the slave
// side, and a thread drains the master. Without that thread a large picture would fill the
// terminal's buffer and block the write.
class TerminalHostTest : public testing::Test {
 protected:
  // The order matters: the environment and size must be in place before the terminal screen is
  // built, and the reader must be running to take what it writes.
  void SetUp() override {
    env_.Set("TERM", "xterm-256color");
    env_.Set("COLORTERM", "truecolor");
    env_.Set("TMUX", nullptr);
    env_.Set("GIFDESK_GRAPHICS", "symbols");
    // No terminal is open yet, so this only fills in the size that openpty uses.
    Resize(80, 25);
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &size_), 0);
    reader_ = std::thread([this] { ReadMaster(); });
    Type("\x1b[?62;22c");  // the device attributes, waiting for the probe
    screen_.emplace(slave_, slave_);
  }
  void TearDown() override {
    // The screen goes first, while the terminal is open and the reader still takes its closing
    // output. The reader is joined before the descriptors close, so it never polls a closed one.
    screen_.reset();
    stop_ = true;
    reader_.join();
    ::close(master_);
    ::close(slave_);
  }

  void ReadMaster() {
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      // The short timeout lets the loop notice stop_ even when nothing is written.
      if (::poll(&p, 1, 5) <= 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      // Held only for the append, not while waiting for input, so TakeOutput is not kept waiting
      // by a quiet terminal.
      std::lock_guard lock(mutex_);
      output_.append(buffer, size_t(n));
    }
  }
  // What the terminal screen wrote since the last call: all that comes
  // before a marker written behind it.
  std::string TakeOutput() {
    const std::string marker = host::test::kMarker;
    // Written to the same descriptor the screen writes to, so it arrives behind everything the
    // screen has written so far.
    EXPECT_EQ(::write(slave_, marker.data(), marker.size()), ssize_t(marker.size()));
    for (int i = 0; i < 1000; ++i) {
      {
        std::lock_guard lock(mutex_);
        const size_t at = output_.find(marker);
        if (at != std::string::npos) {
          std::string taken = output_.substr(0, at);
          // The marker goes as well; anything behind it stays for the next call.
          output_.erase(0, at + marker.size());
          return taken;
        }
      }
      // Slept outside the lock, so the reader can add output meanwhile. A thousand turns of 5 ms
      // give up after about five seconds.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the marker never came through";
    return {};
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  // Before the terminal is open this only records the size. Afterwards the signal is raised by
  // hand, because the kernel sends it to the foreground process group of that terminal, which need
  // not be the test's.
  void Resize(int columns, int rows) {
    size_.ws_col = uint16_t(columns);
    size_.ws_row = uint16_t(rows);
    if (master_ >= 0) {
      ::ioctl(master_, TIOCSWINSZ, &size_);
      ::raise(SIGWINCH);
    }
  }
  void Present() { screen_->Pump(*pc_, pc::WaitKind::Delay, 10); }

  // Every cell of the PC's text screen as text memory holds it.
  void FillText(int seed) {
    // As 7 is odd, any 256 cells in a row hold every character code once, and the attributes vary
    // on their own, the blink bit included. The seed shifts both, giving each test a different
    // screen.
    for (uint16_t i = 0; i < 80 * 25; ++i) {
      platform::WriteFar(0xB800, uint16_t(i * 2), uint8_t(i * 7 + seed));
      platform::WriteFar(0xB800, uint16_t(i * 2 + 1), uint8_t(i * 13 + i / 80 + seed));
    }
  }
  // left and top are where the PC's screen starts on the terminal, both 0 when the sizes match.
  void ExpectTextShown(EmulatedTerminal& term, int left, int top) {
    const pc::TextScreen s = pc_->Text();
    ASSERT_EQ(s.cells.size(), 80u * 25u);
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        const pc::TextCell c = s.cells[size_t(row * 80 + column)];
        const VTermScreenCell cell = term.Cell(top + row, left + column);
        // The emulator gives 0 for a cell nothing was written to, which looks like a space.
        const uint32_t shown = cell.chars[0] ? cell.chars[0] : U' ';
        ASSERT_EQ(shown, uint32_t(platform::Cp437Unicode[c.character])) << "row " << row << " column " << column;
        ASSERT_EQ(bool(cell.attrs.blink), bool(c.attribute & 0x80)) << "row " << row << " column " << column;
      }
    }
  }

  // Declared first and so destroyed last: the variables are put back after everything that was run
  // with them is gone.
  Environment env_;
  testsupport::TestPc pc_;
  winsize size_{};
  int master_ = -1, slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string output_;
  // Optional because it can be built only once SetUp has opened the terminal, and must be
  // destroyed before TearDown closes it.
  std::optional<host::TerminalHost> screen_;
};

TEST_F(TerminalHostTest, TheTextScreenReadsBackCellByCellAndChangesStaySmall) {
  pc_.Bios(0x0003);
  FillText(0);
  Present();
  EmulatedTerminal term(80, 25);
  term.Write(TakeOutput());
  EXPECT_TRUE(term.AltScreen());
  ExpectTextShown(term, 0, 0);
  platform::WriteFar(0xB800, 0, 'Q');
  // Offset 2001 is the attribute byte of row 12, column 40; its character stays as it was.
  platform::WriteFar(0xB800, 2 * (80 * 12 + 40) + 1, 0x4E);
  Present();
  const std::string change = TakeOutput();
  // The screen has 2000 cells, so under 200 bytes means that only the changes were sent. They go
  // to the same emulator, on top of the first picture.
  EXPECT_LT(change.size(), 200u);
  term.Write(change);
  ExpectTextShown(term, 0, 0);
}

TEST_F(TerminalHostTest, APictureClearsTheTerminalAndTextModeComesBackExactly) {
  pc_.Bios(0x0003);
  FillText(3);
  Present();
  EmulatedTerminal term(80, 25);
  term.Write(TakeOutput());
  pc_.Bios(0x0013);
  // Mode 13h has 320 by 200 pixels of one byte, 64000 in all; each line gets its own number as its
  // colour.
  for (uint16_t i = 0; i < 64000; ++i) platform::WriteFar(0xA000, i, uint8_t(i / 320));
  Present();
  const std::string picture = TakeOutput();
  EXPECT_NE(picture.find("\x1b[2J"), std::string::npos);
  term.Write(picture);
  // The cell in the middle held code 91, from 1000 * 7 + 3 modulo 256. It must no longer show that
  // character, or text would be left over under the picture.
  EXPECT_NE(term.Cell(12, 40).chars[0], uint32_t(platform::Cp437Unicode[uint8_t((80 * 12 + 40) * 7 + 3)]));
  pc_.Bios(0x0003);
  FillText(3);
  Present();
  term.Write(TakeOutput());
  ExpectTextShown(term, 0, 0);
}

TEST_F(TerminalHostTest, AResizeRedrawsAndATooSmallTerminalGetsANote) {
  pc_.Bios(0x0003);
  FillText(5);
  Present();
  // Discards the first picture, so the next output holds only what the resize caused.
  TakeOutput();
  Resize(70, 20);
  Present();
  // A new emulator starts blank, so the redraw must be complete in itself.
  EmulatedTerminal small(70, 20);
  small.Write(TakeOutput());
  std::string line;
  for (int column = 0; column < 70; ++column) line += char(small.Cell(0, column).chars[0]);
  EXPECT_NE(line.find("80x24"), std::string::npos) << line;
  EXPECT_NE(line.find("70x20"), std::string::npos) << line;
  Resize(100, 31);
  Present();
  EmulatedTerminal large(100, 31);
  large.Write(TakeOutput());
  // The spare space is halved: (100 - 80) / 2 = 10 columns on the left and (31 - 25) / 2 = 3 rows
  // on top.
  ExpectTextShown(large, 10, 3);
}

TEST_F(TerminalHostTest, TypedKeysReachThePcAndALoneEscWaitsItsTime) {
  pc_->SetHost(&*screen_);
  // An arrow key, then Alt-V in the form that gives the character code, 118 for v, and a modifier
  // number, 3 for Alt.
  Type(
      "\x1b[A\x1b[118;3u"
      "v"
      "\x03\x11\x13\r");
  EXPECT_EQ(platform::ReadKey(), 0x4800);
  EXPECT_EQ(platform::ReadKey(), 0x2F00);
  EXPECT_EQ(platform::ReadKey(), 0x2F76);
  // Ctrl-C is a key, no interrupt; Ctrl-Q and Ctrl-S no flow control; Enter
  // stays a carriage return.
  EXPECT_EQ(platform::ReadKey(), 0x2E03);
  EXPECT_EQ(platform::ReadKey(), 0x1011);
  EXPECT_EQ(platform::ReadKey(), 0x1F13);
  EXPECT_EQ(platform::ReadKey(), 0x1C0D);
  // A lone Esc might begin a sequence such as the arrow's above, so it can count as a key only
  // after a time without more bytes.
  Type("\x1b");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(platform::ReadKey(), 0x011B);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
  // The PC must let go of the terminal screen here, since TearDown destroys the screen before pc_.
  pc_->SetHost(nullptr);
}

TEST_F(TerminalHostTest, WhileTheTerminalIsTooSmallOnlyTheKeysThatLeaveAreTaken) {
  pc_->SetHost(&*screen_);
  Resize(70, 20);
  Type(
      "\x1b[B"
      "dY\r\x1b[118;3u"
      "\x03");
  EXPECT_EQ(platform::ReadKey(), 0x2E03);  // Down, D, Y, Enter and Alt-V gone
  // Down is dropped here too, and Esc comes through as the other way to leave; nothing else may be
  // left in the queue.
  Type("\x1b[B\x1b");
  EXPECT_EQ(platform::ReadKey(), 0x011B);
  EXPECT_FALSE(platform::KeyPressed());
  Resize(80, 25);
  Type("\x1b[B");
  EXPECT_EQ(platform::ReadKey(), 0x5000);
  pc_->SetHost(nullptr);
}

// In 80x24 the blank bottom row is left out; a message there pushes out the
// blank row 3 instead, and a click below it lands one row further down.
TEST_F(TerminalHostTest, TwentyFourRowsShowEveryRowButOneAndClicksFollow) {
  Resize(80, 24);
  pc_.Bios(0x0003);
  for (uint16_t i = 0; i < 80 * 25; ++i) {
    // Each row has one letter in its first column, A for row 0, so a single cell tells which PC
    // row the terminal shows. Rows 3 and 24 are blank.
    const int row = i / 80;
    const bool blank = row == 3 || row == 24 || i % 80 > 0;
    platform::WriteFar(0xB800, uint16_t(i * 2), uint8_t(blank ? ' ' : 'A' + row));
    platform::WriteFar(0xB800, uint16_t(i * 2 + 1), 0x07);
  }
  Present();
  EmulatedTerminal term(80, 24);
  term.Write(TakeOutput());
  EXPECT_EQ(term.Cell(23, 0).chars[0], uint32_t('A' + 23));
  // Offset 24 * 160 is the start of the bottom row, which now has to be shown.
  platform::WriteFar(0xB800, 24 * 160, 'Y');
  Present();
  term.Write(TakeOutput());
  EXPECT_EQ(term.Cell(2, 0).chars[0], uint32_t('C'));
  EXPECT_EQ(term.Cell(3, 0).chars[0], uint32_t('E'));
  EXPECT_EQ(term.Cell(23, 0).chars[0], uint32_t('Y'));
  pc_->SetHost(&*screen_);
  testsupport::MouseCall(0x0000);
  Type("\x1b[<0;1;4M\x1b[<0;1;4m");  // terminal row 3 is the PC's row 4
  testsupport::IdleCall();
  // Function 5 gives the place of the last press in pixels, 8 to a text row, so PC row 4 is 32.
  EXPECT_EQ(testsupport::MouseCall(0x0005, 0).dx, 4 * 8);
  pc_->SetHost(nullptr);
}

TEST_F(TerminalHostTest, MouseReportsReachTheDriverOnTheCentredScreen) {
  Resize(100, 31);  // the PC's screen from column 10, row 3
  Present();
  pc_->SetHost(&*screen_);
  testsupport::MouseCall(0x0000);
  testsupport::MouseCall(0x0011);
  // Mouse reports count from 1: column 21 and row 8 are 20 and 7 from zero, and less the margins
  // 10 and 3 they are the PC's column 10 and row 4.
  Type("\x1b[<0;21;8M\x1b[<0;21;8m");
  testsupport::IdleCall();
  const platform::Regs left = testsupport::MouseCall(0x0005, 0);
  EXPECT_EQ(left.bx, 1);
  EXPECT_EQ(left.cx, 10 * 8);
  EXPECT_EQ(left.dx, 4 * 8);
  EXPECT_EQ(testsupport::MouseCall(0x0006, 0).bx, 1);
  EXPECT_FALSE(pc_->HasKey()) << "the idle call ended for the mouse";
  // Column 5 lies left of the PC's screen, so that press must not count. The wheel report at
  // column 50, row 20 falls on the PC's column 39, row 16.
  Type("\x1b[<2;5;8M\x1b[<65;50;20M");  // right press in the margin; the wheel on the screen
  testsupport::IdleCall();
  EXPECT_EQ(testsupport::MouseCall(0x0005, 1).bx, 0) << "outside the PC's screen";
  const platform::Regs state = testsupport::MouseCall(0x0003);
  // The wheel's movement comes in the high byte of BX, one step for the single report.
  EXPECT_EQ(state.bh(), 1);
  EXPECT_EQ(state.cx, 39 * 8);
  EXPECT_EQ(state.dx, 16 * 8);
  // The release in the margin must not turn into a key: the next one read is the v typed after it.
  Type(
      "\x1b[<2;5;8m"
      "v");
  testsupport::IdleCall();
  EXPECT_EQ(platform::ReadKey(), 0x2F76);
  pc_->SetHost(nullptr);
}

TEST(TerminalSize, SmallerThan80x24IsOneLineToTell) {
  // 80x24 is the smallest size that fits; the last two sizes miss it by one, first in columns and
  // then in rows.
  for (const auto& [columns, rows, fits] :
       {std::tuple{80, 25, true}, {80, 24, true}, {79, 40, false}, {120, 23, false}}) {
    winsize size{};
    size.ws_col = uint16_t(columns);
    size.ws_row = uint16_t(rows);
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    const std::string problem = host::TerminalHost::SizeProblem(slave);
    // An empty text means the size is enough; otherwise it is one line that names the actual size,
    // such as 79x40.
    EXPECT_EQ(problem.empty(), fits) << columns << "x" << rows;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
    if (!fits) {
      EXPECT_NE(problem.find(std::to_string(columns) + "x" + std::to_string(rows)), std::string::npos);
    }
    ::close(master);
    ::close(slave);
  }
}

}  // namespace
