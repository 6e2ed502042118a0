// The toolkit's mouse read: keys and the mouse's key codes, where and how a
// press came, the wheel, and the driver's cursor while the read waits.
#include "toolkit/mouse.h"

#include <gtest/gtest.h>

#include "support/printers.h"
#include "support/recording_host.h"
#include "toolkit_fixture.h"

namespace toolkit::test {
namespace {

// Holds the host that plays a script of keys and mouse actions and records screens on the way.
class MouseReadTest : public ToolkitTest {
 protected:
  // This body runs before host_ is destroyed, so the PC is not left with a pointer to a dead host.
  ~MouseReadTest() override { pc_.SetHost(nullptr); }
  void Script(std::string_view script) {
    host_ = std::make_unique<testsupport::RecordingHost>(script);
    host_->Attach(pc_);
  }
  std::unique_ptr<testsupport::RecordingHost> host_;
};

using testsupport::PrintTo;

// The number of expected keys also sets how many reads are made. Row and column count from 1.
struct ReadCase {
  const char* what;
  const char* script;
  std::vector<uint16_t> keys;
  uint8_t row, column;             // of the last mouse key
  std::vector<bool> doubleClicks;  // of each left button key, in order
};

class MouseReadKeysTest : public MouseReadTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(MouseReadKeysTest, GivesKeysAndMouseKeysInTheOrderTheyCame) {
  const ReadCase& c = GetParam();
  Script(c.script);
  std::vector<uint16_t> keys;
  std::vector<bool> doubleClicks;
  for (size_t i = 0; i < c.keys.size(); ++i) {
    keys.push_back(ReadKeyOrMouse());
    // Mouse is shared state that the next read may overwrite, so the flag is taken right after its
    // key.
    if (keys.back() == LeftButtonKey) doubleClicks.push_back(Mouse.DoubleClick);
  }
  EXPECT_EQ(keys, c.keys) << c.what;
  EXPECT_EQ(Mouse.Row, c.row) << c.what;
  EXPECT_EQ(Mouse.Column, c.column) << c.what;
  EXPECT_EQ(doubleClicks, c.doubleClicks) << c.what;
}

// A double click needs the same cell and at most half a second: 500 ms still counts, 600 does not.
// A press that completed a pair cannot begin another, so four quick clicks give false, true,
// false, true.
INSTANTIATE_TEST_SUITE_P(
    Reads, MouseReadKeysTest,
    ::testing::Values(
        ReadCase{"a click between keys", "Down click:7,12 Enter", {Down, LeftButtonKey, Enter}, 7, 12, {false}},
        ReadCase{"a right click", "rclick:25,80", {RightButtonKey}, 25, 80, {}},
        ReadCase{"the wheel", "wheeldown:3,4", {WheelKey}, 3, 4, {}},
        ReadCase{"a double click", "dclick:9,9", {LeftButtonKey, LeftButtonKey}, 9, 9, {false, true}},
        ReadCase{"a third click starts over",
                 "dclick:9,9 click:9,9 click:9,9",
                 {LeftButtonKey, LeftButtonKey, LeftButtonKey, LeftButtonKey},
                 9,
                 9,
                 {false, true, false, true}},
        ReadCase{"half a second between the clicks",
                 "click:9,9 wait:500 click:9,9",
                 {LeftButtonKey, LeftButtonKey},
                 9,
                 9,
                 {false, true}},
        ReadCase{"more than half a second",
                 "click:9,9 wait:600 click:9,9",
                 {LeftButtonKey, LeftButtonKey},
                 9,
                 9,
                 {false, false}},
        ReadCase{"a second click on another cell",
                 "click:9,9 click:9,10",
                 {LeftButtonKey, LeftButtonKey},
                 9,
                 10,
                 {false, false}},
        ReadCase{"the used-up script gives Esc", "click:2,2", {LeftButtonKey, Esc}, 2, 2, {false}}));

TEST_F(MouseReadTest, WhatTheMouseDidBeforeTheReadIsForgotten) {
  Script("Enter wheelup:1,1 a");
  EXPECT_EQ(ReadKeyOrMouse(), Enter);
  // These events go straight to the PC between two reads. The next read has to drop the click and
  // the three notches, then wait for the script's wheelup.
  pc_.MouseMoved(4, 80, 4, 25);
  pc_.MouseButton(1, true);
  pc_.MouseButton(1, false);
  pc_.MouseWheel(3);
  EXPECT_EQ(ReadKeyOrMouse(), WheelKey);
  // One notch up counts as -1; had the earlier 3 been kept, the sum would differ.
  EXPECT_EQ(Mouse.WheelNotches, -1) << "only the notch that came while the read waited";
  // A press left over from before the read must not come out as a key either: the read gives the
  // 'a' of the script, scan code 1Eh and character 61h.
  pc_.MouseButton(0, true);
  EXPECT_EQ(ReadKeyOrMouse(), 0x1E61);
}

// The pointer is drawn by changing the color of its cell and must be taken off again, or it would
// stay behind in the program's screen. The character under it is kept.
TEST_F(MouseReadTest, ThePointerShowsAsTheDriversCursorWhileTheReadWaits) {
  WriteString(3, 5, 0x1B, "A");
  Script("click:3,5 a");
  EXPECT_EQ(ReadKeyOrMouse(), LeftButtonKey);
  EXPECT_EQ(RowAttrs(3, 5, 1), "\x1B") << "hidden once the read is over";
  EXPECT_EQ(ReadKeyOrMouse(), 0x1E61);
  ASSERT_EQ(host_->screens.size(), 2u);
  // The first click left the pointer on this cell, so it shows from the start of the second read.
  // Flipping the low seven bits of 1Bh gives 64h.
  EXPECT_EQ(testsupport::RowAttrs(host_->screens[1], 3, 5, 1), "\x64") << "1Bh inverted while waiting";
  EXPECT_EQ(testsupport::RowText(host_->screens[1], 3, 5, 1), "A");
  EXPECT_EQ(RowAttrs(3, 5, 1), "\x1B");
}

}  // namespace
}  // namespace toolkit::test
