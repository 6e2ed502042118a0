/*
 * Runs the chipset detection and its low-level probes on an emulated plain VGA, and on an EGA,
 * which must not be probed. Results land in globals such as ChipsetId and Detection, which the
 * tests read back, while Trace records the port accesses of one action. Some traces are checked
 * access by access; others are compared in length with a bare mode set, so that extra accesses
 * betray a probe.
 */
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "platform/farmem.h"
#include "platform/ports.h"
#include "toolkit/screen.h"

namespace display {
namespace {

using test::DisplayTest;
using test::In8Of;
using test::Out16Of;
using test::Out8Of;
using test::OutFrom;
using test::TraceMatches;

class DetectionTest : public DisplayTest {
 protected:
  // The standard VGA registers that a program can read back.
  std::vector<uint8_t> StandardRegisters() {
    std::vector<uint8_t> values;
    auto indexed = [&](uint16_t port, uint8_t count) {
      for (uint8_t i = 0; i < count; ++i) {
        // The index goes to the given port and the data is read one port higher, so 3C4h pairs
        // with 3C5h. The index registers are left on the last index read.
        platform::Out8(port, i);
        values.push_back(platform::In8(uint16_t(port + 1)));
      }
    };
    indexed(0x3C4, 5);
    indexed(0x3CE, 9);
    indexed(0x3D4, 0x19);
    values.push_back(platform::In8(0x3CC));
    return values;
  }
  // The accesses of a text mode set alone, to tell them from probe accesses.
  std::vector<pc::PortAccess> ModeSetTrace() {
    // This really sets mode 3 and so clears the screen; check screen contents before calling it.
    return Trace([] { toolkit::SetTextMode(3); });
  }
};

TEST_F(DetectionTest, PlainVgaIsStandardVgaAndKeepsItsRegisters) {
  // A marker in the first text cell, to show that probing puts back the video memory it may touch.
  platform::WriteFar(0xB800, 0, 'Q');
  const std::vector<uint8_t> before = StandardRegisters();
  ProbeChipset();
  EXPECT_EQ(ChipsetId, StandardVga);
  EXPECT_FALSE(VesaPresent);
  EXPECT_EQ(VideoMemoryKB, 256);
  EXPECT_EQ(StandardRegisters(), before);
  EXPECT_EQ(platform::ReadFar(0xB800, 0), 'Q');
  EXPECT_EQ(DisplayState.CurrentBank, 0);
}

TEST_F(DetectionTest, DetectionRunsOnceAndReentersTheTextMode) {
  toolkit::WriteString(1, 1, 0x1F, "gone");
  DetectChipset();
  EXPECT_EQ(ChipsetId, StandardVga);
  EXPECT_TRUE(Detection.Done);
  EXPECT_EQ(Machine().BiosMode(), 3);
  EXPECT_EQ(toolkit::CharacterAt(1, 1), ' ') << "the mode set clears the screen";
  // A wrong id planted on purpose: a second call that left ChipsetId alone would fail the next
  // check.
  ChipsetId = Tseng4000;  // the stored result wins
  const auto second = Trace([] { DetectChipset(); });
  EXPECT_EQ(ChipsetId, StandardVga);
  EXPECT_EQ(second.size(), ModeSetTrace().size()) << "no probe access on a second call";
}

TEST_F(DetectionTest, FortyThreeLineFontIsNotCarriedOver) {
  toolkit::Screen.CurrentMode = 0x103;
  DetectChipset();
  EXPECT_EQ(Machine().BiosMode(), 3);
}

TEST_F(DetectionTest, EgaIsNeverProbedAndKeepsItsScreen) {
  UseAdapter("ega");
  toolkit::WriteString(1, 1, 0x1F, "kept");
  // An empty trace means that not even the text mode is set again, which is why the written text
  // survives.
  const auto trace = Trace([] { DetectChipset(); });
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(ChipsetId, StandardVga);
  EXPECT_FALSE(Detection.Done);
  EXPECT_EQ(toolkit::CharacterAt(1, 1), 'k');
}

TEST_F(DetectionTest, ForcedChipsetIsNeverProbed) {
  ForceChipset(S3);
  const auto modeSet = ModeSetTrace();
  for (int view = 0; view < 3; ++view) {
    const auto trace = Trace([] { DetectChipset(); });
    EXPECT_EQ(trace.size(), modeSet.size());
    EXPECT_EQ(ChipsetId, S3);
  }
}

TEST_F(DetectionTest, BankTestRejectsBanksThatReachTheSameMemory) {
  platform::WriteFar(0xB800, 0, 0x77);
  // The id is set directly, without detection, to try each candidate on a board where banks 1 and
  // 0 are the same memory. The marker and bank 0 must be back after every attempt.
  for (uint16_t candidate : {Paradise, AcuMos, StandardVga}) {
    ChipsetId = candidate;
    EXPECT_FALSE(BanksDistinct(1, 0)) << Chipsets[candidate].Name;
    EXPECT_EQ(platform::ReadFar(0xB800, 0), 0x77) << Chipsets[candidate].Name;
    EXPECT_EQ(DisplayState.CurrentBank, 0);
  }
}

TEST_F(DetectionTest, IndexedBitsWritableSequence) {
  // The Bit Mask register (GR 08h) holds all its bits.
  platform::Out16(0x3CE, 0x5A08);
  bool writable = false;
  // A 16-bit write carries the index in its low byte and the data in its high byte, so 5A08h puts
  // 5Ah in register 08h. The probe reads that 5Ah, tries FFh and 00h with a read after each, then
  // writes 5Ah back.
  const auto trace = Trace([&] { writable = IndexedBitsWritable(0x3CE, 0x08, 0xFF); });
  EXPECT_TRUE(writable);
  EXPECT_TRUE(
      TraceMatches(trace, {Out8Of(0x3CE, 0x08), In8Of(0x3CF), Out16Of(0x3CE, 0xFF08), Out8Of(0x3CE, 0x08), In8Of(0x3CF),
                           Out16Of(0x3CE, 0x0008), Out8Of(0x3CE, 0x08), In8Of(0x3CF), Out16Of(0x3CE, 0x5A08)}));
  // An index the plain VGA lacks reads FFh: set bits pass, cleared bits fail.
  const auto failed = Trace([&] { writable = IndexedBitsWritable(0x3C4, 0x10, 0xFF); });
  // The first read gave FFh, so the last write restores FF10h. The restore happens after a failed
  // test too.
  EXPECT_FALSE(writable);
  EXPECT_TRUE(TraceMatches(
      failed, {Out8Of(0x3C4, 0x10), In8Of(0x3C5), Out16Of(0x3C4, 0xFF10), Out8Of(0x3C4, 0x10), In8Of(0x3C5),
               Out16Of(0x3C4, 0x0010), Out8Of(0x3C4, 0x10), In8Of(0x3C5), Out16Of(0x3C4, 0xFF10)}));
}

TEST_F(DetectionTest, PortBitsWritableSequence) {
  // Port 3CDh on a plain VGA reads FFh whatever is written.
  bool writable = true;
  // The flag starts as true, so the false result must come from the call. This port has no index,
  // hence plain 8-bit accesses.
  const auto trace = Trace([&] { writable = PortBitsWritable(0x3CD, 0xFF); });
  EXPECT_FALSE(writable);
  EXPECT_TRUE(TraceMatches(trace, {In8Of(0x3CD), Out8Of(0x3CD, 0xFF), In8Of(0x3CD), Out8Of(0x3CD, 0x00), In8Of(0x3CD),
                                   Out8Of(0x3CD, 0xFF)}));
}

TEST_F(DetectionTest, ChipsetNamesAreExact) {
  EXPECT_EQ(Chipsets[AheadA].Name, "Ahead \"A\"");
  EXPECT_EQ(Chipsets[AheadB].Name.size(), 9u);
  for (const ChipsetRow& row : Chipsets) EXPECT_LE(row.Name.size(), 12u) << row.Name;
  EXPECT_EQ(Chipsets[S3].Name, "S3 SVGA");
  EXPECT_EQ(Chipsets[Vesa].Name, "VESA driver");
}

}  // namespace
}  // namespace display
