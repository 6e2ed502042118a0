// The whole program on a fresh VGA PC over a temporary drive C:, driven by a
// key script that hands one key to each blocking wait or idle call and keeps
// the text screen as it stood at that wait.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "../toolkit/toolkit_fixture.h"
#include "display/display.h"
#include "host/keys.h"
#include "machine/pc/pc.h"
#include "shell/shell.h"
#include "support/reset.h"
#include "support/test_pc.h"
#include "viewer/viewer.h"

namespace shell::test {

using testsupport::RowAttrs;
using testsupport::RowText;
using toolkit::test::Key;

// A BIOS key word by its key-script name.
inline uint16_t K(const char* name) { return *host::KeyWordOf(name); }

// A timed key wait (an animation playing) lets timedWaits of them pass and
// then takes the next key as a blocking wait does.
class ScriptHost : public pc::Host {
 public:
  void Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t) override {
    if (kind == pc::WaitKind::Poll) {
      if (timeKey && pc.NowMs() >= timeKey->first) pc.PushKey(std::exchange(timeKey, std::nullopt)->second);
      if (!pc.InTextMode()) {
        if (pictureKey) pc.PushKey(*std::exchange(pictureKey, std::nullopt));
        return;
      }
      polled.push_back(pc.Text());
      if (statusKey && RowText(polled.back(), 25).starts_with(statusKey->first))
        pc.PushKey(std::exchange(statusKey, std::nullopt)->second);
      return;
    }
    if (kind == pc::WaitKind::Timed && timedWaits > 0) --timedWaits;
    else if (kind == pc::WaitKind::Timed) kind = pc::WaitKind::Block;
    if ((kind != pc::WaitKind::Block && kind != pc::WaitKind::Idle) || pc.HasKey()) return;
    screens.push_back(pc.Text());
    if (auto action = actions.find(screens.size() - 1); action != actions.end()) action->second();
    uint16_t key = keys.empty() ? uint16_t(toolkit::test::Esc) : keys.front();
    if (!keys.empty()) keys.pop_front();
    pc.PushKey(key);
  }

  std::deque<uint16_t> keys;
  // Run before the key of the wait with that number (from 0).
  std::map<size_t, std::function<void()>> actions;
  std::vector<pc::TextScreen> screens;
  // A key typed at the first poll made while a picture is shown, one at
  // the first poll whose status row begins with the text given, and one at
  // the first poll at or after a time of the virtual clock; the text screen
  // at every poll made in a text mode.
  std::optional<uint16_t> pictureKey;
  std::optional<std::pair<std::string, uint16_t>> statusKey;
  std::optional<std::pair<uint64_t, uint16_t>> timeKey;
  std::vector<pc::TextScreen> polled;
  size_t timedWaits = 0;
};

class ProgramTest : public ::testing::Test {
 protected:
  explicit ProgramTest(const char* adapter = "vga") : machine_(adapter) {
    pc_.SetHost(&host_);
    unsetenv("SVGA");
  }
  ~ProgramTest() override { pc_.SetHost(nullptr); }

  // Before another run in the same test: the program and machine as a fresh
  // process has them, drive C: on the same folder.
  void ResetForAnotherRun() {
    testsupport::ResetProgramAndMachine();
    drive_.Map();
  }

  int Run(std::initializer_list<uint16_t> keys) {
    host_.keys.assign(keys.begin(), keys.end());
    return shell::RunProgram();
  }

  // Row (1-based) of a screen kept at a wait, as characters and as attributes.
  // The browser's entry n: its cell of 18 columns in the list window.
  static std::string EntryCell(const pc::TextScreen& screen, int n) {
    return RowText(screen, 6 + (n - 1) % 16, 2 + 18 * ((n - 1) / 16), 18);
  }
  static uint8_t EntryAttr(const pc::TextScreen& screen, int n) {
    return uint8_t(RowAttrs(screen, 6 + (n - 1) % 16, 2 + 18 * ((n - 1) / 16), 1)[0]);
  }
  static bool Tagged(const pc::TextScreen& screen, int n) { return EntryCell(screen, n)[1] == '\x04'; }

  testsupport::TestPc machine_;
  pc::Pc& pc_ = *machine_;
  ScriptHost host_;
  toolkit::test::TempDrive drive_;
};

}  // namespace shell::test
