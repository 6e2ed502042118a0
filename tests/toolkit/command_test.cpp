/*
 * Checks that typed keys lead to the commands bound in a byte table, and that the table can be
 * extended at run time. The lookup cases go through the emulated keyboard: the test reads the
 * first key and the processor fetches a second one itself when a sequence needs it. The table
 * tests call AddCommand and Lookup directly and compare raw bytes, so they also pin the layout of
 * the table.
 */
#include "toolkit/command.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "support/printers.h"
#include "toolkit_fixture.h"

namespace toolkit::test {
namespace {

using toolkit::CommandProcessor;

// Esc, Up (extended), Ctrl-K Ctrl-B, Ctrl-Q Ctrl-R, 'x' (lower case only).
constexpr uint8_t Table[] = {2, 27, 4, 3, 0, 0x48, 12, 3, 11, 2, 81, 3, 17, 18, 8, 2, 'x', 50, 0};

using testsupport::PrintTo;

struct LookupCase {
  const char* what;
  std::vector<uint16_t> keys;
  uint8_t command;
};

class CommandLookupTest : public ToolkitTest, public ::testing::WithParamInterface<LookupCase> {};

// Each entry of Table is a length that counts the key bytes and the command, then those bytes: 3,
// 0, 48h, 12 binds the extended key with scan code 48h to command 12. A length of 0 ends the
// table.
TEST_P(CommandLookupTest, ReadsKeysIntoTheBoundCommand) {
  CommandProcessor commands(Table);
  for (uint16_t key : GetParam().keys) pc_.PushKey(key);
  pc_.PushKey('z');  // a sentinel that must stay unread
  EXPECT_EQ(commands.GetCommand(platform::ReadKey()), GetParam().command) << GetParam().what;
  EXPECT_EQ(platform::ReadKey(), 'z') << GetParam().what;
}

// A key has its scan code in the high byte and its character in the low one, so 011Bh masked with
// 00FFh leaves 1Bh, which must still match Esc.
INSTANTIATE_TEST_SUITE_P(
    Rules, CommandLookupTest,
    ::testing::Values(LookupCase{"plain key", {Esc}, 4}, LookupCase{"extended key by scan code", {Up}, 12},
                      LookupCase{"extended key with E0h", {0x48E0}, 12},
                      LookupCase{"same character, other scan code", {0x011B & 0x00FF}, 4},
                      LookupCase{"two control keys", {CtrlK, CtrlB}, 81},
                      LookupCase{"second key as capital letter", {CtrlK, LetterB}, 81},
                      LookupCase{"second key as small letter", {CtrlK, LetterSmallB}, 81},
                      LookupCase{"other sequence, letter r", {CtrlQ, 0x1372}, 8},
                      LookupCase{"a letter never starts a control sequence", {LetterK}, 0},
                      LookupCase{"case counts for a single key", {0x2D58}, 0}, LookupCase{"small x", {0x2D78}, 50},
                      LookupCase{"unbound second key", {CtrlK, 0x1E61}, 0}, LookupCase{"unbound key", {0x3B00}, 0}));

TEST(CommandTable, AddingRebindsAnExactSequenceAndAppendsAnyOther) {
  CommandProcessor commands(Table);
  ASSERT_TRUE(commands.AddCommand(211, {Esc}));
  ASSERT_TRUE(commands.AddCommand(200, {'T'}));
  ASSERT_TRUE(commands.AddCommand(90, {Up, CtrlB}));
  EXPECT_EQ(commands.Lookup({Esc}), 211);
  EXPECT_EQ(commands.Lookup({'T'}), 200);
  EXPECT_EQ(commands.Lookup({'t'}), 0);
  EXPECT_EQ(commands.Lookup({Up, CtrlB}), 90);
  // Rebinding changed the command byte in place; appending kept the format.
  const std::vector<uint8_t> expected = {2, 27, 211, 3,  0, 0x48, 12,  3, 11, 2,    81, 3,  17, 18,
                                         8, 2,  'x', 50, 2, 'T',  200, 4, 0,  0x48, 2,  90, 0};
  EXPECT_EQ(std::vector<uint8_t>(commands.Table().begin(), commands.Table().end()), expected);
}

TEST(CommandTable, RefusesBindingsBeyondItsSize) {
  CommandProcessor commands(Table);
  int added = 0;
  // The table must be full before the loop reaches 'x', which Table binds already: rebinding it
  // takes no bytes but would still count as added.
  for (uint16_t key = '!'; key <= 0xFF && commands.AddCommand(200, {key}); ++key) ++added;
  // 18 bytes in use, 3 bytes per binding, the closing 0 included in the size.
  EXPECT_EQ(added, (int(CommandProcessor::MaxTableSize) - 19) / 3);
  EXPECT_LE(commands.Table().size(), CommandProcessor::MaxTableSize);
  EXPECT_EQ(commands.Lookup({'!'}), 200);
  EXPECT_EQ(commands.Table().back(), 0);
}

}  // namespace
}  // namespace toolkit::test
