// Keyboard buffer, clock, speaker, host turns and adapter names.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "platform/keyboard.h"
#include "platform/multiplex.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "support/test_pc.h"

namespace {

// A host that records its turns and hands out scripted keys at blocking waits.
class RecordingHost : public pc::Host {
 public:
  // One entry for each turn, in call order, so a test can compare the whole sequence of waits.
  std::vector<std::pair<pc::WaitKind, uint32_t>> turns;
  // Keys still to be handed out, taken from the front.
  std::vector<uint16_t> script;
  std::vector<uint16_t> tonesOn;
  int tonesOff = 0;
  void Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t ms) override {
    turns.emplace_back(kind, ms);
    // Only a blocking wait with an empty buffer uses up a key, and one key a turn. Polls and
    // delays leave the script alone, so a test knows which read gets which key.
    if (kind == pc::WaitKind::Block && !pc.HasKey() && !script.empty()) {
      pc.PushKey(script.front());
      script.erase(script.begin());
    }
  }
  void ToneOn(pc::Pc&, uint16_t hz) override { tonesOn.push_back(hz); }
  void ToneOff(pc::Pc&) override { ++tonesOff; }
};

TEST(Keyboard, KeysComeOutInOrder) {
  testsupport::TestPc machine;
  EXPECT_FALSE(platform::KeyPressed());
  machine->PushKey(0x1C0D);
  machine->PushKey(0x4800);
  EXPECT_TRUE(platform::KeyPressed());
  // The wait leaves the key in the buffer: the read after it still gets the first one.
  platform::WaitForKey();
  EXPECT_EQ(platform::ReadKey(), 0x1C0D);
  EXPECT_EQ(platform::ReadKey(), 0x4800);
  EXPECT_FALSE(machine->HasKey());
}

// The Esc that ends the wait stays in the buffer for KeyPressed and the first read. The second
// read finds nothing left and gets an Esc of its own, so a program without a host cannot hang
// here.
TEST(Keyboard, BlockingWaitWithoutHostGetsEsc) {
  testsupport::TestPc machine;
  platform::WaitForKey();
  EXPECT_TRUE(platform::KeyPressed());
  EXPECT_EQ(platform::ReadKey(), 0x011B);
  EXPECT_EQ(platform::ReadKey(), 0x011B);
}

// The poll comes from KeyPressed and must not take the scripted key. The first read blocks and
// gets it, the delay passes its 250 ms on, and the last read blocks with the script empty.
TEST(Keyboard, HostGetsATurnOfTheRightKindAtEveryWait) {
  testsupport::TestPc machine;
  RecordingHost host;
  host.script = {0x3920};
  machine->SetHost(&host);
  EXPECT_FALSE(platform::KeyPressed());
  EXPECT_EQ(platform::ReadKey(), 0x3920);
  platform::Delay(250);
  EXPECT_EQ(platform::ReadKey(), 0x011B) << "a host that returns without a key yields Esc";
  using K = pc::WaitKind;
  const std::vector<std::pair<K, uint32_t>> expected = {{K::Poll, 0}, {K::Block, 0}, {K::Delay, 250}, {K::Block, 0}};
  EXPECT_EQ(host.turns, expected);
  // The host is declared after the machine and so is destroyed before it. Detaching it keeps the
  // machine from holding a pointer to a dead host.
  machine->SetHost(nullptr);
}

// A timed key wait ends at a key (which it leaves), or when its time has
// passed; where nothing can bring a key it gets Esc at once.
TEST(Keyboard, TimedKeyWait) {
  testsupport::TestPc machine;
  const uint64_t t0 = machine->NowMs();
  EXPECT_TRUE(platform::WaitForKey(500u));
  EXPECT_EQ(platform::ReadKey(), 0x011B) << "no host";
  EXPECT_EQ(machine->NowMs(), t0);
  RecordingHost host;
  machine->SetHost(&host);
  // This host has no script, so no key comes and the virtual clock moves by the full 500 ms.
  EXPECT_FALSE(platform::WaitForKey(500u));
  EXPECT_EQ(machine->NowMs(), t0 + 500);
  machine->PushKey(0x3920);
  EXPECT_TRUE(platform::WaitForKey(500u));
  EXPECT_EQ(machine->NowMs(), t0 + 500) << "a waiting key ends the wait at once";
  EXPECT_EQ(platform::ReadKey(), 0x3920);
  // From here the wait takes real time, so it is measured with the system's steady clock and may
  // last longer than asked.
  machine->UseVirtualClock(false);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform::WaitForKey(30u));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  using K = pc::WaitKind;
  EXPECT_EQ(host.turns.front(), (std::pair<K, uint32_t>{K::Timed, 500}));
  machine->SetHost(nullptr);
}

TEST(Keyboard, IdleCallReturnsOnceTheHostGaveInputAndTakesNothingAsEsc) {
  testsupport::TestPc machine;
  struct MovingHost : pc::Host {
    void Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t) override {
      // Moves the mouse only in an idle turn, so a higher event count shows that the INT 2Fh call
      // gave the host that kind of turn.
      if (kind == pc::WaitKind::Idle) pc.MouseMoved(1, 80, 1, 25);
    }
  } moving;
  platform::Regs idle;
  idle.ax = 0x1680;
  platform::Int2F(idle);
  EXPECT_EQ(idle.al(), 0x00) << "the call is supported";
  EXPECT_EQ(platform::ReadKey(), 0x011B) << "no host: nothing can come, so Esc";
  machine->SetHost(&moving);
  const uint64_t before = machine->InputEvents();
  // AX has to be loaded again, because the first call returned its answer in AL.
  idle.ax = 0x1680;
  platform::Int2F(idle);
  EXPECT_GT(machine->InputEvents(), before);
  EXPECT_FALSE(machine->HasKey()) << "the mouse came: no Esc";
  machine->SetHost(nullptr);
}

// Ticks are rounded down: 54 ms is 0.98 of a tick and counts 0, 55 ms is just over one. The day's
// last tick ends near 86399853 ms, between the last two cases, where the count starts again at 0.
TEST(Clock, TimeOfDayCountsTicksOfThePcClock) {
  testsupport::TestPc machine;
  struct Case {
    uint32_t atMs;
    uint32_t ticks;
  };
  // 1193182 / 65536 ticks a second; a day is 1800B0h ticks.
  const Case cases[] = {{0, 0}, {54, 0}, {55, 1}, {1000, 18}, {3600000, 65543}, {86399850, 0x1800AF}, {86399860, 0}};
  for (const Case& c : cases) {
    // The clock is moved by the difference to the case's time, so the cases must stand in rising
    // order. An earlier time would become a huge unsigned step.
    machine->AdvanceVirtualClock(uint32_t(c.atMs - machine->NowMs()));
    platform::Regs r;
    platform::Int1A(r);
    EXPECT_EQ(uint32_t(r.cx) << 16 | r.dx, c.ticks) << "at " << c.atMs << " ms";
    EXPECT_EQ(r.al(), 0);
  }
}

TEST(Clock, VirtualTimeMovesOnlyThroughDelays) {
  testsupport::TestPc machine;
  ASSERT_TRUE(machine->VirtualClock());
  const uint64_t t0 = machine->NowMs();
  platform::Delay(10000);
  EXPECT_EQ(machine->NowMs(), t0 + 10000);
  machine->AdvanceVirtualClock(5);
  EXPECT_EQ(machine->NowMs(), t0 + 10005);
}

TEST(Clock, RealTimeDelayWaitsAndPumps) {
  testsupport::TestPc machine;
  RecordingHost host;
  machine->SetHost(&host);
  machine->UseVirtualClock(false);
  const uint64_t t0 = machine->NowMs();
  platform::Delay(20);
  EXPECT_GE(machine->NowMs(), t0 + 20);
  ASSERT_FALSE(host.turns.empty());
  EXPECT_EQ(host.turns.front().first, pc::WaitKind::Delay);
  // The first turn may be shorter than the whole delay, since a real wait can be split into
  // several turns; it may not be longer.
  EXPECT_LE(host.turns.front().second, 20u);
  machine->SetHost(nullptr);
}

// No time passes between the tones of 700 and 800 Hz, so the first is logged with length 0 instead
// of being dropped. The second SoundOff in a row adds no record.
TEST(Speaker, ToneLogHoldsStartFrequencyAndLength) {
  testsupport::TestPc machine;
  RecordingHost host;
  machine->SetHost(&host);
  platform::Delay(100);
  platform::SoundOn(440);
  platform::Delay(100);
  platform::SoundOff();
  platform::SoundOn(700);
  platform::SoundOn(800);  // a new tone ends the one that sounds
  platform::Delay(30);
  platform::SoundOff();
  platform::SoundOff();
  ASSERT_EQ(machine->Tones().size(), 3u);
  const pc::ToneRecord& a = machine->Tones()[0];
  EXPECT_EQ(a.startMs, 100u);
  EXPECT_EQ(a.hertz, 440);
  EXPECT_EQ(a.lengthMs, 100u);
  EXPECT_EQ(machine->Tones()[1].lengthMs, 0u);
  EXPECT_EQ(machine->Tones()[2].hertz, 800);
  EXPECT_EQ(machine->Tones()[2].lengthMs, 30u);
  EXPECT_EQ(host.tonesOn, (std::vector<uint16_t>{440, 700, 800}));
  EXPECT_EQ(host.tonesOff, 3);
  machine->SetHost(nullptr);
}

TEST(Adapters, NamesAreListedAndUnknownNamesRejectedWithTheList) {
  const auto names = pc::Pc::AdapterNames();
  for (const char* n : {"mda", "cga", "mcga", "ega", "vga"}) {
    EXPECT_NE(std::find_if(names.begin(), names.end(), [n](const auto& e) { return e.first == n; }), names.end()) << n;
  }
  try {
    pc::Pc bad("vgaa");
    FAIL() << "accepted an unknown name";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("vga"), std::string::npos);
  }
}

// The inner block ends the machine's life before the second check, which expects an exception
// instead of a reference to a PC that is gone.
TEST(Adapters, CurrentPcIsClearedWhenItGoesAway) {
  {
    testsupport::TestPc machine;
    EXPECT_EQ(&pc::Current(), &*machine);
  }
  EXPECT_THROW(pc::Current(), std::logic_error);
}

}  // namespace
