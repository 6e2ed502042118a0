// A single view over a folder: Space and Backspace go through its pictures
// (comments first, the tone at the ends), any other key returns to the list
// with the highlight on the picture shown last.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gif_encoder.h"
#include "program_fixture.h"
#include "viewer/viewport.h"

namespace shell::test {
namespace {

class SingleView : public ProgramTest {
 protected:
  // SUB, then A.GIF, B.GIF, C.GIF (entries 2 to 4); A.GIF has a comment
  // when asked.
  explicit SingleView(bool commented = false) {
    drive_.Folder("SUB");
    for (const char* name : {"A", "B", "C"}) {
      tools::File file = tools::OneImage(320, 200, {{0, 0, 0}, {200, 40, 40}}, std::vector<uint8_t>(320 * 200, 1));
      if (commented && name[0] == 'A') file.blocks.emplace_back(tools::Comment{"a comment\r"});
      Write(std::string(name) + ".GIF", tools::Encode(file));
    }
    for (size_t wait = 0; wait < 16; ++wait) host_.actions[wait] = [this] { shown.push_back(ShownName()); };
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(drive_.Root() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // At each wait: the picture on the screen, or "list" in the browser.
  std::string ShownName() const {
    if (pc_.InTextMode()) return "list";
    const std::string& path = viewer::Viewport.Path;
    return path.substr(path.find_last_of('\\') + 1);
  }
  // Runs what before the key of wait number wait, after noting the picture.
  void Before(size_t wait, std::function<void()> what) {
    host_.actions[wait] = [this, what] {
      shown.push_back(ShownName());
      what();
    };
  }
  size_t ErrorTones() const {
    size_t count = 0;
    for (const pc::ToneRecord& tone : pc_.Tones()) count += tone.hertz == 700;
    return count;
  }
  std::vector<std::string> shown;
};

TEST_F(SingleView, SpaceAndBackspaceGoThroughThePicturesWithTheToneAtTheEnds) {
  Run({K("Enter"), K("Space"), K("Space"), K("Space"), K("Backspace"), K("Backspace"), K("Backspace"), K("Space"),
       K("Esc"), K("Esc")});
  EXPECT_EQ(shown, (std::vector<std::string>{"list", "A.GIF", "B.GIF", "C.GIF", "C.GIF", "B.GIF", "A.GIF", "A.GIF",
                                             "B.GIF", "list"}));
  EXPECT_EQ(ErrorTones(), 2u);
  // Back in the list, the highlight is on B.GIF.
  EXPECT_EQ(EntryAttr(host_.screens.back(), 3), 0x2F);
  EXPECT_NE(EntryAttr(host_.screens.back(), 2), 0x2F);
}

TEST_F(SingleView, AnyOtherKeyAtAPictureThatFitsReturnsToTheList) {
  for (const char* key : {"Right", "Z", "Home", "Enter", "x"}) {
    shown.clear();
    host_.screens.clear();
    Run({K("Enter"), K(key), K("Esc")});
    EXPECT_EQ(shown, (std::vector<std::string>{"list", "A.GIF", "list"})) << key;
  }
  EXPECT_EQ(ErrorTones(), 0u);
}

// B.GIF removed, or put in place anew, behind the program's back while A.GIF
// is shown: Space ends the view as Enter on B.GIF's entry would, with the
// reason on row 25 and the folder read again, never A.GIF standing for it.
TEST_F(SingleView, AStepOntoAnEntryChangedOnTheDiskEndsTheViewAndReadsTheFolderAgain) {
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* entry3;  // B.GIF's entry once the folder is read again
  };
  const Case cases[] = {
      {"removed", [this] { std::filesystem::remove(drive_.Root() / "B.GIF"); }, "  C            1k "},
      {"replaced",
       [this] {
         Write("NEW", std::vector<uint8_t>(5000, 'n'));
         std::filesystem::rename(drive_.Root() / "NEW", drive_.Root() / "B.GIF");
       },
       "  B            5k "},
  };
  for (const Case& c : cases) {
    shown.clear();
    host_.screens.clear();
    ResetForAnotherRun();
    Write("B.GIF",
          tools::Encode(tools::OneImage(320, 200, {{0, 0, 0}, {9, 9, 9}}, std::vector<uint8_t>(320 * 200, 1))));
    Before(1, c.change);
    Run({K("Enter"), K("Space"), K("x"), K("Esc")});
    ASSERT_GE(host_.screens.size(), 3u) << c.name;
    EXPECT_EQ(shown, (std::vector<std::string>{"list", "A.GIF", "list", "list"})) << c.name;
    const pc::TextScreen& after = host_.screens[2];
    EXPECT_EQ(RowText(after, 25).substr(0, 25), "B.GIF changed on the disk") << c.name;
    EXPECT_EQ(EntryCell(after, 3), c.entry3) << c.name << ": read again";
    EXPECT_EQ(EntryAttr(after, 2), 0x2F) << c.name << ": the highlight on A.GIF, shown last";
  }
  EXPECT_EQ(ErrorTones(), 2u) << "the failure's tone, as Enter gives it";
}

// B.GIF holds no GIF: Space and Backspace pass over it with the viewer's
// beep, the tone and the picture kept where nothing lies beyond, and row 25
// names it once the view ends.
TEST_F(SingleView, AStepPassesOverAFileThatIsNoGif) {
  Write("B.GIF", std::vector<uint8_t>(100, 'x'));
  Run({K("Enter"), K("Space"), K("Space"), K("Backspace"), K("Esc"), K("x")});
  EXPECT_EQ(shown, (std::vector<std::string>{"list", "A.GIF", "C.GIF", "C.GIF", "A.GIF", "list", "list"}));
  EXPECT_EQ(ErrorTones(), 1u) << "at the end of the list only";
  size_t beeps = 0;
  for (const pc::ToneRecord& tone : pc_.Tones()) beeps += tone.hertz == 440;
  EXPECT_EQ(beeps, 3u + 2u) << "each picture's beep and one per pass";
  ASSERT_GE(host_.screens.size(), 6u);
  EXPECT_EQ(RowText(host_.screens[5], 25).substr(0, 25), "B.GIF is not a GIF file  ");
  EXPECT_EQ(EntryAttr(host_.screens[5], 2), 0x2F);
}

class CommentedSingleView : public SingleView {
 protected:
  CommentedSingleView() : SingleView(true) {}
};

TEST_F(CommentedSingleView, SpaceShowsTheCommentsThenTheNextPicture) {
  Run({K("Enter"), K("Space"), K("Enter"), K("Esc"), K("Esc")});
  // The comment screen waits with A.GIF's view still the last; Enter there
  // ends it and B.GIF follows.
  EXPECT_EQ(shown, (std::vector<std::string>{"list", "A.GIF", "A.GIF", "B.GIF", "list"}));
}

TEST_F(CommentedSingleView, AnyOtherKeyShowsTheCommentsThenWaitsAsBefore) {
  Run({K("Enter"), K("x"), K("Enter"), K("Space"), K("Esc")});
  // x at the picture, Enter at the comments, then Space: back to the list.
  EXPECT_EQ(shown, (std::vector<std::string>{"list", "A.GIF", "A.GIF", "A.GIF", "list"}));
}

}  // namespace
}  // namespace shell::test
