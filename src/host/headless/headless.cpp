#include "host/headless/headless.h"

#include <fstream>
#include <stdexcept>

#include "host/headless/shots.h"
#include "host/keys.h"

namespace host {

namespace {

// The pointer to the cell (of the text screen; of an 80x25 grid over a
// graphics screen), then the buttons or the wheel.
void DeliverMouse(pc::Pc& pc, const MouseStep& step) {
  const pc::TextScreen text = pc.Text();
  pc.MouseMoved(step.column - 1, text.columns > 0 ? text.columns : 80, step.row - 1, text.rows > 0 ? text.rows : 25);
  switch (step.action) {
    case MouseStep::Click:
    case MouseStep::RightClick: {
      const int button = step.action == MouseStep::Click ? 0 : 1;
      pc.MouseButton(button, true);
      pc.MouseButton(button, false);
      break;
    }
    case MouseStep::WheelUp: pc.MouseWheel(-1); break;
    case MouseStep::WheelDown: pc.MouseWheel(1); break;
  }
}

}  // namespace

HeadlessHost::HeadlessHost(std::string_view script, std::filesystem::path shotFolder)
    : steps_(ParseKeyScript(script)), shotFolder_(std::move(shotFolder)) {}

void HeadlessHost::Attach(pc::Pc& pc) {
  pc.UseVirtualClock(true);
  pc.SetHost(this);
  attachedAtMs_ = pc.NowMs();
}

bool HeadlessHost::ScriptDone() const { return next_ == steps_.size(); }

// Whether the next key of the script, past any waits and shots, is one typed
// while the program polls.
bool HeadlessHost::PollKeyIsNext() const {
  for (size_t i = next_; i < steps_.size(); ++i) {
    if (steps_[i].kind == ScriptStep::PollKey) return true;
    if (steps_[i].kind == ScriptStep::Key) return false;
  }
  return false;
}

bool HeadlessHost::RunSteps(pc::Pc& pc, bool untilMouse) {
  while (next_ < steps_.size()) {
    const ScriptStep& step = steps_[next_++];
    switch (step.kind) {
      case ScriptStep::Key:
      case ScriptStep::PollKey: pc.PushKey(step.keyWord); return false;
      case ScriptStep::Wait:
        pc.AdvanceVirtualClock(step.milliseconds - waitedInStep_);
        waitedInStep_ = 0;
        break;
      case ScriptStep::Shot: WriteShot(pc, shotFolder_, step.name); break;
      case ScriptStep::Mouse:
        DeliverMouse(pc, step.mouse);
        if (untilMouse) return true;
        break;
    }
  }
  return false;
}

// Whether the shot at step i comes once a wait has run out: a wait stands
// before it, past other shots, with no key or mouse step between.
bool HeadlessHost::ShotAfterWait(size_t i) const {
  while (i > 0 && steps_[i - 1].kind == ScriptStep::Shot) --i;
  return i > 0 && steps_[i - 1].kind == ScriptStep::Wait;
}

// The waits ahead of the next key run out on the clock of timed key waits
// and delays (an animation's frames and the finished picture's beep between
// its loops): false while the one in front is still longer than this wait.
// A shot between them is taken where the waits before it ran out, so that
// shots a wait apart show the animation that much later; one at the front
// of a timed key wait is taken there, where the key would take it. A timed
// key wait ends early, where its waits ran out; a delay runs its full
// length whatever they hold.
bool HeadlessHost::RunOutWaits(pc::Pc& pc, uint32_t milliseconds, bool endsEarly) {
  uint32_t passed = 0;
  for (; next_ < steps_.size(); ++next_) {
    const ScriptStep& step = steps_[next_];
    if (step.kind == ScriptStep::Shot && (endsEarly || ShotAfterWait(next_))) {
      WriteShot(pc, shotFolder_, step.name);
      continue;
    }
    if (step.kind != ScriptStep::Wait) break;
    const uint32_t left = step.milliseconds - waitedInStep_;
    if (left > milliseconds - passed) {
      waitedInStep_ += milliseconds - passed;
      return false;
    }
    passed += left;
    waitedInStep_ = 0;
  }
  if (endsEarly) pc.AdvanceVirtualClock(passed);
  return true;
}

void HeadlessHost::Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t milliseconds) {
  if (kind == pc::WaitKind::Delay) {
    RunOutWaits(pc, milliseconds, false);
    return;
  }
  if (pc.HasKey()) return;
  if (kind == pc::WaitKind::Timed && !RunOutWaits(pc, milliseconds, true)) return;
  if (kind == pc::WaitKind::Block || kind == pc::WaitKind::Timed || kind == pc::WaitKind::Idle) {
    const bool mouse = RunSteps(pc, kind == pc::WaitKind::Idle);
    if (!mouse && !pc.HasKey()) pc.PushKey(BiosKeyWord(PcKey::Esc, 0));
  } else if (kind == pc::WaitKind::Poll && PollKeyIsNext()) {
    RunSteps(pc, false);
  }
}

void HeadlessHost::WriteToneLog(const pc::Pc& pc) const {
  const std::filesystem::path file = shotFolder_ / "tones.txt";
  std::ofstream out(file);
  for (const pc::ToneRecord& tone : pc.Tones()) {
    const uint64_t start = tone.startMs > attachedAtMs_ ? tone.startMs - attachedAtMs_ : 0;
    out << start << ' ' << tone.hertz << ' ' << tone.lengthMs << '\n';
  }
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace host
