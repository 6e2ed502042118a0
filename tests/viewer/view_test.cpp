// ViewGifFile end to end on the emulated PC: results, sounds, screen, the
// byte source and the ways a view ends early.
#include "viewer/view.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "display/display.h"
#include "gif_fixtures.h"
#include "host/headless/headless.h"
#include "platform/keyboard.h"
#include "support/allocation_failure.h"
#include "toolkit/screen.h"
#include "view_fixture.h"
#include "viewer/lzw_decoder.h"
#include "viewer/viewer.h"

namespace viewer {
namespace {

using test::ViewTest;

constexpr uint16_t Esc = 0x011B;
constexpr uint16_t Space = 0x3920;
constexpr uint16_t Enter = 0x1C0D;

// The pixels that a picture shows on the screen, where PlaceImage puts them.
void ExpectPictureOnScreen(const pc::Frame& frame, const tools::File& file, size_t rows) {
  const auto& image = std::get<tools::Image>(file.blocks[0]);
  const int left = frame.width / 2 - image.width / 2;
  const int top = frame.height / 2 - image.height / 2;
  for (size_t y = 0; y < rows; ++y) {
    for (size_t x = 0; x < image.width; ++x) {
      const uint8_t index = image.pixels[y * image.width + x];
      ASSERT_EQ(frame.pixels[size_t(top + int(y)) * size_t(frame.width) + size_t(left) + x],
                test::ScreenColour(file.globalTable[index]))
          << "pixel " << x << ", " << y;
    }
  }
}

TEST_F(ViewTest, PictureReadToItsTrailerIsShownWithOneBeep) {
  struct Case {
    const char* name;
    bool interlaced, clearAtStart;
  };
  for (const Case& c : {Case{"plain", false, true}, Case{"interlaced", true, true},
                        Case{"without a leading clear code", false, false}}) {
    tools::File file = test::SmallPicture(40, 24, c.interlaced);
    std::get<tools::Image>(file.blocks[0]).lzw.clearAtStart = c.clearAtStart;
    EXPECT_EQ(View(tools::Encode(file)), ViewEnding::Trailer) << c.name;
    EXPECT_TRUE(display::GraphicsActive) << c.name;
    EXPECT_EQ(machine->BiosMode(), 0x13) << c.name;
    ExpectPictureOnScreen(machine->ScanOut(), file, 24);
    display::LeaveGraphicsMode();
  }
  EXPECT_EQ(Beeps(), (std::vector<uint16_t>{440, 440, 440}));
}

TEST_F(ViewTest, MissingFileIsSilentAndLeavesTheScreenAlone) {
  toolkit::WriteString(5, 5, 0x1E, "browser");
  const pc::TextScreen before = machine->Text();
  EXPECT_EQ(ViewGifFile("C:\\NONE.GIF"), ViewEnding::Aborted);
  EXPECT_EQ(ViewGifFile("C:\\"), ViewEnding::Aborted);
  EXPECT_TRUE(Beeps().empty());
  const pc::TextScreen after = machine->Text();
  ASSERT_EQ(after.cells.size(), before.cells.size());
  for (size_t i = 0; i < after.cells.size(); ++i) {
    EXPECT_EQ(after.cells[i].character, before.cells[i].character);
    EXPECT_EQ(after.cells[i].attribute, before.cells[i].attribute);
  }
  EXPECT_TRUE(machine->InTextMode());
}

TEST_F(ViewTest, ReadOnlyFileIsViewedLikeAnyOther) {
  const std::vector<uint8_t> bytes = tools::Encode(test::SmallPicture());
  ASSERT_EQ(View(bytes), ViewEnding::Trailer);
  display::LeaveGraphicsMode();
  std::filesystem::permissions(root / "PIC.GIF",
                               std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  EXPECT_EQ(ViewGifFile("C:\\PIC.GIF"), ViewEnding::Trailer);
}

TEST_F(ViewTest, SignatureDecidesWhetherTheFileIsViewed) {
  struct Case {
    const char* version;
    bool viewed;
  };
  for (const Case& c :
       {Case{"87a", true}, Case{"89a", true}, Case{"12z", true}, Case{"89A", false}, Case{"8xa", false}}) {
    tools::File file = test::SmallPicture();
    file.version = c.version;
    const uint64_t start = machine->NowMs();
    const size_t tonesBefore = machine->Tones().size();
    EXPECT_EQ(View(tools::Encode(file)), c.viewed ? ViewEnding::Trailer : ViewEnding::Aborted) << c.version;
    EXPECT_EQ(machine->Tones().size() - tonesBefore, 1u) << c.version;
    if (!c.viewed) {
      EXPECT_GE(machine->NowMs() - start, 2100u) << "one beep and a 2-second pause";
      EXPECT_TRUE(machine->InTextMode());
    }
    display::LeaveGraphicsMode();
  }
  std::vector<uint8_t> lower = tools::Encode(test::SmallPicture());
  lower[0] = 'g';
  EXPECT_EQ(View(lower), ViewEnding::Aborted);
}

TEST_F(ViewTest, EscWhileDrawingEndsTheViewSilentlyBeforeTheRowIsDrawn) {
  machine->PushKey(Esc);
  EXPECT_EQ(View(tools::Encode(test::SmallPicture())), ViewEnding::Aborted);
  EXPECT_TRUE(Beeps().empty());
  EXPECT_TRUE(machine->InTextMode());
  EXPECT_FALSE(display::GraphicsActive);
}

TEST_F(ViewTest, OtherKeysWhileDrawingAreSwallowed) {
  machine->PushKey(Space);
  machine->PushKey(0x1E61);
  const tools::File file = test::SmallPicture();
  EXPECT_EQ(View(tools::Encode(file)), ViewEnding::Trailer);
  EXPECT_FALSE(machine->HasKey());
  ExpectPictureOnScreen(machine->ScanOut(), file, 24);
}

TEST_F(ViewTest, DecoderFailureLeavesGraphicsModeWithTwoBeeps) {
  std::vector<uint8_t> badCodeSize = tools::Encode(test::SmallPicture());
  badCodeSize[13 + 48 + 10] = 9;  // the code-size byte after the image descriptor
  const std::vector<uint8_t> good = tools::Encode(test::SmallPicture());
  for (bool noTable : {false, true}) {
    // The read buffer is allocated first; the decoder's table is larger.
    if (noTable) testsupport::FailNextArrayAllocationAbove(ReadBufferSize);
    EXPECT_EQ(View(noTable ? good : badCodeSize), ViewEnding::Aborted) << noTable;
    EXPECT_TRUE(machine->InTextMode()) << noTable;
    EXPECT_FALSE(display::GraphicsActive) << noTable;
  }
  EXPECT_EQ(Beeps(), (std::vector<uint16_t>{440, 440, 440, 440}));
}

class NoUsableModeTest : public ViewTest {
 protected:
  NoUsableModeTest() : ViewTest("mda") {}
};

TEST_F(NoUsableModeTest, AdapterWithoutAModeEndsTheViewWithTwoBeeps) {
  EXPECT_EQ(View(tools::Encode(test::SmallPicture())), ViewEnding::Aborted);
  EXPECT_EQ(Beeps(), (std::vector<uint16_t>{440, 440}));
  EXPECT_FALSE(display::GraphicsActive);
}

TEST_F(ViewTest, FileEndingBeforeTheGraphicsModeIsAnAbortWithTwoBeeps) {
  const std::vector<uint8_t> whole = tools::Encode(test::SmallPicture());
  EXPECT_EQ(View({whole.begin(), whole.begin() + 10}), ViewEnding::Aborted);
  EXPECT_EQ(Beeps(), (std::vector<uint16_t>{440, 440}));
  EXPECT_TRUE(machine->InTextMode());
}

TEST_F(ViewTest, FileEndingInsideTheImageKeepsWhatWasDrawn) {
  const tools::File file = test::SmallPicture(200, 100);
  std::vector<uint8_t> bytes = tools::Encode(file);
  bytes.resize(bytes.size() * 3 / 4);
  EXPECT_EQ(View(bytes), ViewEnding::Cut);
  EXPECT_TRUE(display::GraphicsActive);
  EXPECT_EQ(Beeps(), (std::vector<uint16_t>{440, 440}));
  ExpectPictureOnScreen(machine->ScanOut(), file, 40);
}

TEST_F(ViewTest, FileCutOffAtEveryByteEndsItsView) {
  const std::vector<uint8_t> whole = tools::Encode(test::SmallPicture(12, 5));
  // 13 bytes of signature and screen descriptor and 48 of colour table come
  // before the graphics mode.
  const size_t graphicsFrom = 13 + 48;
  for (size_t n = 0; n < whole.size(); ++n) {
    const bool shown = n >= graphicsFrom;
    EXPECT_EQ(View({whole.begin(), whole.begin() + ptrdiff_t(n)}), shown ? ViewEnding::Cut : ViewEnding::Aborted)
        << "cut at " << n;
    EXPECT_EQ(display::GraphicsActive, shown) << "cut at " << n;
    display::LeaveGraphicsMode();
  }
}

TEST_F(ViewTest, FileOfOneReadBlockEndsAtTheBlockBoundary) {
  // Exactly 8192 bytes with the trailer last: one block read suffices. The
  // same bytes without the trailer need a second read, which delivers none.
  tools::File file = test::SmallPicture();
  std::vector<uint8_t> bytes = tools::Encode(file);
  bytes.pop_back();
  bytes.resize(8191, 0x00);  // stray bytes between blocks
  bytes.push_back(0x3B);
  EXPECT_EQ(View(bytes), ViewEnding::Trailer);
  EXPECT_EQ(Beeps(), (std::vector<uint16_t>{440}));
  bytes.back() = 0x00;
  EXPECT_EQ(View(bytes), ViewEnding::Cut);
  EXPECT_EQ(Beeps(), (std::vector<uint16_t>{440, 440, 440}));
}

TEST_F(ViewTest, CommentsAreShownAfterTheBeepUntilEnterOrEsc) {
  // No image, so that no row poll takes the keys meant for the comment wait.
  tools::File file;
  file.width = 320;
  file.height = 200;
  file.blocks.push_back(tools::Comment{"First\r\nSecond\r\n"});
  for (uint16_t key : {Space, uint16_t(0x2D78), Enter, uint16_t(0x1579)}) machine->PushKey(key);
  EXPECT_EQ(View(tools::Encode(file)), ViewEnding::Trailer);
  EXPECT_EQ(Beeps(), (std::vector<uint16_t>{440}));
  // Space left the picture for the comments, x was read and ignored, Enter
  // ended the wait.
  ASSERT_TRUE(machine->HasKey());
  EXPECT_EQ(platform::ReadKey(), 0x1579);
  // The lines went to the picture screen through the teletype.
  const pc::Frame frame = machine->ScanOut();
  EXPECT_TRUE(std::any_of(frame.pixels.begin(), frame.pixels.begin() + 320 * 16, [](uint32_t p) { return p != 0; }));
}

TEST_F(ViewTest, ACommentWaitEndsOnEitherMouseButtonButNotTheWheel) {
  tools::File file;
  file.width = 320;
  file.height = 200;
  file.blocks.push_back(tools::Comment{"Note\r"});
  for (const char* button : {"click:5,5", "rclick:5,5"}) {
    host::HeadlessHost headless(std::string("wheeldown:5,5 Space ") + button + " y");
    headless.Attach(*machine);
    EXPECT_EQ(View(tools::Encode(file)), ViewEnding::Trailer);
    EXPECT_FALSE(headless.ScriptDone()) << button << " ended the wait, the y is left";
    EXPECT_EQ(platform::ReadKey(), 0x1579);
    machine->SetHost(nullptr);
  }
}

TEST_F(ViewTest, AbortedViewShowsNoComments) {
  tools::File file = test::SmallPicture();
  file.blocks.insert(file.blocks.begin(), tools::Comment{"lost\r"});
  machine->PushKey(Esc);
  machine->PushKey(Enter);
  EXPECT_EQ(View(tools::Encode(file)), ViewEnding::Aborted);
  EXPECT_TRUE(machine->HasKey()) << "no comment wait took the Enter";
}

// Keeps the screen at every wait for a key (a blocking one, or the idle call
// of a read that takes the mouse too) and answers it with the next key.
class FrameHost : public pc::Host {
 public:
  void Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t) override {
    if ((kind != pc::WaitKind::Block && kind != pc::WaitKind::Idle) || pc.HasKey()) return;
    frames.push_back(pc.ScanOut());
    if (!keys.empty()) {
      pc.PushKey(keys.front());
      keys.erase(keys.begin());
    }
  }
  std::vector<uint16_t> keys;
  std::vector<pc::Frame> frames;
};

constexpr uint32_t White = 0xFFFFFF, Black = 0x000000;

// The top rows, where the comment lines go: the colours that show there.
std::vector<uint32_t> TopColours(const pc::Frame& frame) {
  std::vector<uint32_t> colours(frame.pixels.begin(), frame.pixels.begin() + frame.width * 16);
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  return colours;
}

class CommentsAfterThePicture : public ViewTest {
 protected:
  CommentsAfterThePicture() {
    file = test::SmallPicture();
    file.blocks.push_back(tools::Comment{"Hello\r"});
    machine->SetHost(&host);
  }
  ~CommentsAfterThePicture() override { machine->SetHost(nullptr); }
  tools::File file;
  FrameHost host;
};

// The picture stays until a key; the comments then show in white on black
// whatever the picture's colours 0 and 15 are, and keep them once they are
// done, while the comment text is still on the screen.
TEST_F(CommentsAfterThePicture, ShowAfterAKeyInColoursThatRead) {
  host.keys = {Space, Enter};
  EXPECT_EQ(View(tools::Encode(file)), ViewEnding::Trailer);
  ASSERT_EQ(host.frames.size(), 2u);
  ExpectPictureOnScreen(host.frames[0], file, 24);
  EXPECT_EQ(TopColours(host.frames[1]), (std::vector<uint32_t>{Black, White}));
  EXPECT_EQ(TopColours(machine->ScanOut()), (std::vector<uint32_t>{Black, White}));
  display::LeaveGraphicsMode();
}

// Esc, or the key word a break leaves, at the picture: no comments, and
// the picture still on the screen.
TEST_F(CommentsAfterThePicture, EscOrABreakAtThePictureSkipsThem) {
  for (uint16_t key : {Esc, uint16_t(0x0000)}) {
    host.frames.clear();
    host.keys = {key};
    EXPECT_EQ(View(tools::Encode(file)), ViewEnding::Trailer);
    EXPECT_EQ(host.frames.size(), 1u) << key;
    ExpectPictureOnScreen(machine->ScanOut(), file, 24);
    display::LeaveGraphicsMode();
  }
}

}  // namespace
}  // namespace viewer
