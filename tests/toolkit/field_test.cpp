// The one-line text field.
#include "toolkit/field.h"

#include <gtest/gtest.h>

#include "host/headless/headless.h"
#include "toolkit_fixture.h"

namespace toolkit::test {
namespace {

// An empty optional means that the input was broken off; Enter on an empty field gives an empty
// string instead, and callers can tell the two apart.
struct LineCase {
  const char* what;
  std::vector<uint16_t> typedAhead;  // before the field shows
  const char* script;                // each key at a wait for one, after the field shows
  std::optional<std::string> line;
};

class ReadLineTest : public ToolkitTest, public ::testing::WithParamInterface<LineCase> {};

// Keys in typedAhead are queued before ReadLine starts, so they show whether it empties the
// keyboard first. The script is used up only if the field went on reading after keys it ignores,
// such as the sixth digit of a field of 5.
TEST_P(ReadLineTest, GivesTheLineOrNothing) {
  const LineCase& c = GetParam();
  host::HeadlessHost host(c.script);
  host.Attach(pc_);
  for (uint16_t key : c.typedAhead) pc_.PushKey(key);
  EXPECT_EQ(ReadLine(25, 0x0F, "Name: ", 5), c.line) << c.what;
  EXPECT_TRUE(host.ScriptDone()) << c.what;
  // The host is local to this test, so the PC must let go of it before it is destroyed.
  pc_.SetHost(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Keys, ReadLineTest,
                         ::testing::Values(LineCase{"typed and taken back", {}, "a b Backspace Space c Enter", "a c"},
                                           LineCase{"keys typed ahead are dropped", {'x', 'y'}, "a Enter", "a"},
                                           LineCase{"control characters go in", {}, "a Ctrl-A Tab Enter", "a\x01\t"},
                                           LineCase{"keys without a character do not", {}, "Up F7 a Home Enter", "a"},
                                           LineCase{"no more than its length", {}, "1 2 3 4 5 6 Enter", "12345"},
                                           LineCase{"Backspace with nothing typed", {}, "Backspace Enter", ""},
                                           LineCase{"Esc", {}, "a Esc", std::nullopt},
                                           LineCase{"Ctrl-C", {}, "a Ctrl-C", std::nullopt},
                                           LineCase{"Ctrl-Break", {}, "a Ctrl-Break", std::nullopt}));

// The prompt takes 6 of the 80 columns and the cursor's blank one, which leaves 73 for text. Of
// the 81 characters the first 8 are cut. The cursor counts from 0: row 24, column 79.
TEST_F(ToolkitTest, AFieldShowsTheTailOfItsTextAndTheCursorBehindIt) {
  ShowField(25, 0x0F, "Name: ", std::string(70, 'a') + "bcdefghijkl");
  EXPECT_EQ(RowText(25), "Name: " + std::string(62, 'a') + "bcdefghijkl ");
  EXPECT_EQ(RowAttrs(25), std::string(80, '\x0F'));
  const CursorState cursor = GetCursor();
  EXPECT_EQ(cursor.Position, (24 << 8) | 79);
}

}  // namespace
}  // namespace toolkit::test
