// The headless screen: a key script for input, the virtual clock, screenshots
// and the tone log.
//
// A scripted key goes to the next blocking or timed key wait or idle call; a
// "!KEY" goes to the next poll (or to a wait that comes first). A mouse step
// goes to the mouse driver at the next idle call, or on the way to the next
// key of a key wait. "wait:" and "shot:" steps run when the key or mouse step
// behind them is delivered, or at the next wait when none follows; timed key
// waits (an animation playing) let the time of "wait:" steps pass on their
// own clock first, so that the key comes that much later, and take the
// shots between those waits as they run out. With the script
// used up, every key wait and idle call receives Esc.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "host/headless/script.h"
#include "machine/pc/pc.h"

namespace host {

class HeadlessHost : public pc::Host {
 public:
  // Throws ScriptError for a malformed script. Shots and the tone log go to
  // shotFolder.
  explicit HeadlessHost(std::string_view script = {}, std::filesystem::path shotFolder = ".");

  // Makes this the PC's host and puts the PC on the virtual clock; the tone
  // log counts time from here.
  void Attach(pc::Pc& pc);

  void Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t milliseconds) override;

  // Every step has run.
  bool ScriptDone() const;
  // Writes tones.txt: one line per tone, "start_ms hertz length_ms".
  void WriteToneLog(const pc::Pc& pc) const;

 private:
  // Runs waits and shots up to and including the next key, which it
  // delivers; mouse steps on the way are delivered too, and end the run when
  // untilMouse (true then).
  bool RunSteps(pc::Pc& pc, bool untilMouse);
  bool PollKeyIsNext() const;
  bool ShotAfterWait(size_t i) const;
  bool RunOutWaits(pc::Pc& pc, uint32_t milliseconds, bool endsEarly);

  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  uint32_t waitedInStep_ = 0;  // of the wait step at next_, passed in timed key waits and delays
  std::filesystem::path shotFolder_;
  uint64_t attachedAtMs_ = 0;
};

}  // namespace host
