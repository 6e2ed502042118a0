#include <sys/stat.h>

#include <fstream>

#include "gif_encoder.h"
#include "machine/dos/drives.h"
#include "program_fixture.h"
#include "support/printers.h"

namespace shell::test {
namespace {

constexpr uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, TextScreen = 1;

// A.GIF, B.GIF and C.GIF in the root of C:, each a 320x200 picture of one
// colour (red, green, blue) in 256 colours. Every wait keeps the top-left pixel of the
// screen (TextScreen in a text mode) and the virtual time.
class TaggedViewing : public ProgramTest {
 protected:
  TaggedViewing() {
    Picture("A.GIF", {255, 0, 0});
    Picture("B.GIF", {0, 255, 0});
    Picture("C.GIF", {0, 0, 255});
    for (size_t wait = 0; wait < 32; ++wait) {
      host_.actions[wait] = [this] {
        colors.push_back(pc_.InTextMode() ? TextScreen : pc_.ScanOut().pixels.at(0));
        times.push_back(pc_.NowMs());
      };
    }
  }

  void Picture(const char* name, tools::Rgb color) {
    std::vector<tools::Rgb> table(256, {0, 0, 0});  // 256 colours: mode 13h on a VGA
    table[0] = color;
    const std::vector<uint8_t> bytes =
        tools::Encode(tools::OneImage(320, 200, std::move(table), std::vector<uint8_t>(320 * 200, 0)));
    std::ofstream(drive_.Root() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  bool Exists(const char* name) const { return std::filesystem::exists(drive_.Root() / name); }

  // The entries of the list at the last wait, tag marker and name.
  std::vector<std::string> Listed() const {
    std::vector<std::string> entries;
    for (int n = 1; n <= 3; ++n) {
      std::string cell = EntryCell(host_.screens.back(), n);
      if (cell[2] != ' ') entries.push_back(cell.substr(1, 2));
    }
    return entries;
  }

  int Beeps() const {
    int n = 0;
    for (const pc::ToneRecord& tone : pc_.Tones()) n += tone.hertz == 440;
    return n;
  }

  std::vector<uint32_t> colors;
  std::vector<uint64_t> times;
};

TEST_F(TaggedViewing, DAfterAPictureDeletesItAndGoesOn) {
  Run({K("T"), K("T"), K("T"), K("Alt-V"), K("d"), K("Space"), K("Space")});
  EXPECT_EQ(colors,
            (std::vector<uint32_t>{TextScreen, TextScreen, TextScreen, TextScreen, Red, Green, Blue, TextScreen}));
  EXPECT_FALSE(Exists("A.GIF"));
  EXPECT_TRUE(Exists("B.GIF"));
  EXPECT_TRUE(Exists("C.GIF"));
  EXPECT_EQ(Listed(), (std::vector<std::string>{" B", " C"}));  // untagged
  // The trash is off: row 25 says so once the run is over.
  EXPECT_TRUE(RowText(host_.screens.back(), 25).starts_with("1 deleted for good: no trash took it"));
}

TEST_F(TaggedViewing, DAfterTheLastPictureDeletesItAndEndsTheRun) {
  Run({K("T"), K("Down"), K("T"), K("Alt-V"), K("Space"), K("D")});  // A and C
  EXPECT_EQ(colors, (std::vector<uint32_t>{TextScreen, TextScreen, TextScreen, TextScreen, Red, Blue, TextScreen}));
  EXPECT_TRUE(Exists("A.GIF"));
  EXPECT_FALSE(Exists("C.GIF"));
  EXPECT_EQ(Listed(), (std::vector<std::string>{" A", " B"}));
}

// Only the picture shown loses its tag; the status row says how far the
// run went until the next key.
TEST_F(TaggedViewing, EscAfterTheFirstEndsTheRunAndOnlyItLosesItsTag) {
  Run({K("T"), K("T"), K("T"), K("Alt-V"), K("Esc"), K("Up")});
  EXPECT_EQ(colors,
            (std::vector<uint32_t>{TextScreen, TextScreen, TextScreen, TextScreen, Red, TextScreen, TextScreen}));
  EXPECT_EQ(Listed(), (std::vector<std::string>{" A",
                                                "\x04"
                                                "B",
                                                "\x04"
                                                "C"}));
  EXPECT_EQ(RowText(host_.screens[5], 25), "1 of 3 shown; stopped" + std::string(59, ' '));
  EXPECT_EQ(RowText(host_.screens[6], 25), std::string(80, ' '));
  EXPECT_TRUE(Exists("A.GIF") && Exists("B.GIF") && Exists("C.GIF"));
}

// A picture that cannot be shown ends its own view only: the key is still
// waited for, and the next picture follows.
TEST_F(TaggedViewing, APictureThatCannotBeShownStillWaitsForItsKey) {
  host_.actions[2] = [this] {
    colors.push_back(TextScreen);
    times.push_back(pc_.NowMs());
    std::filesystem::remove(drive_.Root() / "A.GIF");
  };
  Run({K("T"), K("T"), K("Alt-V"), K("Space"), K("Space")});  // A and B
  ASSERT_EQ(colors.size(), 6u);
  EXPECT_EQ(colors[3], TextScreen);  // A is missing: the browser screen stays
  EXPECT_EQ(colors[4], Green);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Listed(), (std::vector<std::string>{" A", " B", " C"}));
}

// A tagged file that is no GIF file has its beep and its empty screen, and
// the key or the wait after it, as any picture that cannot be shown; once
// the run is over row 25 names it (two: the first and how many more).
TEST_F(TaggedViewing, FilesThatAreNoGifFilesAreNamedAfterTheRun) {
  struct NoGif {
    const char* what;
    std::vector<const char*> damaged;
    std::vector<uint16_t> keys;
    std::string said;
  };
  const NoGif runs[] = {
      {"TaggedViewing",
       {"B.GIF"},
       {K("T"), K("T"), K("T"), K("Alt-V"), K("Space"), K("Space"), K("Space")},
       "B.GIF is not a GIF file"},
      {"TwoOfThem",
       {"A.GIF", "C.GIF"},
       {K("T"), K("T"), K("T"), K("Alt-V"), K("Space"), K("Space"), K("Space")},
       "A.GIF and 1 more are not GIF files"},
      {"SlideShow", {"B.GIF"}, {K("T"), K("T"), K("T"), K("Alt-S")}, "B.GIF is not a GIF file"},
      {"EscAfterIt",
       {"A.GIF"},
       {K("T"), K("T"), K("T"), K("Alt-V"), K("Esc")},
       "1 of 3 shown; stopped; A.GIF is not a GIF file"},
  };
  for (const NoGif& run : runs) {
    SCOPED_TRACE(run.what);
    for (const char* name : run.damaged) std::ofstream(drive_.Root() / name) << "not a gif";
    host_.screens.clear();
    host_.keys.assign(run.keys.begin(), run.keys.end());
    shell::RunProgram();
    ASSERT_FALSE(host_.screens.empty());
    EXPECT_EQ(RowText(host_.screens.back(), 25), run.said + std::string(80 - run.said.size(), ' '));
    for (const char* name : {"A.GIF", "B.GIF", "C.GIF"}) EXPECT_TRUE(Exists(name)) << name;
    ResetForAnotherRun();
    Picture("A.GIF", {255, 0, 0});
    Picture("B.GIF", {0, 255, 0});
    Picture("C.GIF", {0, 0, 255});
  }
}

TEST_F(TaggedViewing, WithoutTagsReturnsAtOnce) {
  Run({K("Alt-V"), K("Alt-S")});
  EXPECT_EQ(colors, (std::vector<uint32_t>{TextScreen, TextScreen, TextScreen}));
  EXPECT_LT(times[2] - times[1], 1000u);
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(TaggedViewing, TheBrowserScreenComesBackAsItWas) {
  Run({K("T"), K("Alt-V"), K("Space")});  // A only
  ASSERT_EQ(host_.screens.size(), 4u);
  pc::TextScreen before = host_.screens[1], after = host_.screens[3];
  // Only A's tag marker differs.
  before.cells[(6 - 1) * 80 + 2].character = ' ';
  for (size_t i = 0; i < before.cells.size(); ++i) EXPECT_EQ(before.cells[i].character, after.cells[i].character) << i;
  EXPECT_EQ(before.cursorRow, after.cursorRow);
  EXPECT_EQ(before.cursorColumn, after.cursorColumn);
}

TEST_F(TaggedViewing, ASlideShowOfTwoPicturesWaitsTenSecondsAfterEachAndReadsNoKey) {
  Run({K("T"), K("Down"), K("T"), K("Alt-S")});  // A and C
  ASSERT_EQ(colors.size(), 5u);                  // three keys in the list, the show, the list again
  EXPECT_EQ(colors.back(), TextScreen);
  EXPECT_GE(times[4] - times[3], 20000u);
  EXPECT_EQ(Beeps(), 2);  // each picture finished
  EXPECT_EQ(Listed(), (std::vector<std::string>{" A", " B", " C"}));
}

// Esc typed while the first picture is drawn ends that picture only; the
// wait and the second picture follow.
TEST_F(TaggedViewing, EscDuringASlideShowPictureEndsThatPictureOnly) {
  host_.actions[3] = [this] {
    times.push_back(pc_.NowMs());
    pc_.PushKey(K("Alt-S"));
  };
  Run({K("T"), K("Down"), K("T"), K("Esc")});  // the Esc waits behind Alt-S
  EXPECT_EQ(Beeps(), 1);
  ASSERT_EQ(times.size(), 5u);
  EXPECT_GE(times[4] - times[3], 20000u);
}

// Esc five seconds into the wait after the first picture ends the show:
// the browser is back before the wait is over, and only A has lost its tag.
TEST_F(TaggedViewing, EscInTheSlideShowsWaitStopsIt) {
  host_.actions[3] = [this] {
    colors.push_back(TextScreen);
    times.push_back(pc_.NowMs());
    host_.timeKey = {pc_.NowMs() + 5000, K("Esc")};
  };
  Run({K("T"), K("T"), K("T"), K("Alt-S")});
  ASSERT_EQ(times.size(), 5u);
  EXPECT_LT(times[4] - times[3], 6000u);
  EXPECT_GE(times[4] - times[3], 5000u);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Listed(), (std::vector<std::string>{" A",
                                                "\x04"
                                                "B",
                                                "\x04"
                                                "C"}));
  EXPECT_EQ(RowText(host_.screens[4], 25), "1 of 3 shown; stopped" + std::string(59, ' '));
}

using testsupport::PrintTo;

struct BreakCase {
  const char* command;
  const char* breakKey;
};

class BreakTest : public TaggedViewing, public ::testing::WithParamInterface<BreakCase> {};

// A, B and C tagged; the break comes while A is drawn. A is finished, no key
// is waited for after it and no slide delay runs: the browser is back at
// once, graphics mode left, A untagged and B and C still tagged.
TEST_P(BreakTest, StopsTheRunAfterThePictureInHand) {
  host_.pictureKey = K(GetParam().breakKey);
  Run({K("T"), K("T"), K("T"), K(GetParam().command), K("Up")});
  EXPECT_EQ(colors, std::vector<uint32_t>(6, TextScreen));  // three tags, the command, Up, the final Esc
  EXPECT_LT(times[4] - times[3], 10000u);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_TRUE(host_.keys.empty());  // Up was read in the browser: the break did not end the program
  EXPECT_EQ(Listed(), (std::vector<std::string>{" A",
                                                "\x04"
                                                "B",
                                                "\x04"
                                                "C"}));
}

INSTANTIATE_TEST_SUITE_P(Runs, BreakTest,
                         ::testing::Values(BreakCase{"Alt-V", "Ctrl-C"}, BreakCase{"Alt-V", "Ctrl-Break"},
                                           BreakCase{"Alt-S", "Ctrl-C"}, BreakCase{"Alt-S", "Ctrl-Break"}));

// Pictures given on the command line: one is shown at once and then
// highlighted; several are shown in list order, every tag gone at the end.
TEST_F(TaggedViewing, PicturesOfTheCommandLineAreShownFirst) {
  dos::SetCommandTail("C:\\B.GIF");
  Run({K("x")});
  EXPECT_EQ(colors, (std::vector<uint32_t>{Green, TextScreen}));
  EXPECT_EQ(EntryAttr(host_.screens.back(), 2), 0x2F);
  colors.clear();
  host_.screens.clear();
  ResetForAnotherRun();
  dos::SetCommandTail("C:\\C.GIF C:\\A.GIF");
  Run({K("x"), K("x")});
  EXPECT_EQ(colors, (std::vector<uint32_t>{Red, Blue, TextScreen}));
  EXPECT_EQ(EntryAttr(host_.screens.back(), 1), 0x2F);
  EXPECT_EQ(Listed(), (std::vector<std::string>{" A", " B", " C"}));
}

// After B: the key at the picture is a break.
TEST_F(TaggedViewing, ABreakAtThePictureEndsTheRunLikeEsc) {
  Run({K("T"), K("T"), K("T"), K("Alt-V"), K("Space"), K("Ctrl-C"), K("Up")});
  EXPECT_EQ(colors, (std::vector<uint32_t>{TextScreen, TextScreen, TextScreen, TextScreen, Red, Green, TextScreen,
                                           TextScreen}));
  EXPECT_EQ(Listed(), (std::vector<std::string>{" A", " B",
                                                "\x04"
                                                "C"}));
}

// D on a picture whose file DOS will not delete: it stays, entry and all,
// and the status row says so once the run is over.
TEST_F(TaggedViewing, ADeleteThatFailsKeepsTheEntryAndSaysSo) {
  chmod((drive_.Root() / "A.GIF").c_str(), 0444);
  Run({K("T"), K("T"), K("Alt-V"), K("D"), K("Space")});
  EXPECT_TRUE(Exists("A.GIF"));
  EXPECT_EQ(Listed(), (std::vector<std::string>{" A", " B", " C"}));
  EXPECT_TRUE(RowText(host_.screens.back(), 25).starts_with("A.GIF not deleted: access denied"));
}

}  // namespace
}  // namespace shell::test
