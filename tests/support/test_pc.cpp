#include "support/test_pc.h"

#include "machine/pc/adapters/adapter.h"

namespace testsupport {

TestPc::TestPc(const std::string& adapter) : pc_(adapter) { Start(); }

TestPc::TestPc(std::unique_ptr<pc::Adapter> adapter) : pc_(std::move(adapter)) { Start(); }

void TestPc::Start() {
  pc_.UseVirtualClock(true);
  pc::SetCurrent(&pc_);
}

platform::Regs TestPc::Bios(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, void* buffer) {
  platform::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  r.esBuffer = buffer;
  platform::Int10(r);
  return r;
}

}  // namespace testsupport
