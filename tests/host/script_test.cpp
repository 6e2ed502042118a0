// Key script parsing: the steps of good scripts, the message of bad ones.
#include "host/headless/script.h"

#include <gtest/gtest.h>

namespace {

using host::ScriptStep;

TEST(KeyScript, TokensBecomeSteps) {
  const std::vector<ScriptStep> expected = {
      {ScriptStep::Key, 0x5000, 0, {}},       // Down
      {ScriptStep::Key, 0x1C0D, 0, {}},       // Enter
      {ScriptStep::PollKey, 0x011B, 0, {}},   // !Esc
      {ScriptStep::Wait, 0, 10000, {}},       // wait:10000
      {ScriptStep::Shot, 0, 0, "picture"},    // shot:picture
      {ScriptStep::Key, 0x0221, 0, {}},       // ! alone is the character
      {ScriptStep::PollKey, 0x0221, 0, {}},   // !!
      {ScriptStep::Key, 0x2F00, 0, {}},       // Alt-V
      {ScriptStep::Key, 0x1E61, 0, {}},       // a
      {ScriptStep::Wait, 0, 0, {}},           // wait:0
      {ScriptStep::Key, 0x273A, 0, {}},       // :
  };
  EXPECT_EQ(host::ParseKeyScript("  Down Enter\t!Esc\nwait:10000 shot:picture ! !! Alt-V a wait:0 :  "),
            expected);
}

TEST(KeyScript, BlankScriptHasNoSteps) {
  EXPECT_TRUE(host::ParseKeyScript("").empty());
  EXPECT_TRUE(host::ParseKeyScript(" \t\n ").empty());
}

TEST(KeyScript, MalformedTokenIsNamedWithItsPosition) {
  struct Case {
    const char* script;
    const char* message;
  };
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
  };
  for (const Case& c : cases) {
    try {
      host::ParseKeyScript(c.script);
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const host::ScriptError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
