// A child process that runs on a pseudo-terminal, for tests of what the
// terminal screen leaves behind: the parent reads all it writes, types into
// it, signals it, and looks at the terminal's modes.
#pragma once
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

namespace host::test {

// Set in a forked child: a leak check at its exit would scan the heap it
// shares with the test process, so the sanitizer's check is off there.
inline bool inForkedChild = false;

constexpr const char* kAlternateScreenLeft = "\x1b[?1049l";
// Written after what a test waits for: an operating system command that
// terminals ignore.
constexpr const char* kMarker = "\x1b]7777;gifdesk-test\x07";

class TerminalChild {
 public:
  // body runs in the child with the terminal's file descriptor; its result
  // is the child's exit status.
  explicit TerminalChild(const std::function<int(int)>& body) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("no pty");
    pid_ = ::fork();
    if (pid_ == 0) {
      inForkedChild = true;
      // A group of its own, whose parent is in the same session: a stop is
      // then never discarded as it would be in an orphaned group.
      ::setpgid(0, 0);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("COLORTERM", "truecolor", 1);
      ::unsetenv("TMUX");
      ::setenv("GIFDESK_GRAPHICS", "symbols", 1);
      ::close(master_);
      ::_exit(body(slave_));
    }
  }
  ~TerminalChild() {
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
    ::close(slave_);
  }
  TerminalChild(const TerminalChild&) = delete;
  TerminalChild& operator=(const TerminalChild&) = delete;

  // Answers the terminal screen's questions: no kitty graphics, no sixel.
  void AnswerProbe() {
    ReadUntil("\x1b[c");
    Send("\x1b[?62;22c");
  }
  // Reads until text appears (or two seconds pass).
  bool ReadUntil(const std::string& text) {
    for (int i = 0; i < 200 && output_.find(text, scanned_) == std::string::npos; ++i) Read(10);
    const size_t at = output_.find(text, scanned_);
    if (at == std::string::npos) return false;
    scanned_ = at + text.size();
    return true;
  }
  void Send(const std::string& bytes) {
    if (::write(master_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) throw std::runtime_error("write");
  }

  bool Raw() const {
    const termios t = Modes();
    return !(t.c_lflag & (ICANON | ECHO)) && t.c_cc[VINTR] == _POSIX_VDISABLE;
  }
  bool Cooked() const {
    const termios t = Modes();
    return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG) && (t.c_iflag & ICRNL) &&
           t.c_cc[VINTR] == 0x03;
  }
  // waitpid's status (-1 when nothing happened within five seconds); the
  // output is read up to where the terminal screen left the alternate
  // screen, as it does on every way out (or for two seconds).
  int Wait(int options = 0) {
    int status = -1;
    for (int i = 0; i < 1000 && ::waitpid(pid_, &status, options | WNOHANG) == 0; ++i) {
      status = -1;
      ::usleep(5000);
    }
    if (status != -1 && !((options & WUNTRACED) && WIFSTOPPED(status))) pid_ = -1;
    ReadUntil(kAlternateScreenLeft);
    return status;
  }
  pid_t Pid() const { return pid_; }
  const std::string& Output() const { return output_; }

 private:
  void Read(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return;
    char buffer[65536];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) output_.append(buffer, size_t(n));
  }
  termios Modes() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
  }

  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  std::string output_;
  size_t scanned_ = 0;
};

}  // namespace host::test
