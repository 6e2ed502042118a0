#include "host/headless/headless.h"

#include <fstream>
#include <stdexcept>

#include "host/headless/shots.h"
#include "host/keys.h"

namespace host {

namespace {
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

// Runs waits and shots up to and including the next key, which it delivers.
void HeadlessHost::RunStepsUntilKey(pc::Pc& pc) {
  while (next_ < steps_.size()) {
    const ScriptStep& step = steps_[next_++];
    switch (step.kind) {
      case ScriptStep::Key:
      case ScriptStep::PollKey:
        pc.PushKey(step.keyWord);
        return;
      case ScriptStep::Wait:
        pc.AdvanceVirtualClock(step.milliseconds - waitedInStep_);
        waitedInStep_ = 0;
        break;
      case ScriptStep::Shot:
        WriteShot(pc, shotFolder_, step.name);
        break;
    }
  }
}

// The waits ahead of the next key run out on the clock of timed key waits:
// false while the one in front is still longer than this wait.
bool HeadlessHost::RunOutWaits(pc::Pc& pc, uint32_t milliseconds) {
  while (next_ < steps_.size() && steps_[next_].kind == ScriptStep::Wait) {
    const uint32_t left = steps_[next_].milliseconds - waitedInStep_;
    if (left > milliseconds) {
      waitedInStep_ += milliseconds;
      return false;
    }
    pc.AdvanceVirtualClock(left);
    milliseconds -= left;
    waitedInStep_ = 0;
    ++next_;
  }
  return true;
}

void HeadlessHost::Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t milliseconds) {
  if (pc.HasKey()) return;
  if (kind == pc::WaitKind::Timed && !RunOutWaits(pc, milliseconds)) return;
  if (kind == pc::WaitKind::Block || kind == pc::WaitKind::Timed) {
    RunStepsUntilKey(pc);
    if (!pc.HasKey()) pc.PushKey(BiosKeyWord(PcKey::Esc, 0));
  } else if (kind == pc::WaitKind::Poll && PollKeyIsNext()) {
    RunStepsUntilKey(pc);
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
