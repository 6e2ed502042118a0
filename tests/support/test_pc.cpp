/*
 * Sets up the emulated PC for a test and wraps the BIOS, mouse and idle interrupts as plain calls.
 * The free functions take no machine and rely on the current one, so a TestPc has to exist first.
 */
#include "support/test_pc.h"

#include "machine/pc/adapters/adapter.h"
#include "platform/mouse.h"
#include "platform/multiplex.h"

namespace testsupport {

TestPc::TestPc(const std::string& adapter) : pc_(adapter) { Start(); }

TestPc::TestPc(std::unique_ptr<pc::Adapter> adapter) : pc_(std::move(adapter)) { Start(); }

void TestPc::Start() {
  pc_.UseVirtualClock(true);
  // Registers the address of the member, so the object must stay in place while it is current.
  pc::SetCurrent(&pc_);
}

namespace {

platform::Regs Registers(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  platform::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  return r;
}

}  // namespace

platform::Regs TestPc::Bios(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, void* buffer) {
  platform::Regs r = Registers(ax, bx, cx, dx);
  // Goes in as a host pointer, so the buffer must remain valid throughout the call.
  r.esBuffer = buffer;
  platform::Int10(r);
  return r;
}

platform::Regs MouseCall(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  platform::Regs r = Registers(ax, bx, cx, dx);
  platform::Int33(r);
  return r;
}

void IdleCall() {
  platform::Regs r = Registers(0x1680, 0, 0, 0);
  platform::Int2F(r);
}

}  // namespace testsupport
