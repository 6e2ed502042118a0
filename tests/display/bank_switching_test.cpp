/*
 * Checks the port traffic by which SetBank moves the video memory window on each chipset. The
 * tests store a chipset number straight into the global ChipsetId, so no detection runs, then call
 * SetBank inside Trace, which hands back the port accesses made. One test compares them with a
 * table of expected accesses; the other looks at the interrupt flag recorded with each access.
 * Both also read DisplayState.CurrentBank afterwards. ChipsetId must be set before the call, since
 * it picks the sequence.
 */
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "platform/cpu.h"

namespace display {
namespace {

using test::DisplayTest;
using test::ExpectedAccess;
using test::In8Of;
using test::Out16Of;
using test::Out8Of;
using test::OutFrom;
using test::TraceMatches;

class BankSwitchingTest : public DisplayTest {};

// A read-modify-write: the value written is (the value read AND keep) OR set,
// as a byte or, with high, in the high byte of a 16-bit write after index.
std::function<uint16_t(uint8_t)> Keep(uint8_t keep, uint8_t set, uint16_t index = 0, bool high = false) {
  // Captures by copy, because the function returned outlives the parameters of Keep.
  return [=](uint8_t read) {
    // With keep 7Fh, set 80h, index 08h and high, a read of 12h gives 92h and so the word 9208h.
    const uint8_t value = uint8_t((read & keep) | set);
    return high ? uint16_t(value << 8 | index) : uint16_t(value);
  };
}

// One SetBank call and the port accesses it must make, in order; an empty list means that no port
// may be touched.
struct BankCase {
  uint16_t chipset;
  uint16_t bank;
  std::vector<ExpectedAccess> accesses;
};

TEST_F(BankSwitchingTest, EveryChipsetsSequence) {
  // Boards whose sequence branches on the bank have a row for each side, such as Everex 0 and 3.
  // Tseng4000 bank 17 shows the wrap: only its low four bits reach the last write, 11h, where bank
  // 3 gives 33h.
  const BankCase cases[] = {
      {StandardVga, 4, {}},
      {Cirrus, 4, {}},
      {S3, 4, {}},
      {Everex,
       0,
       {Out8Of(0x3C4, 0x08), In8Of(0x3C5), OutFrom(0x3C4, 16, Keep(0x7F, 0x00, 0x08, true)), In8Of(0x3CC),
        OutFrom(0x3C2, 8, Keep(0xDF, 0x20))}},
      {Everex,
       3,
       {Out8Of(0x3C4, 0x08), In8Of(0x3C5), OutFrom(0x3C4, 16, Keep(0x7F, 0x80, 0x08, true)), In8Of(0x3CC),
        OutFrom(0x3C2, 8, Keep(0xDF, 0x00))}},
      {AcuMos, 11, {Out16Of(0x3C4, 0x1206), Out16Of(0x3CE, 0xB009)}},
      {Paradise, 3, {Out16Of(0x3CE, 0x050F), Out16Of(0x3CE, 0x3009)}},
      {Trident8800,
       0,
       {Out8Of(0x3CE, 0x06), In8Of(0x3CF), OutFrom(0x3CE, 16, Keep(0xFF, 0x04, 0x06, true)), Out8Of(0x3C4, 0x0B),
        In8Of(0x3C5), Out16Of(0x3C4, 0x020E)}},
      {Trident8900,
       2,
       {Out8Of(0x3CE, 0x06), In8Of(0x3CF), OutFrom(0x3CE, 16, Keep(0xFF, 0x04, 0x06, true)), Out8Of(0x3C4, 0x0B),
        In8Of(0x3C5), Out16Of(0x3C4, 0x000E)}},
      {Tseng3000, 3, {Out8Of(0x3CD, 0x5B)}},
      {Tseng4000, 3, {Out8Of(0x3BF, 0x03), Out8Of(0x3D8, 0xA0), Out8Of(0x3CD, 0x33)}},
      {Tseng4000, 17, {Out8Of(0x3BF, 0x03), Out8Of(0x3D8, 0xA0), Out8Of(0x3CD, 0x11)}},
      {VgaWonder, 5, {Out8Of(0x1CE, 0xB2), In8Of(0x1CF), OutFrom(0x1CE, 16, Keep(0xE1, 0x0A, 0xB2, true))}},
      {AheadA,
       5,
       {Out16Of(0x3CE, 0x200F), In8Of(0x3CC), OutFrom(0x3C2, 8, Keep(0xDF, 0x20)), Out8Of(0x3CF, 0x00), In8Of(0x3D0),
        OutFrom(0x3CF, 16, Keep(0xF8, 0x02, 0x00, true))}},
      {AheadA,
       2,
       {Out16Of(0x3CE, 0x200F), In8Of(0x3CC), OutFrom(0x3C2, 8, Keep(0xDF, 0x00)), Out8Of(0x3CF, 0x00), In8Of(0x3D0),
        OutFrom(0x3CF, 16, Keep(0xF8, 0x01, 0x00, true))}},
      {AheadB, 5, {Out16Of(0x3CE, 0x200F), Out16Of(0x3CE, 0x550D)}},
      {OakTech, 3, {Out16Of(0x3DE, 0x3311)}},
      {Video7,
       5,
       {Out16Of(0x3C4, 0xEA06), Out16Of(0x3C4, 0x01F9), Out8Of(0x3C4, 0xF6), In8Of(0x3C5),
        OutFrom(0x3C4, 16, Keep(0xF0, 0x05, 0xF6, true)), In8Of(0x3CC), OutFrom(0x3C2, 8, Keep(0xDF, 0x00))}},
      {Video7,
       0x1E,
       {Out16Of(0x3C4, 0xEA06), Out16Of(0x3C4, 0x00F9), Out8Of(0x3C4, 0xF6), In8Of(0x3C5),
        OutFrom(0x3C4, 16, Keep(0xF0, 0x0F, 0xF6, true)), In8Of(0x3CC), OutFrom(0x3C2, 8, Keep(0xDF, 0x20))}},
      {CAndT, 3, {Out16Of(0x46E8, 0x001E), Out16Of(0x0103, 0x0080), Out16Of(0x46E8, 0x000E), Out16Of(0x3D6, 0x0C10)}},
      {Genoa, 3, {Out16Of(0x3C4, 0x5B06)}},
      {Ncr, 3, {Out16Of(0x3C4, 0x0C18), Out16Of(0x3C4, 0x0019)}},
      {Compaq, 2, {Out16Of(0x3CE, 0x050F), Out16Of(0x3CE, 0x2045)}},
  };
  for (const BankCase& c : cases) {
    ChipsetId = c.chipset;
    const auto trace = Trace([&] { SetBank(c.bank); });
    EXPECT_TRUE(TraceMatches(trace, c.accesses)) << Chipsets[c.chipset].Name << " bank " << c.bank;
    // Holds for the rows with no accesses too: the bank is recorded even when no port is written.
    EXPECT_EQ(DisplayState.CurrentBank, c.bank);
  }
}

TEST_F(BankSwitchingTest, InterruptsOffDuringEverySequenceAndOnAfter) {
  for (uint16_t chipset = 0; chipset < ChipsetCount; ++chipset) {
    ChipsetId = chipset;
    // Bank 11 goes past the reach of some boards' registers; the interrupt rule and the recorded
    // number must hold there as well.
    for (uint16_t bank : {0, 1, 7, 11}) {
      platform::DisableInterrupts();  // whatever the state at the start
      const auto trace = Trace([&] { SetBank(bank); });
      for (const pc::PortAccess& a : trace) {
        EXPECT_FALSE(a.interruptsEnabled) << Chipsets[chipset].Name << " port " << std::hex << a.port;
      }
      // Interrupts were off before the call, so SetBank itself must turn them on, also on chipsets
      // where the trace is empty.
      EXPECT_TRUE(Machine().InterruptsEnabled()) << Chipsets[chipset].Name;
      EXPECT_EQ(DisplayState.CurrentBank, bank) << Chipsets[chipset].Name;
    }
  }
}

}  // namespace
}  // namespace display
