// The memory map, the port bus and its traces.
#include <gtest/gtest.h>

#include "machine/pc/adapters/adapter.h"
#include "platform/cpu.h"
#include "platform/farmem.h"
#include "platform/ports.h"
#include "support/test_pc.h"

namespace {

using platform::In16;
using platform::In8;
using platform::Out16;
using platform::Out8;
using platform::ReadFar;
using platform::WriteFar;

// The segment is multiplied by 16 and added to the offset, so 1234:0010 gives 12340h + 10h =
// 12350h, the same byte as 1235:0000.
TEST(MemoryMap, RamHoldsBytesAndUnmappedSpaceReadsFF) {
  testsupport::TestPc machine;
  WriteFar(0x1234, 0x0010, 0x5A);
  EXPECT_EQ(ReadFar(0x1235, 0x0000), 0x5A);  // same linear address
  WriteFar(0xE000, 0x0000, 0x12);            // nothing there
  EXPECT_EQ(ReadFar(0xE000, 0x0000), 0xFF);
  EXPECT_EQ(ReadFar(0xF000, 0xFFF0), 0xFF);
}

// The write of 00h must leave 55h in place. Offset 40h is checked because the vgawonder ROM keeps
// "31" there, and the default board must not pass for that one.
TEST(MemoryMap, VideoRomCarriesTheOptionRomHeaderAndIsReadOnly) {
  testsupport::TestPc machine;
  EXPECT_EQ(ReadFar(0xC000, 0), 0x55);
  EXPECT_EQ(ReadFar(0xC000, 1), 0xAA);
  WriteFar(0xC000, 0, 0x00);
  EXPECT_EQ(ReadFar(0xC000, 0), 0x55);
  EXPECT_NE(ReadFar(0xC000, 0x40), '3');
}

TEST(MemoryMap, BoardsWithoutVideoRomReadFFAtC000) {
  for (const char* name : {"cga", "mda", "mcga"}) {
    testsupport::TestPc machine(name);
    EXPECT_EQ(ReadFar(0xC000, 0), 0xFF) << name;
  }
}

// Words in this area are stored low byte first, so the page size 1000h is put together from 4Ch
// and 4Dh. The byte at 84h is the row count less one: 24 means 25 rows, which at 16 lines each
// make 400 scan lines.
TEST(MemoryMap, BiosDataAreaDescribesMode03AfterPowerOn) {
  testsupport::TestPc machine;
  EXPECT_EQ(ReadFar(0x0040, 0x49), 0x03);
  EXPECT_EQ(ReadFar(0x0040, 0x4A), 80);
  EXPECT_EQ(ReadFar(0x0040, 0x4C) | ReadFar(0x0040, 0x4D) << 8, 0x1000);
  EXPECT_EQ(ReadFar(0x0040, 0x63) | ReadFar(0x0040, 0x64) << 8, 0x3D4);
  EXPECT_EQ(ReadFar(0x0040, 0x84), 24);
  EXPECT_EQ(ReadFar(0x0040, 0x85), 16);
  EXPECT_EQ(machine->BiosMode(), 0x03);
  EXPECT_TRUE(machine->InTextMode());
}

TEST(MemoryMap, BlockCopyWrapsWithinTheSegment) {
  testsupport::TestPc machine;
  const uint8_t bytes[4] = {1, 2, 3, 4};
  // Two bytes fit before the offset passes FFFFh. The other two must land at 2000:0000 and
  // 2000:0001, not at the next linear address, 30000h.
  platform::CopyToFar(0x2000, 0xFFFE, bytes, 4);
  EXPECT_EQ(ReadFar(0x2000, 0xFFFE), 1);
  EXPECT_EQ(ReadFar(0x2000, 0xFFFF), 2);
  EXPECT_EQ(ReadFar(0x2000, 0x0000), 3);
  EXPECT_EQ(ReadFar(0x2000, 0x0001), 4);
  uint8_t back[4] = {};
  platform::CopyFromFar(back, 0x2000, 0xFFFE, 4);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(bytes, bytes + 4));
}

TEST(PortBus, UnknownPortsReadFFAndIgnoreWrites) {
  testsupport::TestPc machine;
  // Several of these ports answer on other boards, such as 3D8h on the CGA and 3DEh on the Oak.
  // Writing 00h first makes a stored value distinguishable from the FFh of an undecoded port.
  for (uint16_t port : {0x3CD, 0x3DE, 0x3DF, 0x46E8, 0x1CE, 0x1CF, 0x3D6, 0x0103, 0x3BF, 0x3D8}) {
    Out8(port, 0x00);
    EXPECT_EQ(In8(port), 0xFF) << std::hex << port;
  }
}

TEST(PortBus, UnimplementedIndexesReadFFAndStoreNothing) {
  testsupport::TestPc machine;
  struct Case {
    uint16_t port;
    uint8_t index;
  };
  // Naming Case in the first entry gives the braced list its element type; the bare entries after
  // it could not supply one.
  for (Case c : {Case{0x3C4, 0x05},
                 {0x3C4, 0x06},
                 {0x3C4, 0x0B},
                 {0x3CE, 0x09},
                 {0x3CE, 0x0F},
                 {0x3D4, 0x1F},
                 {0x3D4, 0x2E},
                 {0x3D4, 0x33}}) {
    Out8(c.port, c.index);
    Out8(uint16_t(c.port + 1), 0x00);
    EXPECT_EQ(In8(uint16_t(c.port + 1)), 0xFF) << std::hex << c.port << " " << int(c.index);
    EXPECT_EQ(In8(c.port), c.index) << "the index register holds all 8 bits";
  }
}

TEST(PortBus, SixteenBitWriteIsIndexThenData) {
  testsupport::TestPc machine;
  // The low byte goes to the port itself and the high byte to the next one, so 5A08h selects index
  // 08h and stores 5Ah at 3CFh.
  Out16(0x3CE, 0x5A08);
  EXPECT_EQ(In8(0x3CE), 0x08);
  EXPECT_EQ(In8(0x3CF), 0x5A);
  EXPECT_EQ(In16(0x3CE), 0x5A08);
}

TEST(PortBus, TraceRecordsWidthDirectionAndInterruptFlag) {
  testsupport::TestPc machine;
  machine->StartTrace();
  Out16(0x3C4, 0x0F02);
  platform::DisableInterrupts();
  const uint8_t v = In8(0x3C5);
  platform::EnableInterrupts();
  Out8(0x3CD, 0x11);
  const auto trace = machine->StopTrace();
  // The last two fields are the write flag and the interrupt flag at the time of the access. A
  // 16-bit write is one entry rather than two, and an access to 3CDh is recorded although no
  // register answers there. The read returns 0Fh because the first write left index 02h selected.
  const std::vector<pc::PortAccess> expected = {
      {0x3C4, 16, 0x0F02, true, true}, {0x3C5, 8, v, false, false}, {0x3CD, 8, 0x11, true, true}};
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(v, 0x0F);
  Out8(0x3C4, 0x02);
  EXPECT_TRUE(machine->StopTrace().empty()) << "nothing is recorded after the trace stops";
}

TEST(PortBus, CrtcProtectBitGuardsTheTimingRegisters) {
  testsupport::TestPc machine;  // mode 03h leaves CR11 bit 7 set
  // Index 01h with data 12h is dropped, so CR01 keeps 4Fh, the 80 displayed columns less one. Once
  // 0E11h has cleared bit 7 of CR11, the same write takes effect.
  Out16(0x3D4, 0x1201);
  EXPECT_EQ((In16(0x3D4) >> 8), 0x4F);
  Out16(0x3D4, 0x0E11);  // clear the protection
  Out16(0x3D4, 0x1201);
  Out8(0x3D4, 0x01);
  EXPECT_EQ(In8(0x3D5), 0x12);
}

TEST(PortBus, EgaRegistersAreWriteOnlyButTheCursor) {
  testsupport::TestPc machine("ega");
  Out16(0x3C4, 0x0302);
  EXPECT_EQ(In8(0x3C5), 0xFF);
  Out16(0x3D4, 0x120E);
  Out8(0x3D4, 0x0E);
  EXPECT_EQ(In8(0x3D5), 0x12);
  EXPECT_EQ(In8(0x3C9), 0xFF) << "no DAC";
}

TEST(PortBus, DacAutoIncrementsOverComponentsAndEntries) {
  testsupport::TestPc machine;
  Out8(0x3C8, 0x10);
  // Six bytes fill entries 10h and 11h, which leaves the write index at 12h. The third value, 43h,
  // loses its top bits and reads back as 03h.
  for (uint8_t v : {0x01, 0x02, 0x43, 0x04, 0x05, 0x06}) Out8(0x3C9, v);
  EXPECT_EQ(In8(0x3C8), 0x12);
  Out8(0x3C7, 0x10);
  std::vector<uint8_t> back;
  for (int i = 0; i < 6; ++i) back.push_back(In8(0x3C9));
  EXPECT_EQ(back, (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04, 0x05, 0x06})) << "6 bits per gun";
  // Reading 3C7h returns the DAC state, not the index written there; 03h means that the DAC was
  // last set up for reading.
  EXPECT_EQ(In8(0x3C7), 0x03);
}

TEST(PortBus, AttributeFlipFlopIsResetByInputStatus) {
  testsupport::TestPc machine;
  // Port 3C0h takes index and data in turn, so a known starting point is needed before the first
  // write. The later read of 3DAh finds the flip-flop already on "index" and must leave it there:
  // it resets and does not toggle.
  In8(0x3DA);
  Out8(0x3C0, 0x05);
  Out8(0x3C0, 0x2B);
  Out8(0x3C0, 0x20);  // index again
  EXPECT_EQ(In8(0x3C0), 0x20);
  Out8(0x3C0, 0x06);  // data write to index 0: the flip-flop is now on "index"
  In8(0x3DA);
  Out8(0x3C0, 0x05);
  EXPECT_EQ(In8(0x3C1), 0x2B);
  EXPECT_EQ(machine->GetAdapter().Ar(0x00), 0x06);
}

}  // namespace
