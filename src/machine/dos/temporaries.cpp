/*
 * Keeps a small fixed table of temporary file names and unlinks whatever is still in it when the
 * process exits or one of the listed signals arrives. Entering the first name installs the
 * handlers; leaving an entry frees its slot without touching the file. Normal code and the signal
 * handler share the table, with the atomic flag of a slot telling whether its name may be used.
 */
#include "machine/dos/temporaries.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace dos {
namespace {

// Plain storage only: the signal handlers read it.
struct Temporary {
  std::atomic<bool> used{false};
  int folder = -1;
  std::array<char, 16> name{};
};
std::array<Temporary, 8> g_temporaries;

constexpr std::array<int, 9> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                               SIGBUS, SIGFPE,  SIGILL, SIGABRT};
std::array<struct sigaction, kEndingSignals.size()> g_previous{};

// Async-signal-safe: unlinkat only.
void RemoveAll() {
  // The exchange claims an entry as it is read, so a signal that interrupts the pass at exit does
  // not unlink the same entry twice.
  for (Temporary& temporary : g_temporaries)
    if (temporary.used.exchange(false)) unlinkat(temporary.folder, temporary.name.data(), 0);
}

// Removes the files, then lets the signal do what it did before.
void OnEndingSignal(int signal) {
  RemoveAll();
  for (size_t i = 0; i < kEndingSignals.size(); ++i)
    if (kEndingSignals[i] == signal) sigaction(signal, &g_previous[i], nullptr);
  // The signal is blocked while its handler runs, so this one stays pending and meets the restored
  // action once the handler returns.
  raise(signal);
}

// A signal the process was told to ignore stays ignored.
void InstallOnce() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(kEndingSignals[i], &action, &g_previous[i]);
    if (g_previous[i].sa_handler == SIG_IGN) sigaction(kEndingSignals[i], &g_previous[i], nullptr);
  }
  std::atexit(RemoveAll);
}

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, signal);
  sigprocmask(SIG_BLOCK, &ending, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

int EnterTemporary(int folder, const char* name) {
  InstallOnce();
  // The name needs room for its ending zero, so 15 characters is the longest accepted.
  if (std::strlen(name) >= g_temporaries[0].name.size()) return -1;
  for (size_t i = 0; i < g_temporaries.size(); ++i) {
    Temporary& temporary = g_temporaries[i];
    if (temporary.used) continue;
    temporary.folder = folder;
    std::strcpy(temporary.name.data(), name);
    // Set last, so that a handler never sees a used slot with a half-written name.
    temporary.used = true;
    return static_cast<int>(i);
  }
  return -1;
}

void LeaveTemporary(int entry) {
  if (entry >= 0) g_temporaries[static_cast<size_t>(entry)].used = false;
}

}  // namespace dos
