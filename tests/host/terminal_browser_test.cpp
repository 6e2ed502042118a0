// The whole program in a terminal: the browser's screen, as a terminal
// emulator shows what the terminal screen wrote, read back cell by cell
// against the PC's text screen; then the way out, by Esc and by a signal.
#include <gtest/gtest.h>
#include <poll.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "host/terminal/terminal_host.h"
#include "machine/dos/drives.h"
#include "platform/codepage.h"
#include "platform/dos.h"
#include "shell/shell.h"
#include "terminal_child.h"
#include "terminal_vterm.h"
#include "toolkit/screen.h"

namespace {

namespace fs = std::filesystem;
using host::test::EmulatedTerminal;
using host::test::TerminalChild;

// At each blocking wait or idle call: has the terminal screen present the PC's screen at
// once, marks the end of that output on the terminal, and hands the PC's text
// screen to the test through a pipe; then waits as the program asked.
class ReportingHost : public pc::Host {
 public:
  ReportingHost(pc::Host& inner, int tty, int reportFd) : inner_(inner), tty_(tty), reportFd_(reportFd) {}
  void Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t milliseconds) override {
    if (kind == pc::WaitKind::Block || kind == pc::WaitKind::Idle) {
      inner_.Pump(pc, pc::WaitKind::Delay, 0);
      [[maybe_unused]] const ssize_t marked = ::write(tty_, host::test::kMarker, std::strlen(host::test::kMarker));
      std::string cells;
      for (const pc::TextCell c : pc.Text().cells) cells += {char(c.character), char(c.attribute)};
      [[maybe_unused]] const ssize_t n = ::write(reportFd_, cells.data(), cells.size());
    }
    inner_.Pump(pc, kind, milliseconds);
  }

 private:
  pc::Host& inner_;
  int tty_, reportFd_;
};

class TerminalBrowser : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("gifdesk-terminal-" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "MORE");
    for (const char* name : {"SUNSET.GIF", "CAT.GIF"}) std::ofstream(folder_ / name) << "GIF89a";
    ASSERT_EQ(::pipe(report_), 0);
    child_ = std::make_unique<TerminalChild>([this](int tty) { return RunBrowser(tty); });
    ::close(report_[1]);
    child_->AnswerProbe();
  }
  void TearDown() override {
    child_.reset();
    ::close(report_[0]);
    fs::remove_all(folder_);
  }

  int RunBrowser(int tty) {
    ::close(report_[0]);
    pc::Pc machine("vga");
    pc::SetCurrent(&machine);
    dos::MapDrive('C', folder_);
    dos::SetCurrentDrive('C');
    host::TerminalHost screen(tty, tty);
    ReportingHost reporting(screen, tty, report_[1]);
    machine.SetHost(&reporting);
    const int status = shell::RunProgram();
    machine.SetHost(nullptr);
    return status;
  }

  // The text screen at the first blocking wait: the browser, ready for keys.
  std::string ReportedScreen() {
    std::string cells;
    while (cells.size() < 80 * 25 * 2) {
      pollfd p{report_[0], POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) break;
      char buffer[4000];
      const ssize_t n = ::read(report_[0], buffer, std::min(sizeof buffer, 80 * 25 * 2 - cells.size()));
      if (n <= 0) break;
      cells.append(buffer, size_t(n));
    }
    return cells;
  }

  fs::path folder_;
  int report_[2] = {-1, -1};
  std::unique_ptr<TerminalChild> child_;
};

TEST_F(TerminalBrowser, ReadsBackCellByCellAndEscGivesTheTerminalBack) {
  const std::string cells = ReportedScreen();
  ASSERT_EQ(cells.size(), 80u * 25u * 2u);
  ASSERT_TRUE(child_->ReadUntil(host::test::kMarker));
  EmulatedTerminal term(80, 25);
  term.Write(child_->Output());
  EXPECT_TRUE(term.AltScreen());
  std::string shownText;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const size_t i = size_t(row * 80 + column) * 2;
      const auto character = uint8_t(cells[i]), attribute = uint8_t(cells[i + 1]);
      const VTermScreenCell cell = term.Cell(row, column);
      const uint32_t shown = cell.chars[0] ? cell.chars[0] : U' ';
      ASSERT_EQ(shown, uint32_t(platform::Cp437Unicode[character])) << "row " << row + 1 << " column " << column + 1;
      ASSERT_EQ(term.Rgb(cell.fg), host::test::kTextColours[attribute & 15]) << "row " << row + 1;
      ASSERT_EQ(term.Rgb(cell.bg), host::test::kTextColours[(attribute >> 4) & 7]) << "row " << row + 1;
      ASSERT_EQ(bool(cell.attrs.blink), bool(attribute & 0x80)) << "row " << row + 1;
      if (shown < 0x80) shownText += char(shown);
    }
  }
  // The browser it is: the menu lines and the pictures of the folder.
  EXPECT_NE(shownText.find("ALT-COMMANDS"), std::string::npos);
  EXPECT_NE(shownText.find("SUNSET"), std::string::npos);
  EXPECT_NE(shownText.find("CAT"), std::string::npos);
  child_->Send("\x1b");
  const int status = child_->Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(child_->Cooked());
  EmulatedTerminal after(80, 25);
  after.Write(child_->Output());
  EXPECT_FALSE(after.AltScreen());
  EXPECT_TRUE(after.CursorVisible());
}

TEST_F(TerminalBrowser, ASignalWhileBrowsingGivesTheTerminalBack) {
  ASSERT_EQ(ReportedScreen().size(), 80u * 25u * 2u);
  ASSERT_TRUE(child_->ReadUntil(host::test::kMarker));
  EXPECT_TRUE(child_->Raw());
  ::kill(child_->Pid(), SIGTERM);
  child_->Wait();
  EXPECT_TRUE(child_->Cooked());
  EmulatedTerminal after(80, 25);
  after.Write(child_->Output());
  EXPECT_FALSE(after.AltScreen());
  EXPECT_TRUE(after.CursorVisible());
}

}  // namespace
