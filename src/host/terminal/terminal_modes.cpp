/*
 * Puts a terminal into raw mode with a set of control sequences and undoes both on destruction,
 * process exit, fatal signals and stops. Enter and Leave do the switching from g_saved, and
 * g_active keeps repeated calls from acting twice. The constructor fills g_saved before it
 * installs the handlers, since they read it. The resize and continue handlers set a flag and write
 * to a pipe, so a caller polling the read end wakes and collects the flags.
 */
#include "host/terminal/terminal_modes.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace host {

namespace {

// Everything a signal handler needs, in plain storage.
struct Saved {
  int inFd = -1, outFd = -1;
  bool haveTermios = false;
  termios original{}, raw{};
  std::array<char, 256> enter{}, leave{};
  size_t enterLength = 0, leaveLength = 0;
  int wake[2] = {-1, -1};
};
Saved g_saved;
std::atomic<bool> g_active{false}, g_resized{false}, g_continued{false};

constexpr std::array<int, 9> kFatalSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                              SIGBUS, SIGFPE,  SIGILL, SIGABRT};
// Entry i holds the action kFatalSignals[i] had before, so both arrays keep the same length and
// order.
std::array<struct sigaction, 9> g_previousFatal{};
struct sigaction g_previousTstp {
}, g_previousWinch{}, g_previousCont{};

// Gives up silently on errors other than EAGAIN and EINTR, so a closed terminal loses output
// instead of looping here.
void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= size_t(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else if (!(n < 0 && errno == EINTR)) {
      return;
    }
  }
}

// The pipe is non-blocking: when it is full the byte is dropped, but the unread ones already wake
// the poll. errno is kept for the code the signal interrupted.
void Wake() {
  const char byte = 1;
  const int saved = errno;
  [[maybe_unused]] const ssize_t n = ::write(g_saved.wake[1], &byte, 1);
  errno = saved;
}

// Async-signal-safe: only write and tcsetattr.
void Leave() {
  // Clearing the flag first makes a later call, such as AtExit after the destructor, do nothing.
  if (!g_active.exchange(false)) return;
  WriteAll(g_saved.outFd, g_saved.leave.data(), g_saved.leaveLength);
  if (g_saved.haveTermios) ::tcsetattr(g_saved.inFd, TCSADRAIN, &g_saved.original);
}

void Enter() {
  if (g_active.exchange(true)) return;
  if (g_saved.haveTermios) ::tcsetattr(g_saved.inFd, TCSADRAIN, &g_saved.raw);
  WriteAll(g_saved.outFd, g_saved.enter.data(), g_saved.enterLength);
}

// The signal is blocked while its handler runs, so the raised one stays pending and meets the
// restored action once this returns.
void OnFatal(int signal) {
  Leave();
  for (size_t i = 0; i < kFatalSignals.size(); ++i)
    if (kFatalSignals[i] == signal) ::sigaction(signal, &g_previousFatal[i], nullptr);
  ::raise(signal);
}

void OnStop(int) {
  const int saved = errno;
  Leave();
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &g_previousTstp, &ours);
  // SIGTSTP is blocked inside its own handler; without unblocking it, the raise would not stop the
  // process here and Enter would run too early.
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  ::raise(SIGTSTP);  // stops here until continued
  ::sigaction(SIGTSTP, &ours, nullptr);
  Enter();
  g_continued = true;
  Wake();
  errno = saved;
}

void OnResize(int) {
  g_resized = true;
  Wake();
}

void OnContinue(int) {
  g_continued = true;
  Wake();
}

void AtExit() { Leave(); }

// A signal the process was told to ignore (nohup, a background job) stays ignored.
void Install(int signal, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, previous);
  if (previous->sa_handler == SIG_IGN) ::sigaction(signal, previous, nullptr);
}

void Append(std::array<char, 256>& buffer, size_t& length, std::string_view text) {
  if (length + text.size() > buffer.size()) throw std::length_error("terminal mode sequence too long");
  std::memcpy(buffer.data() + length, text.data(), text.size());
  length += text.size();
}

// Keeps signals away while the saved sequences change.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

}  // namespace

TerminalModes::TerminalModes(int inFd, int outFd, std::string_view enter, std::string_view leave) : outFd_(outFd) {
  if (g_saved.wake[0] >= 0) throw std::logic_error("the terminal is already taken over");
  if (::pipe2(g_saved.wake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe for terminal events");
  g_saved.inFd = inFd;
  g_saved.outFd = outFd;
  // When inFd is no terminal this stays false: the sequences are still written, but no line
  // settings are touched.
  g_saved.haveTermios = ::tcgetattr(inFd, &g_saved.original) == 0;
  g_saved.raw = g_saved.original;
  cfmakeraw(&g_saved.raw);
  // Ctrl-C and Ctrl-\ are keys of the program; Ctrl-Z still stops it.
  g_saved.raw.c_lflag |= ISIG;
  g_saved.raw.c_cc[VINTR] = g_saved.raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  g_saved.raw.c_cc[VMIN] = 1;
  g_saved.raw.c_cc[VTIME] = 0;
  g_saved.enterLength = g_saved.leaveLength = 0;
  Append(g_saved.enter, g_saved.enterLength, enter);
  Append(g_saved.leave, g_saved.leaveLength, leave);
  static const bool registered = std::atexit(AtExit) == 0;
  (void)registered;
  for (size_t i = 0; i < kFatalSignals.size(); ++i) Install(kFatalSignals[i], OnFatal, &g_previousFatal[i]);
  Install(SIGTSTP, OnStop, &g_previousTstp);
  Install(SIGWINCH, OnResize, &g_previousWinch);
  Install(SIGCONT, OnContinue, &g_previousCont);
  Enter();
}

TerminalModes::~TerminalModes() {
  Leave();
  // The old actions return before the pipe closes, so no handler writes to a closed descriptor.
  for (size_t i = 0; i < kFatalSignals.size(); ++i) ::sigaction(kFatalSignals[i], &g_previousFatal[i], nullptr);
  ::sigaction(SIGTSTP, &g_previousTstp, nullptr);
  ::sigaction(SIGWINCH, &g_previousWinch, nullptr);
  ::sigaction(SIGCONT, &g_previousCont, nullptr);
  ::close(g_saved.wake[0]);
  ::close(g_saved.wake[1]);
  g_saved.wake[0] = g_saved.wake[1] = -1;
}

void TerminalModes::Extend(std::string_view enter, std::string_view leave) {
  {
    SignalsHeld held;
    Append(g_saved.enter, g_saved.enterLength, enter);
    // What is entered last is left first.
    std::array<char, 256> both{};
    // With A as the constructor's leave, adding B and then C gives C, B, A. An overflow throws
    // while g_saved.leave is still whole.
    size_t length = 0;
    Append(both, length, leave);
    Append(both, length, std::string_view(g_saved.leave.data(), g_saved.leaveLength));
    g_saved.leave = both;
    g_saved.leaveLength = length;
  }
  Write(enter);
}

void TerminalModes::Write(std::string_view text) const { WriteAll(outFd_, text.data(), text.size()); }

int TerminalModes::WakeFd() const { return g_saved.wake[0]; }

bool TerminalModes::TakeResized() {
  // Emptied before the flag is read: a signal in between is seen now. The other way round, its
  // byte could be drained with the flag still set, and the next poll would sleep on.
  char drain[64];
  while (::read(g_saved.wake[0], drain, sizeof drain) > 0) {
  }
  return g_resized.exchange(false);
}

// Leaves the pipe alone, so it belongs after TakeResized, which may have drained the byte of a
// continue.
bool TerminalModes::TakeContinued() { return g_continued.exchange(false); }

}  // namespace host
