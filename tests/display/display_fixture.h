// A fresh emulated PC per test with the display and the picture records reset,
// and helpers to read port traces and the adapter's palette registers.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "machine/pc/adapters/adapter.h"
#include "machine/pc/pc.h"

namespace display::test {

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { UseAdapter("vga"); }
  void TearDown() override { pc::SetCurrent(nullptr); }

  // A new PC on the adapter, its toolkit screen state read afresh.
  void UseAdapter(const std::string& name);
  void UseBoard(std::unique_ptr<pc::Adapter> board);

  pc::Pc& Machine() { return *pc_; }

  // The accesses that one action makes on the port bus.
  std::vector<pc::PortAccess> Trace(const std::function<void()>& action);

  // The DAC entry as the adapter holds it (6 bits per component).
  std::array<uint8_t, 3> DacEntry(uint8_t index);
  // An attribute-controller register (0-15 palette, 17 overscan).
  uint8_t AttributeRegister(uint8_t index);

  // Fills ImageWindow and RowBuffer for one row of the given colours.
  void SetRow(uint16_t left, const std::vector<uint8_t>& pixels);

 private:
  void StartOn(std::unique_ptr<pc::Pc> machine);
  std::unique_ptr<pc::Pc> pc_;
};

// One expected port access; a write's value may be computed from the value
// that the last read before it returned.
struct ExpectedAccess {
  uint16_t port;
  uint8_t width;
  bool write;
  std::function<uint16_t(uint8_t lastRead)> value;  // empty for reads
};
ExpectedAccess Out8Of(uint16_t port, uint8_t value);
ExpectedAccess Out16Of(uint16_t port, uint16_t value);
ExpectedAccess In8Of(uint16_t port);
ExpectedAccess OutFrom(uint16_t port, uint8_t width, std::function<uint16_t(uint8_t lastRead)> value);

// Compares a trace with the expected accesses, in order and complete.
::testing::AssertionResult TraceMatches(const std::vector<pc::PortAccess>& trace,
                                        const std::vector<ExpectedAccess>& expected);

// A scan-out pixel: red, green and blue of 0 to 255.
uint32_t Pack(int r, int g, int b);
// How a 200-line monitor shows an EGA palette value: the CGA way, bits 0 to 2
// as RGB and bit 4 as intensity.
uint32_t ShownIn200Lines(uint8_t egaValue);

}  // namespace display::test
