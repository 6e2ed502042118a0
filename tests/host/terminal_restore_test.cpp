// The terminal given back on every way out: the terminal screen runs in a
// child process on a pseudo-terminal, ends by a signal (or a stop and a
// continue, or an exit), and the terminal's modes and screen are checked.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "host/terminal/terminal_host.h"
#include "terminal_child.h"
#include "terminal_vterm.h"

namespace {

using host::test::TerminalChild;

constexpr const char* kReady = "<ready>";

// How the child leaves once the terminal screen has the terminal.
enum class WayOut { Pause, Exit, Return };

// A child that takes the terminal over, says so, and leaves the given way.
std::function<int(int)> TakeOver(WayOut way) {
  return [way](int tty) {
    {
      host::TerminalHost screen(tty, tty);
      [[maybe_unused]] const ssize_t n = ::write(tty, kReady, std::string(kReady).size());
      if (way == WayOut::Exit) std::exit(3);
      while (way == WayOut::Pause) ::pause();
    }
    return 0;
  };
}

// The child, started, with the terminal taken over.
std::unique_ptr<TerminalChild> Started(WayOut way) {
  auto child = std::make_unique<TerminalChild>(TakeOver(way));
  child->AnswerProbe();
  child->ReadUntil(kReady);
  return child;
}

// A terminal taken over: the alternate screen, and the mouse reporting every
// motion in the SGR form.
void ExpectTakenOver(const std::string& output) {
  host::test::EmulatedTerminal term(80, 25);
  term.Write(output);
  EXPECT_TRUE(term.AltScreen());
  EXPECT_EQ(term.MouseReporting(), VTERM_PROP_MOUSE_MOVE);
  EXPECT_NE(output.find("\x1b[?1006h"), std::string::npos);
}

// What a terminal shows after the child's whole output: the mouse reports
// nothing and no longer in the SGR form.
void ExpectScreenGivenBack(const std::string& output) {
  host::test::EmulatedTerminal term(80, 25);
  term.Write(output);
  EXPECT_FALSE(term.AltScreen());
  EXPECT_TRUE(term.CursorVisible());
  EXPECT_EQ(term.MouseReporting(), VTERM_PROP_MOUSE_NONE);
  EXPECT_GT(output.rfind("\x1b[?1006l"), output.rfind("\x1b[?1006h"));
}

class RestoredAfterSignal : public testing::TestWithParam<int> {};

TEST_P(RestoredAfterSignal, ModesAndScreenComeBack) {
  const auto started = Started(WayOut::Pause);
  TerminalChild& child = *started;
  EXPECT_TRUE(child.Raw());
  ExpectTakenOver(child.Output());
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
    const auto started = Started(way);
    TerminalChild& child = *started;
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), way == WayOut::Exit ? 3 : 0);
    EXPECT_TRUE(child.Cooked());
    ExpectScreenGivenBack(child.Output());
  }
}

TEST(TerminalRestore, AStopGivesTheTerminalBackAndAContinueTakesItAgain) {
  const auto started = Started(WayOut::Pause);
  TerminalChild& child = *started;
  ExpectTakenOver(child.Output());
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
extern "C" int __lsan_is_turned_off() { return host::test::inForkedChild; }
