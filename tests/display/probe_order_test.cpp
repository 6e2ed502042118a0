// The order of the chip probes, on made-up boards: a plain VGA that answers
// exactly the probes a case names, as a chip would.
#include <gtest/gtest.h>

#include <map>

#include "display_fixture.h"
#include "machine/pc/adapters/vga.h"
#include "platform/bios.h"
#include "platform/farmem.h"

namespace display {
namespace {

using pc::RegisterFile;
using test::DisplayTest;

// A board for one case: the setters return the board itself, so that a case can chain several chip
// features. Whatever a case leaves out stays unanswered: Int10 reports false for it and
// ExtensionIn reads FFh.
class ProbeBoard : public pc::VgaAdapter {
 public:
  // A register that holds the bits of writable and reads back the rest as reset.
  ProbeBoard& Register(RegisterFile file, uint8_t index, uint8_t writable, uint8_t reset = 0) {
    // With writable 0 the register reads as reset whatever a probe writes, which is how a case
    // fixes a chip's version number.
    Define(file, index, {pc::kPresent | pc::kReadable, writable, reset});
    return *this;
  }
  // A BIOS function that answers by changing the registers.
  ProbeBoard& Answer(uint16_t ax, std::function<void(platform::Regs&)> answer) {
    answers_[ax] = std::move(answer);
    return *this;
  }
  // A port outside the standard registers that holds the bits of writable.
  ProbeBoard& Port(uint16_t port, uint8_t writable) {
    // The cell starts at 0, so a port with writable 3Fh reads C0h until something is written to
    // it.
    ports_[port] = {writable, 0};
    return *this;
  }

  // The whole of AX is the key: an answer for 7000h is not given when AL holds anything but 0.
  // False tells the caller that this board did not handle the function.
  bool Int10(pc::StandardBios&, platform::Regs& regs) override {
    auto found = answers_.find(regs.ax);
    if (found == answers_.end()) return false;
    found->second(regs);
    return true;
  }
  uint8_t ExtensionIn(uint16_t port) override {
    auto found = ports_.find(port);
    // Bits that the port cannot hold read as ones. With writable 3Fh, writing 00h reads back C0h,
    // so a probe that expects all eight bits to hold sees the difference.
    return found == ports_.end() ? 0xFF : uint8_t(found->second.value | ~found->second.writable);
  }
  void ExtensionOut(uint16_t port, uint8_t value) override {
    auto found = ports_.find(port);
    if (found != ports_.end()) found->second.value = uint8_t(value & found->second.writable);
  }

 private:
  struct PortCell {
    uint8_t writable, value;
  };
  std::map<uint16_t, std::function<void(platform::Regs&)>> answers_;
  std::map<uint16_t, PortCell> ports_;
};

using Build = std::function<void(ProbeBoard&)>;

struct ProbeCase {
  const char* what;
  Build build;
  uint16_t expected;
};

class ProbeOrderTest : public DisplayTest {
 protected:
  // The board must be complete before UseBoard takes it over, since the pointer is empty after the
  // move. ProbeChipset leaves its result in the global ChipsetId.
  uint16_t ProbeOn(const Build& build) {
    auto board = std::make_unique<ProbeBoard>();
    build(*board);
    UseBoard(std::move(board));
    ProbeChipset();
    return ChipsetId;
  }
};

Build TridentVersion(uint8_t version) {
  return [version](ProbeBoard& b) { b.Register(RegisterFile::Sequencer, 0x0B, 0x00, version); };
}
// GR 0Fh with bits 0 to 3 fixed at a chip version and the rest writable.
Build AheadVersion(uint8_t version) {
  // A probe that writes 20h to version 1 reads back 21h: the high nibble keeps what was written,
  // the low one stays at the version.
  return [version](ProbeBoard& b) { b.Register(RegisterFile::Graphics, 0x0F, 0xF0, version); };
}
void EverexBios(ProbeBoard& b) {
  b.Answer(0x7000, [](platform::Regs& r) { r.set_al(0x70); });
}

TEST_F(ProbeOrderTest, EachProbeDecidesOrPassesOn) {
  // Each case gets a new board, so no answer carries over to the next. The cases that expect
  // StandardVga are those where a probe sees something close to its chip and must still turn it
  // down.
  const ProbeCase cases[] = {
      {"Trident version 2", TridentVersion(0x02), Trident8800},
      {"Trident version 3", TridentVersion(0x03), Trident8900},
      {"Trident version 6, high bits ignored", TridentVersion(0xF6), Trident8900},
      {"Trident version 0", TridentVersion(0x00), StandardVga},
      {"Trident version 1", TridentVersion(0x01), StandardVga},
      {"Trident version 7", TridentVersion(0x07), StandardVga},
      {"Trident version 15", TridentVersion(0x0F), StandardVga},
      {"GR 0Fh reads 20h", AheadVersion(0x00), AheadA},
      {"GR 0Fh reads 21h", AheadVersion(0x01), AheadB},
      {"GR 0Fh reads 22h", AheadVersion(0x02), StandardVga},
      {"Everex answer", EverexBios, Everex},
      {"Everex before a later probe's chip",
       [](ProbeBoard& b) {
         // Both chips answer here, so the result shows which probe runs first.
         EverexBios(b);
         AheadVersion(0x01)(b);
       },
       Everex},
      {"Compaq answer with CL bit 6", [](ProbeBoard& b) { b.Answer(0xBF03, [](platform::Regs& r) { r.cx = 0x0040; }); },
       Compaq},
      {"Compaq answer without CL bit 6",
       [](ProbeBoard& b) { b.Answer(0xBF03, [](platform::Regs& r) { r.cx = 0x00BF; }); }, StandardVga},
      {"Video 7 answer", [](ProbeBoard& b) { b.Answer(0x6F00, [](platform::Regs& r) { r.bx = 0x5637; }); }, Video7},
      {"C & T answer", [](ProbeBoard& b) { b.Answer(0x5F00, [](platform::Regs& r) { r.set_al(0x5F); }); }, CAndT},
      {"Genoa registers",
       [](ProbeBoard& b) { b.Register(RegisterFile::Crtc, 0x2E, 0x03).Register(RegisterFile::Sequencer, 0x06, 0x3F); },
       Genoa},
      {"Tseng 4000 key and port", [](ProbeBoard& b) { b.Register(RegisterFile::Crtc, 0x33, 0x0F).Port(0x3CD, 0xFF); },
       Tseng4000},
      {"Tseng 3000 registers", [](ProbeBoard& b) { b.Register(RegisterFile::Crtc, 0x25, 0x1F).Port(0x3CD, 0x3F); },
       Tseng3000},
      {"CR 33h writable but 3CDh not fully: no Tseng at all",
       [](ProbeBoard& b) {
         // CR 25h and the six-bit port alone would give a Tseng 3000, as in the case above. A
         // writable CR 33h settles on the 4000 test, and its failure at 3CDh ends the Tseng probe
         // without trying the 3000.
         b.Register(RegisterFile::Crtc, 0x33, 0x0F).Register(RegisterFile::Crtc, 0x25, 0x1F).Port(0x3CD, 0x3F);
       },
       StandardVga},
      {"the same, then the Ahead probe",
       [](ProbeBoard& b) {
         // A failed Tseng probe must hand over to the later ones, not end the search.
         b.Register(RegisterFile::Crtc, 0x33, 0x0F).Port(0x3CD, 0x3F);
         AheadVersion(0x00)(b);
       },
       AheadA},
      {"a Paradise candidate whose banks are one",
       [](ProbeBoard& b) {
         // The registers hold what is written, but they move no memory on this board, so a test
         // that compares two banks finds the same bytes in both.
         b.Register(RegisterFile::Graphics, 0x09, 0xFF).Register(RegisterFile::Graphics, 0x0F, 0x07);
       },
       StandardVga},
      {"VBE answer without the signature, over a Tseng 4000",
       [](ProbeBoard& b) {
         // AX of 004Fh is the VBE success code. That code alone is enough here, and it wins over
         // the Tseng registers that the same board shows.
         b.Answer(0x4F00, [](platform::Regs& r) { r.ax = 0x004F; });
         b.Register(RegisterFile::Crtc, 0x33, 0x0F).Port(0x3CD, 0xFF);
       },
       Vesa},
  };
  for (const ProbeCase& c : cases) EXPECT_EQ(ProbeOn(c.build), c.expected) << c.what;
}

// The Oak probe's index port is 3DEh, outside the CRT controller: a board
// that answers there is Oak.
TEST_F(ProbeOrderTest, OakAnswersAtItsOwnPorts) {
  struct OakBoard : ProbeBoard {
    uint8_t index = 0;
    // A byte index into 256 cells cannot run past the end, so no range check is needed.
    std::array<uint8_t, 256> cells{};
    uint8_t ExtensionIn(uint16_t port) override { return port == 0x3DF ? cells[index] : ProbeBoard::ExtensionIn(port); }
    void ExtensionOut(uint16_t port, uint8_t value) override {
      if (port == 0x3DE) index = value;
      else if (port == 0x3DF) cells[index] = value;
    }
  };
  UseBoard(std::make_unique<OakBoard>());
  ProbeChipset();
  EXPECT_EQ(ChipsetId, OakTech);
}

TEST_F(ProbeOrderTest, RejectedBankTestLeavesTheTextCell) {
  auto board = std::make_unique<ProbeBoard>();
  // The registers of the Paradise candidate above, so that the probe gets as far as comparing
  // banks.
  board->Register(RegisterFile::Graphics, 0x09, 0xFF).Register(RegisterFile::Graphics, 0x0F, 0x07);
  UseBoard(std::move(board));
  // The marker goes in before the probe, so that a bank test which does not put back the cell it
  // used shows up.
  platform::WriteFar(0xB800, 0, 0x3C);
  ProbeChipset();
  EXPECT_EQ(platform::ReadFar(0xB800, 0), 0x3C);
  EXPECT_EQ(ChipsetId, StandardVga);
}

}  // namespace
}  // namespace display
