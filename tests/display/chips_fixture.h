// ChipMachine: a fresh emulated PC on an SVGA board with the display and
// toolkit screen state reset, for the tests that drive the program's chipset
// detection and bank switching against the emulated chips.
#pragma once
#include <string>

#include "display/display.h"
#include "support/reset.h"
#include "support/test_pc.h"
#include "toolkit/screen.h"

namespace display::test {

struct ChipMachine {
  explicit ChipMachine(const std::string& adapter) : machine(adapter) {
    testsupport::ResetProgramAndMachine();
    toolkit::ReReadScreenState();
  }
  testsupport::TestPc machine;
};

}  // namespace display::test
