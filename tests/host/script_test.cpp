// Key script parsing: the steps of good scripts, the message of bad ones.
#include "host/headless/script.h"

#include <gtest/gtest.h>

namespace {

using host::ScriptStep;

// Whole steps are compared, so the fields that a kind of step doesn't use must stay zero or empty.
// A leading exclamation mark turns a key into a PollKey step, but alone it is the character
// itself, and doubled it polls for that character. A lone colon is likewise a key.
TEST(KeyScript, TokensBecomeSteps) {
  const std::vector<ScriptStep> expected = {
      {ScriptStep::Key, 0x5000, 0, {}},      // Down
      {ScriptStep::Key, 0x1C0D, 0, {}},      // Enter
      {ScriptStep::PollKey, 0x011B, 0, {}},  // !Esc
      {ScriptStep::Wait, 0, 10000, {}},      // wait:10000
      {ScriptStep::Shot, 0, 0, "picture"},   // shot:picture
      {ScriptStep::Key, 0x0221, 0, {}},      // ! alone is the character
      {ScriptStep::PollKey, 0x0221, 0, {}},  // !!
      {ScriptStep::Key, 0x2F00, 0, {}},      // Alt-V
      {ScriptStep::Key, 0x1E61, 0, {}},      // a
      {ScriptStep::Wait, 0, 0, {}},          // wait:0
      {ScriptStep::Key, 0x273A, 0, {}},      // :
  };
  // Tabs, newlines and runs of spaces all separate tokens, and blanks at either end add no step.
  EXPECT_EQ(host::ParseKeyScript("  Down Enter\t!Esc\nwait:10000 shot:picture ! !! Alt-V a wait:0 :  "), expected);
}

TEST(KeyScript, MouseTokensBecomeMouseStepsAtTheirCell) {
  using host::MouseStep;
  // Mouse steps leave the key word, the wait and the name empty; only the action and its cell
  // differ.
  auto mouse = [](MouseStep::Action action, uint8_t row, uint8_t column) {
    return ScriptStep{ScriptStep::Mouse, 0, 0, {}, {action, row, column}};
  };
  // Six tokens give seven steps, since dclick becomes two equal Click steps. The row comes first,
  // and 255 is the largest value accepted for either number.
  const std::vector<ScriptStep> expected = {
      mouse(MouseStep::Click, 7, 12),        mouse(MouseStep::Click, 23, 18),
      mouse(MouseStep::Click, 23, 18),  // dclick: two clicks
      mouse(MouseStep::RightClick, 1, 80),   mouse(MouseStep::WheelUp, 10, 40),
      mouse(MouseStep::WheelDown, 255, 255), {ScriptStep::Key, 0x1C0D, 0, {}},
  };
  EXPECT_EQ(host::ParseKeyScript("click:7,12 dclick:23,18 rclick:1,80 wheelup:10,40 wheeldown:255,255 Enter"),
            expected);
}

TEST(KeyScript, BlankScriptHasNoSteps) {
  EXPECT_TRUE(host::ParseKeyScript("").empty());
  EXPECT_TRUE(host::ParseKeyScript(" \t\n ").empty());
}

// Token and column both count from 1, and the column is that of the token's first character. In "a
// ab" both spaces count, so the second token starts at column 4. A newline is one column like any
// other blank: after "Up" and a newline, the next token is also at column 4.
TEST(KeyScript, MalformedTokenIsNamedWithItsPosition) {
  struct Case {
    const char* script;
    const char* message;
  };
  // The limits are tried from just outside: 4294967296 is one more than 32 bits hold, and 0 and
  // 256 lie on either side of the mouse's range. A file name with a slash, or one that is just two
  // dots, is refused like an empty one.
  const Case cases[] = {
      {"Down Entr Esc", "key script: token 2 at column 6 \"Entr\": unknown key name"},
      {"!Bogus", "key script: token 1 at column 1 \"!Bogus\": unknown key name"},
      {"a  ab", "key script: token 2 at column 4 \"ab\": unknown key name"},
      {"Esc wait:", "key script: token 2 at column 5 \"wait:\": wait needs a number of milliseconds"},
      {"wait:12x", "key script: token 1 at column 1 \"wait:12x\": wait needs a number of milliseconds"},
      {"wait:-1", "key script: token 1 at column 1 \"wait:-1\": wait needs a number of milliseconds"},
      {"wait:4294967296", "key script: token 1 at column 1 \"wait:4294967296\": wait needs a number of milliseconds"},
      {"Up\nshot:", "key script: token 2 at column 4 \"shot:\": shot needs a file name"},
      {"shot:a/b", "key script: token 1 at column 1 \"shot:a/b\": shot needs a file name"},
      {"shot:..", "key script: token 1 at column 1 \"shot:..\": shot needs a file name"},
      {"click:", "key script: token 1 at column 1 \"click:\": the mouse needs ROW,COLUMN, each from 1 to 255"},
      {"Esc dclick:5", "key script: token 2 at column 5 \"dclick:5\": the mouse needs ROW,COLUMN, each from 1 to 255"},
      {"rclick:0,3", "key script: token 1 at column 1 \"rclick:0,3\": the mouse needs ROW,COLUMN, each from 1 to 255"},
      {"wheelup:3,256",
       "key script: token 1 at column 1 \"wheelup:3,256\": the mouse needs ROW,COLUMN, each from 1 to 255"},
      {"wheeldown:3,4,",
       "key script: token 1 at column 1 \"wheeldown:3,4,\": the mouse needs ROW,COLUMN, each from 1 to 255"},
      {"click:-1,4", "key script: token 1 at column 1 \"click:-1,4\": the mouse needs ROW,COLUMN, each from 1 to 255"},
      {"click:,4", "key script: token 1 at column 1 \"click:,4\": the mouse needs ROW,COLUMN, each from 1 to 255"},
  };
  for (const Case& c : cases) {
    try {
      host::ParseKeyScript(c.script);
      // Reached only when the parser did not throw. The loop then goes on, so one accepted script
      // doesn't hide the cases after it.
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const host::ScriptError& e) {
      // Compares the text, not the pointers. An exception of another type is not caught here and
      // fails the test.
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
