// The graphics controller's CPU path against a plane-by-plane model of the
// hardware: every write mode, logical function, rotation, set/reset, bit mask
// and map mask, through the A000h window, through a window the general decode
// serves and as a block; reads in both read modes; block writes in every
// memory layout against the same bytes written one by one.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "machine/pc/adapters/adapter.h"
#include "platform/farmem.h"
#include "platform/ports.h"
#include "support/test_pc.h"

namespace {

using platform::Out16;
using platform::ReadFar;
using platform::WriteFar;

using Planes = std::array<uint8_t, 4>;

// A small deterministic source of register and memory values.
struct Values {
  uint32_t state = 12345;
  uint8_t Next() {
    state = state * 1103515245u + 12345u;
    return uint8_t(state >> 16);
  }
};

struct GraphicsState {
  uint8_t setReset, enableSetReset, rotate, function, writeMode, bitMask, mapMask;
};

// One plane's byte after a CPU write, as the hardware documents it.
uint8_t ModelPlane(const GraphicsState& g, int k, uint8_t cpu, uint8_t latch, uint8_t old) {
  if (!(g.mapMask & (1 << k))) return old;
  if (g.writeMode == 1) return latch;
  const uint8_t rotated = uint8_t(cpu >> g.rotate | cpu << ((8 - g.rotate) & 7));
  const uint8_t setReset = (g.setReset >> k) & 1 ? 0xFF : 0x00;
  uint8_t data = 0, bits = g.bitMask;
  switch (g.writeMode) {
    case 0: data = (g.enableSetReset >> k) & 1 ? setReset : rotated; break;
    case 2: data = (cpu >> k) & 1 ? 0xFF : 0x00; break;
    default:
      data = setReset;
      bits &= rotated;
      break;
  }
  switch (g.function) {
    case 1: data &= latch; break;
    case 2: data |= latch; break;
    case 3: data ^= latch; break;
    default: break;
  }
  return uint8_t((data & bits) | (latch & ~bits));
}

void Program(const GraphicsState& g) {
  Out16(0x3CE, uint16_t(g.setReset << 8 | 0x00));
  Out16(0x3CE, uint16_t(g.enableSetReset << 8 | 0x01));
  Out16(0x3CE, uint16_t((g.function << 3 | g.rotate) << 8 | 0x03));
  Out16(0x3CE, uint16_t(g.writeMode << 8 | 0x05));
  Out16(0x3CE, uint16_t(g.bitMask << 8 | 0x08));
  Out16(0x3C4, uint16_t(g.mapMask << 8 | 0x02));
}

Planes At(pc::Pc& machine, uint32_t offset) {
  Planes p;
  std::memcpy(p.data(), machine.VideoMemory() + offset * 4, 4);
  return p;
}

void Put(pc::Pc& machine, uint32_t offset, const Planes& p) {
  std::memcpy(machine.VideoMemory() + offset * 4, p.data(), 4);
}

// How the CPU byte reaches plane offset 0x100 in mode 12h.
enum class Route { WindowA000, WindowB000, Block };

class PlanarWrites : public testing::TestWithParam<Route> {};

TEST_P(PlanarWrites, EveryRegisterStateMatchesThePlaneModel) {
  testsupport::TestPc machine;
  machine.Bios(0x0012);
  const Route route = GetParam();
  // Map 2 (B0000h, 32 KB) keeps the graphics bit of mode 12h's GR06.
  if (route == Route::WindowB000) Out16(0x3CE, 0x0906);
  const uint16_t segment = route == Route::WindowB000 ? 0xB000 : 0xA000;
  constexpr uint16_t kLatchAt = 0x40, kTarget = 0x100;
  Values v;
  for (uint8_t writeMode = 0; writeMode < 4; ++writeMode) {
    for (uint8_t function = 0; function < 4; ++function) {
      for (uint8_t rotate : {0, 5}) {
        for (int n = 0; n < 8; ++n) {
          const GraphicsState g = {v.Next(), v.Next(), rotate, function, writeMode, v.Next(), v.Next()};
          const Planes latch = {v.Next(), v.Next(), v.Next(), v.Next()};
          std::array<Planes, 2> old;
          for (Planes& p : old) p = {v.Next(), v.Next(), v.Next(), v.Next()};
          const std::array<uint8_t, 2> cpu = {v.Next(), v.Next()};
          Put(*machine, kLatchAt, latch);
          for (int i = 0; i < 2; ++i) Put(*machine, kTarget + i, old[i]);
          Program(g);
          ReadFar(segment, kLatchAt);
          if (route == Route::Block) {
            platform::CopyToFar(segment, kTarget, cpu.data(), 2);
          } else {
            for (int i = 0; i < 2; ++i) WriteFar(segment, uint16_t(kTarget + i), cpu[i]);
          }
          for (int i = 0; i < 2; ++i) {
            Planes expected;
            for (int k = 0; k < 4; ++k) expected[k] = ModelPlane(g, k, cpu[i], latch[k], old[i][k]);
            ASSERT_EQ(At(*machine, kTarget + i), expected)
                << "write mode " << int(writeMode) << " function " << int(function) << " rotate " << int(rotate)
                << " case " << n << " byte " << i;
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, PlanarWrites, testing::Values(Route::WindowA000, Route::WindowB000, Route::Block),
                         [](const testing::TestParamInfo<Route>& info) {
                           switch (info.param) {
                             case Route::WindowA000: return "WindowA000";
                             case Route::WindowB000: return "WindowB000";
                             default: return "Block";
                           }
                         });

TEST(PlanarReads, BothReadModesMatchThePlaneModel) {
  testsupport::TestPc machine;
  machine.Bios(0x0012);
  Values v;
  for (int n = 0; n < 64; ++n) {
    const Planes planes = {v.Next(), v.Next(), v.Next(), v.Next()};
    const uint8_t compare = v.Next() & 0x0F, care = v.Next() & 0x0F, map = n & 3;
    Put(*machine, 7, planes);
    Out16(0x3CE, uint16_t(compare << 8 | 0x02));
    Out16(0x3CE, uint16_t(care << 8 | 0x07));
    Out16(0x3CE, uint16_t(map << 8 | 0x04));
    Out16(0x3CE, 0x0005);
    EXPECT_EQ(ReadFar(0xA000, 7), planes[map]) << n;
    Out16(0x3CE, 0x0805);
    uint8_t match = 0xFF;
    for (int k = 0; k < 4; ++k)
      if (care & (1 << k)) match &= uint8_t(~(planes[k] ^ ((compare >> k) & 1 ? 0xFF : 0x00)));
    EXPECT_EQ(ReadFar(0xA000, 7), match) << n;
    EXPECT_EQ(machine->GetAdapter().Latches(), planes) << n;
  }
}

// The memory layouts, each with a map mask that leaves some planes out.
struct Layout {
  const char* name;
  uint16_t memoryMode;  // SR04
  uint16_t mapMask;     // SR02
  uint16_t segment;
};

// A block lands exactly where the same bytes written one by one land, from
// an odd or even start, for odd and even lengths, with and without latch
// logic in play.
TEST(BlockWrites, LandAsTheSameBytesWrittenOneByOne) {
  constexpr Layout kLayouts[] = {{"odd/even", 0x0002, 0x0302, 0xB800},
                                 {"odd/even, planes 0 and 2", 0x0002, 0x0502, 0xB800},
                                 {"sequential", 0x0006, 0x0B02, 0xA000},
                                 {"chain-4", 0x000E, 0x0F02, 0xA000},
                                 {"chain-4, planes 1 and 2", 0x000E, 0x0602, 0xA000}};
  std::vector<uint8_t> bytes(301), before(256 * 1024);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + 11);
  for (size_t i = 0; i < before.size(); ++i) before[i] = uint8_t(i * 13);
  testsupport::TestPc bytewise, blockwise;
  for (const Layout& layout : kLayouts) {
    for (const uint16_t function : {0x0003, 0x1803}) {  // replace, XOR with the latches
      for (const uint16_t start : {0x0100, 0x0101}) {
        for (const uint32_t count : {1u, 2u, 300u, 301u}) {
          auto draw = [&](testsupport::TestPc& machine, bool block) {
            pc::SetCurrent(&*machine);
            machine.Bios(0x0012);
            std::memcpy(machine->VideoMemory(), before.data(), before.size());
            Out16(0x3C4, uint16_t(layout.memoryMode << 8 | 0x04));
            Out16(0x3C4, layout.mapMask);
            Out16(0x3CE, layout.segment == 0xB800 ? 0x0E06 : 0x0506);
            Out16(0x3CE, function);
            ReadFar(layout.segment, 0x0010);
            if (block) platform::CopyToFar(layout.segment, start, bytes.data(), count);
            else
              for (uint32_t i = 0; i < count; ++i) WriteFar(layout.segment, uint16_t(start + i), bytes[i]);
            const uint8_t* m = machine->VideoMemory();
            return std::vector<uint8_t>(m, m + machine->VideoMemorySize());
          };
          const std::vector<uint8_t> oneByOne = draw(bytewise, false);
          EXPECT_TRUE(draw(blockwise, true) == oneByOne) << layout.name << ", GR03 " << std::hex << function
                                                         << ", from " << start << ", " << std::dec << count << " bytes";
        }
      }
    }
  }
}

// Whatever the screen held, a text mode set leaves every cell a blank in
// light grey on black.
TEST(TextModeSet, BlanksEveryCell) {
  for (const char* adapter : {"mda", "cga", "mcga", "ega", "vga", "tseng4000"}) {
    testsupport::TestPc machine(adapter);
    const uint8_t mode = machine->BiosMode();
    std::memset(machine->VideoMemory(), 0xAB, machine->VideoMemorySize());
    machine.Bios(mode);
    const pc::TextScreen t = machine->Text();
    ASSERT_EQ(t.cells.size(), 80u * 25u) << adapter;
    for (size_t i = 0; i < t.cells.size(); ++i) {
      ASSERT_EQ(t.cells[i].character, 0x20) << adapter << " cell " << i;
      ASSERT_EQ(t.cells[i].attribute, 0x07) << adapter << " cell " << i;
    }
  }
}

}  // namespace
