// libFuzzer target: headless key scripts over arbitrary text. A script is
// either refused with a ScriptError or parsed into steps whose mouse cells
// lie on the screen's grid; a parsed script without shots then runs to its
// end through the toolkit's mouse read on an emulated PC, each read taking
// at least one of its steps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/headless/headless.h"
#include "machine/pc/pc.h"
#include "toolkit/mouse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::vector<host::ScriptStep> steps;
  try {
    steps = host::ParseKeyScript(script);
  } catch (const host::ScriptError&) {
    return 0;
  }
  for (const host::ScriptStep& step : steps) {
    if (step.kind == host::ScriptStep::Shot) return 0;  // no files written
    if (step.kind == host::ScriptStep::Mouse && (step.mouse.row == 0 || step.mouse.column == 0)) abort();
  }
  static pc::Pc pc("vga");
  pc::SetCurrent(&pc);
  toolkit::ResetMouseState();
  host::HeadlessHost headless(script);
  headless.Attach(pc);
  for (size_t reads = 0; !headless.ScriptDone(); ++reads) {
    if (reads > steps.size()) abort();
    toolkit::ReadKeyOrMouse();
  }
  while (pc.HasKey()) toolkit::ReadKeyOrMouse();
  pc.SetHost(nullptr);
  return 0;
}
