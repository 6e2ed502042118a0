// A headless key script (mouse tokens included) that keeps the text screen
// as it stood at each idle call, before the script's next step. Header-only,
// for the test folders that link the headless host.
#pragma once
#include <string_view>
#include <vector>

#include "host/headless/headless.h"
#include "machine/pc/pc.h"

namespace testsupport {

class RecordingHost : public pc::Host {
 public:
  explicit RecordingHost(std::string_view script) : inner_(script) {}
  // Becomes the PC's host on the virtual clock.
  void Attach(pc::Pc& pc) {
    inner_.Attach(pc);
    pc.SetHost(this);
  }
  void Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t milliseconds) override {
    if (kind == pc::WaitKind::Idle) screens.push_back(pc.Text());
    inner_.Pump(pc, kind, milliseconds);
  }

  std::vector<pc::TextScreen> screens;

 private:
  host::HeadlessHost inner_;
};

}  // namespace testsupport
