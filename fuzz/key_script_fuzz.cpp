// libFuzzer target: headless key scripts over arbitrary text. A script is
// either refused with a ScriptError or parsed into steps whose mouse cells
// lie on the screen's grid; a parsed script without shots then runs to its
// end on an emulated PC, as an animation meets it: a timed key wait and a
// delay before each of the toolkit's mouse reads, each read taking at least
// one of its steps. A delay takes just its own time, and so does a timed
// wait at most (the waits behind a mouse step pass when it is delivered, on
// the way to the key); the script's waits pass on the virtual clock once
// each: no less than their sum, no more than that and the timed waits and
// delays.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/headless/headless.h"
#include "machine/pc/pc.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "toolkit/mouse.h"

namespace {

constexpr uint32_t TimedWaitMs = 50, DelayMs = 30;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::vector<host::ScriptStep> steps;
  try {
    steps = host::ParseKeyScript(script);
  } catch (const host::ScriptError&) {
    return 0;
  }
  uint64_t waits = 0;
  bool mouse = false;
  for (const host::ScriptStep& step : steps) {
    mouse = mouse || step.kind == host::ScriptStep::Mouse;
    if (step.kind == host::ScriptStep::Shot) return 0;  // no files written
    if (step.kind == host::ScriptStep::Wait) waits += step.milliseconds;
    if (step.kind == host::ScriptStep::Mouse && (step.mouse.row == 0 || step.mouse.column == 0)) abort();
  }
  static pc::Pc pc("vga");
  pc::SetCurrent(&pc);
  toolkit::ResetMouseState();
  host::HeadlessHost headless(script);
  headless.Attach(pc);
  const uint64_t start = pc.NowMs();
  size_t reads = 0;
  for (; !headless.ScriptDone(); ++reads) {
    if (reads > steps.size()) abort();
    const uint64_t before = pc.NowMs();
    platform::WaitForKey(TimedWaitMs);
    const uint64_t timed = pc.NowMs();
    platform::Delay(DelayMs);
    if ((!mouse && timed - before > TimedWaitMs) || pc.NowMs() - timed != DelayMs) abort();
    toolkit::ReadKeyOrMouse();
  }
  while (pc.HasKey()) toolkit::ReadKeyOrMouse();
  const uint64_t passed = pc.NowMs() - start;
  if (passed < waits || passed > waits + reads * (TimedWaitMs + DelayMs)) abort();
  pc.SetHost(nullptr);
  return 0;
}
