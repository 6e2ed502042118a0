/*
 * Puts a test on a fresh emulated PC and gives it ways to look at the hardware side: port traces,
 * DAC entries and attribute registers. All adapter changes go through StartOn, which swaps the
 * machine and then resets the program's state on it. TraceMatches walks a recorded trace beside a
 * list of expected accesses and reports the first difference.
 */
#include "display_fixture.h"

#include <sstream>

#include "platform/ports.h"
#include "support/reset.h"
#include "toolkit/screen.h"

namespace display::test {

void DisplayTest::UseAdapter(const std::string& name) { StartOn(std::make_unique<pc::Pc>(name)); }

void DisplayTest::UseBoard(std::unique_ptr<pc::Adapter> board) { StartOn(std::make_unique<pc::Pc>(std::move(board))); }

void DisplayTest::StartOn(std::unique_ptr<pc::Pc> machine) {
  // The old PC is destroyed by the assignment below, so it must stop being the current one first.
  pc::SetCurrent(nullptr);
  pc_ = std::move(machine);
  pc_->UseVirtualClock(true);
  pc::SetCurrent(pc_.get());
  // Both calls need the new PC to be current already; the toolkit reads its screen state after the
  // reset, not before.
  testsupport::ResetProgramAndMachine();
  toolkit::ReReadScreenState();
}

std::vector<pc::PortAccess> DisplayTest::Trace(const std::function<void()>& action) {
  // The action must not switch adapters, or StopTrace would run on a different PC from StartTrace.
  pc_->StartTrace();
  action();
  return pc_->StopTrace();
}

std::array<uint8_t, 3> DisplayTest::DacEntry(uint8_t index) {
  // Writing the read index to 3C7h lets three reads of 3C9h return red, green and blue in turn.
  platform::Out8(0x3C7, index);
  std::array<uint8_t, 3> rgb{};
  for (uint8_t& c : rgb) c = platform::In8(0x3C9);
  return rgb;
}

uint8_t DisplayTest::AttributeRegister(uint8_t index) {
  // Port 3C0h takes index and data alternately, and a read of 3DAh makes the next write an index.
  // Without the second read, 20h could be taken as data for the selected register.
  platform::In8(0x3DA);  // the flip-flop to its index state
  platform::Out8(0x3C0, index);
  const uint8_t value = platform::In8(0x3C1);
  platform::In8(0x3DA);
  platform::Out8(0x3C0, 0x20);  // the palette back to the display
  return value;
}

void DisplayTest::SetRow(uint16_t left, const std::vector<uint8_t>& pixels) {
  ImageWindow.Left = left;
  // Right is exclusive: 4 pixels from Left 10 give Right 14. The row must fit RowBuffer, as the
  // copy does not check.
  ImageWindow.Right = uint16_t(left + pixels.size());
  std::copy(pixels.begin(), pixels.end(), RowBuffer.begin());
}

ExpectedAccess Out8Of(uint16_t port, uint8_t value) {
  return {port, 8, true, [value](uint8_t) { return value; }};
}
ExpectedAccess Out16Of(uint16_t port, uint16_t value) {
  return {port, 16, true, [value](uint8_t) { return value; }};
}
ExpectedAccess In8Of(uint16_t port) { return {port, 8, false, {}}; }
ExpectedAccess OutFrom(uint16_t port, uint8_t width, std::function<uint16_t(uint8_t)> value) {
  return {port, width, true, std::move(value)};
}

namespace {
std::string Describe(const pc::PortAccess& a) {
  std::ostringstream out;
  out << (a.write ? "out" : "in") << int(a.width) << " " << std::hex << a.port << " = " << a.value;
  return out.str();
}
}  // namespace

::testing::AssertionResult TraceMatches(const std::vector<pc::PortAccess>& trace,
                                        const std::vector<ExpectedAccess>& expected) {
  uint8_t lastRead = 0;
  // Running to the longer length makes a missing access fail as well as an extra one.
  for (size_t i = 0; i < std::max(trace.size(), expected.size()); ++i) {
    if (i >= trace.size()) return ::testing::AssertionFailure() << "trace ends before access " << i;
    if (i >= expected.size())
      return ::testing::AssertionFailure() << "extra access " << i << ": " << Describe(trace[i]);
    const pc::PortAccess& a = trace[i];
    const ExpectedAccess& e = expected[i];
    // The value function is empty for reads, so it is called for writes alone. What a read
    // returned is not compared.
    const bool same =
        a.port == e.port && a.width == e.width && a.write == e.write && (!e.write || a.value == e.value(lastRead));
    if (!same) {
      std::ostringstream want;
      want << (e.write ? "out" : "in") << int(e.width) << " " << std::hex << e.port;
      if (e.write) want << " = " << e.value(lastRead);
      return ::testing::AssertionFailure() << "access " << i << ": " << Describe(a) << ", expected " << want.str();
    }
    // Updated after the comparison, so a write is computed from an earlier read: after a read of
    // 5Ah, an expected value of (v << 8) | 8 is 5A08h.
    if (!a.write) lastRead = uint8_t(a.value);
  }
  return ::testing::AssertionSuccess();
}

uint32_t Pack(int r, int g, int b) { return uint32_t(r << 16 | g << 8 | b); }

uint32_t ShownIn200Lines(uint8_t egaValue) {
  // Bits 3 and 5 are dropped and bit 4 becomes intensity: 14h gives 4 | 8 = 12, shown as FF5555h,
  // while 06h gives the brown AA5500h.
  const int cga = (egaValue & 7) | ((egaValue & 0x10) >> 1);
  const int i = cga & 8 ? 0x55 : 0;
  const int g = cga == 6 ? 0x55 : (cga & 2 ? 0xAA : 0) + i;  // brown, not dark yellow
  return Pack((cga & 4 ? 0xAA : 0) + i, g, (cga & 1 ? 0xAA : 0) + i);
}

}  // namespace display::test
