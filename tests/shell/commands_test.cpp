/*
 * Checks the browser's key bindings from two sides. The parameterized cases rebuild the shared
 * command map, queue key codes on the simulated machine and look up the command they give, while
 * the last test reads the built table's raw bytes for entry order and size. Both call
 * BuildCommandMap before they touch CommandMap, so neither depends on an earlier test.
 */
#include "shell/commands.h"

#include <gtest/gtest.h>

#include "../toolkit/toolkit_fixture.h"
#include "platform/keyboard.h"

namespace {

using namespace toolkit::test;

struct BindingCase {
  // In typing order: one code for a single key, two for a chord such as CtrlK then CtrlB.
  std::vector<uint16_t> keys;
  uint8_t command;
};

// WithParamInterface adds just the parameter, since ToolkitTest already brings in ::testing::Test.
class KeyMapTest : public ToolkitTest, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(KeyMapTest, BindsTheBrowsersKeys) {
  shell::BuildCommandMap();
  for (uint16_t key : GetParam().keys) pc_.PushKey(key);
  // ReadKey takes only the first code, so for a chord GetCommand has to fetch the second from the
  // queue itself.
  EXPECT_EQ(shell::CommandMap.GetCommand(platform::ReadKey()), GetParam().command) << std::hex << GetParam().keys[0];
  // A leftover key would act as a command of its own; even CtrlK, 0x2D78, which gives 0, must use
  // up both codes.
  EXPECT_FALSE(pc_.HasKey());
}

// Letters come in both cases because the low byte differs: 0x1454 ends in 'T', 0x1474 in 't', and
// both must give 200.
INSTANTIATE_TEST_SUITE_P(
    Shipped, KeyMapTest,
    ::testing::Values(
        BindingCase{{Up}, 12}, BindingCase{{Down}, 13}, BindingCase{{PgUp}, 18}, BindingCase{{PgDn}, 19},
        BindingCase{{Left}, 10}, BindingCase{{Right}, 11}, BindingCase{{0x3B00}, 31}, BindingCase{{Home}, 8},
        BindingCase{{End}, 9}, BindingCase{{Esc}, 4}, BindingCase{{Enter}, 211}, BindingCase{{CtrlQ, CtrlR}, 8},
        BindingCase{{CtrlQ, 0x1372}, 8}, BindingCase{{CtrlQ, CtrlC}, 9}, BindingCase{{0x8400}, 22},
        BindingCase{{0x7600}, 23}, BindingCase{{Ins}, 30}, BindingCase{{Del}, 25}, BindingCase{{Space}, 212},
        BindingCase{{Plus}, 119}, BindingCase{{Minus}, 25}, BindingCase{{CtrlJ}, 84}, BindingCase{{CtrlK, CtrlB}, 81},
        BindingCase{{CtrlK, LetterB}, 81}, BindingCase{{CtrlK, 0x250B}, 82}, BindingCase{{CtrlK, 0x256B}, 82},
        BindingCase{{F7}, 81}, BindingCase{{F8}, 82}, BindingCase{{CtrlK, CtrlH}, 7}, BindingCase{{CtrlK, 0x2368}, 7},
        BindingCase{{AltV}, 206}, BindingCase{{0x2000}, 207}, BindingCase{{0x2E00}, 208}, BindingCase{{0x3200}, 209},
        BindingCase{{AltS}, 210}, BindingCase{{0x1454}, 200}, BindingCase{{0x1474}, 200}, BindingCase{{0x2F56}, 201},
        BindingCase{{0x2F76}, 201}, BindingCase{{0x2044}, 202}, BindingCase{{0x2064}, 202}, BindingCase{{0x2E43}, 203},
        BindingCase{{0x2E63}, 203}, BindingCase{{0x324D}, 204}, BindingCase{{0x326D}, 204}, BindingCase{{0x1749}, 205},
        BindingCase{{0x1769}, 205}, BindingCase{{0x2D78}, 0}, BindingCase{{CtrlK, 0x2D78}, 0},
        // Going up, and the break keys leaving the browser as Esc does.
        BindingCase{{0x0E08}, 213}, BindingCase{{CtrlC}, 4}, BindingCase{{0x0000}, 4},
        // Reading the folder again and the order.
        BindingCase{{CtrlR}, 214}, BindingCase{{0x184F}, 215}, BindingCase{{0x186F}, 215}, BindingCase{{0x352F}, 216}));

TEST(KeyMap, EnterAndSpaceAreReboundInPlaceAndTheTableFits) {
  shell::BuildCommandMap();
  auto table = shell::CommandMap.Table();
  std::vector<uint8_t> bytes(table.begin(), table.end());
  const std::vector<uint8_t> esc = {2, 27, 4, 2, 13, 211, 3, 17, 18, 8};
  // The ten bytes must stand together in this order, so a 211 entry appended at the end would not
  // pass.
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), esc.begin(), esc.end()), bytes.end());
  // Counts 212 anywhere in the table, so a second entry giving Space's command fails.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 212), 1);
  EXPECT_LE(bytes.size(), toolkit::CommandProcessor::MaxTableSize);
  // The letters went in behind the shipped entries, then Backspace, Ctrl-C,
  // Ctrl-Break, Ctrl-R and the order.
  const std::vector<uint8_t> tail = {2,   'i', 205, 2,   8,   213, 2,   3,   4,   3,   0,   0,   4,
                                     2,   18,  214, 2,   'O', 215, 2,   'o', 215, 2,   '/', 216, 2,
                                     'R', 217, 2,   'r', 217, 2,   'N', 218, 2,   'n', 218, 0};
  // Compares backwards from the last byte, so the shipped entries' length doesn't matter, but the
  // table must be at least as long as tail.
  EXPECT_TRUE(std::equal(tail.rbegin(), tail.rend(), bytes.rbegin()));
}

}  // namespace
