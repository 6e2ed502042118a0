// The terminal given back on every way out: the terminal screen runs in a
// child process on a pseudo-terminal, ends by a signal (or a stop and a
// continue, or an exit), and the terminal's modes and screen are checked.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "host/terminal/terminal_host.h"
#include "terminal_vterm.h"

namespace {

constexpr const char* kReady = "<ready>";

// Set in a forked child: a leak check at its exit would scan the heap it
// shares with the test process, so the sanitizer's check is off there.
bool inForkedChild = false;

// How the child leaves once the terminal screen has the terminal.
enum class WayOut { Pause, Exit, Return };

class TerminalChild {
 public:
  explicit TerminalChild(WayOut way) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("no pty");
    pid_ = ::fork();
    if (pid_ == 0) RunChild(way);
    // Answer the device attributes so the child's probe ends at once.
    ReadUntil("\x1b[c");
    Send("\x1b[?62;22c");
    ReadUntil(kReady);
  }
  ~TerminalChild() {
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
    ::close(slave_);
  }

  // Everything the child wrote until text appears (or two seconds pass).
  bool ReadUntil(const std::string& text) {
    for (int i = 0; i < 200 && output_.find(text, scanned_) == std::string::npos; ++i) Read(10);
    const size_t at = output_.find(text, scanned_);
    if (at == std::string::npos) return false;
    scanned_ = at + text.size();
    return true;
  }
  void Read(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) output_.append(buffer, size_t(n));
  }
  void Send(const std::string& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

  bool Raw() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return !(t.c_lflag & (ICANON | ECHO | ISIG));
  }
  bool Cooked() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG) && (t.c_iflag & ICRNL);
  }
  int Wait(int options = 0) {
    int status = 0;
    ::waitpid(pid_, &status, options);
    if (!(options & WUNTRACED) || !WIFSTOPPED(status)) pid_ = -1;
    for (int i = 0; i < 5; ++i) Read(10);
    return status;
  }
  pid_t Pid() const { return pid_; }
  const std::string& Output() const { return output_; }

 private:
  [[noreturn]] void RunChild(WayOut way) {
    inForkedChild = true;
    ::setenv("TERM", "xterm-256color", 1);
    ::unsetenv("TMUX");
    ::unsetenv("GIFDESK_GRAPHICS");
    ::close(master_);
    {
      host::TerminalHost screen(slave_, slave_);
      [[maybe_unused]] const ssize_t n = ::write(slave_, kReady, std::string(kReady).size());
      if (way == WayOut::Exit) std::exit(3);
      while (way == WayOut::Pause) ::pause();
    }
    ::_exit(0);
  }

  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  std::string output_;
  size_t scanned_ = 0;
};

// What a terminal shows after the child's whole output.
void ExpectScreenGivenBack(const std::string& output) {
  terminal_test::EmulatedTerminal term(80, 25);
  term.Write(output);
  EXPECT_FALSE(term.AltScreen());
  EXPECT_TRUE(term.CursorVisible());
}

class RestoredAfterSignal : public testing::TestWithParam<int> {};

TEST_P(RestoredAfterSignal, ModesAndScreenComeBack) {
  TerminalChild child(WayOut::Pause);
  EXPECT_TRUE(child.Raw());
  ::kill(child.Pid(), GetParam());
  child.Wait();
  EXPECT_TRUE(child.Cooked());
  ExpectScreenGivenBack(child.Output());
}

// Interrupt, terminate, hang-up, and the crashes: a bad access and an abort.
INSTANTIATE_TEST_SUITE_P(Signals, RestoredAfterSignal, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGABRT),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

TEST(TerminalRestore, OnAnExitFromAnywhereAndOnTheWayOutOfScope) {
  for (const WayOut way : {WayOut::Exit, WayOut::Return}) {
    TerminalChild child(way);
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), way == WayOut::Exit ? 3 : 0);
    EXPECT_TRUE(child.Cooked());
    ExpectScreenGivenBack(child.Output());
  }
}

TEST(TerminalRestore, AStopGivesTheTerminalBackAndAContinueTakesItAgain) {
  TerminalChild child(WayOut::Pause);
  ::kill(child.Pid(), SIGTSTP);
  ASSERT_TRUE(WIFSTOPPED(child.Wait(WUNTRACED)));
  EXPECT_TRUE(child.Cooked());
  ExpectScreenGivenBack(child.Output());
  ::kill(child.Pid(), SIGCONT);
  EXPECT_TRUE(child.ReadUntil("\x1b[?1049h"));
  EXPECT_TRUE(child.Raw());
  ::kill(child.Pid(), SIGTERM);
  child.Wait();
  EXPECT_TRUE(child.Cooked());
  ExpectScreenGivenBack(child.Output());
}

}  // namespace

// The leak sanitizer asks this before its check at exit.
extern "C" int __lsan_is_turned_off() { return inForkedChild; }
