#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/dos.h"
#include "program_fixture.h"
#include "shell/browser.h"
#include "shell/commands.h"
#include "shell/dispatch.h"
#include "shell/startup.h"
#include "support/printers.h"
#include "toolkit/errors.h"

namespace shell::test {
namespace {

using namespace toolkit::test;

constexpr const char* Menu23 =
    " COMMANDS      View  Copy  Move  Delete  Tag             \x11\xC4\xD9 view  ESC cancel ";
constexpr const char* Menu24 = " ALT-COMMANDS  View  Copy  Move  Delete  SlideShow (all tagged files)         ";
// H marks the highlighted columns of the menu lines.
constexpr const char* Menu23Highlights =
    "               H     H     H     H       H               HHH       HHH        ";
constexpr const char* Menu24Highlights =
    "               H     H     H     H       H                                    ";

std::string MenuAttrs(const char* highlights) {
  std::string attrs;
  for (const char* c = highlights; *c; ++c) attrs += *c == 'H' ? '\x1F' : '\x1B';
  return attrs;
}

TEST_F(ProgramTest, StartUpScreenShowsBannerVideoLineMenusAndTheList) {
  drive_.File("pic.gif", 2500);
  drive_.Folder("sub");
  EXPECT_EQ(Run({}), 0);
  ASSERT_FALSE(host_.screens.empty());
  const pc::TextScreen& screen = host_.screens[0];
  const std::string product = "gifdesk " + std::string(shell::Version) + "  ";
  EXPECT_EQ(RowText(screen, 1, 1, int(product.size())), product);
  std::string video = "Video found: " + std::string(display::Chipsets[display::ChipsetId].Name);
  EXPECT_EQ(RowText(screen, 3), video + std::string(80 - video.size(), ' '));
  EXPECT_EQ(RowAttrs(screen, 3), std::string(80, '\x07'));
  ASSERT_EQ(std::string(Menu23).size(), 78u);
  ASSERT_EQ(std::string(Menu24).size(), 78u);
  EXPECT_EQ(RowText(screen, 23), std::string(Menu23) + "  ");
  EXPECT_EQ(RowAttrs(screen, 23, 1, 78), MenuAttrs(Menu23Highlights));
  EXPECT_EQ(RowText(screen, 24), std::string(Menu24) + "  ");
  EXPECT_EQ(RowAttrs(screen, 24, 1, 78), MenuAttrs(Menu24Highlights));
  // The reading message is overwritten with 23 blanks in 0Fh.
  EXPECT_EQ(RowText(screen, 25), std::string(80, ' '));
  EXPECT_EQ(RowAttrs(screen, 25), std::string(27, '\x07') + std::string(23, '\x0F') + std::string(30, '\x07'));
  // The list: the header on the frame, the directory, then the file, highlighted.
  EXPECT_NE(RowText(screen, 5).find(" C:\\*.GIF "), std::string::npos);
  EXPECT_EQ(EntryCell(screen, 1), "  <SUB>           ");
  EXPECT_EQ(EntryCell(screen, 2), "  PIC          3k ");
  EXPECT_EQ(EntryAttr(screen, 1), 0x1F);
  EXPECT_EQ(EntryAttr(screen, 2), 0x2F);
}

std::string Dump(const pc::TextScreen& screen) {
  std::string s;
  for (const pc::TextCell& cell : screen.cells) s += {char(cell.character), char(cell.attribute)};
  return s + std::to_string(screen.cursorRow) + "," + std::to_string(screen.cursorColumn);
}

// Ctrl-PgUp and Ctrl-PgDn are bound to the list's scroll commands, which it
// does not handle: in a list of several pages, with the highlight inside
// one, they change nothing and sound nothing.
TEST_F(ProgramTest, CtrlPgUpAndCtrlPgDnDoNothing) {
  for (int n = 0; n < 150; ++n) drive_.File("P" + std::to_string(n) + ".GIF", 10);
  Run({K("PgDn"), K("Down"), K("Ctrl-PgDn"), K("Ctrl-PgUp")});
  const auto& s = host_.screens;
  ASSERT_GE(s.size(), 5u);
  EXPECT_NE(Dump(s[2]), Dump(s[0]));
  EXPECT_EQ(Dump(s[3]), Dump(s[2]));
  EXPECT_EQ(Dump(s[4]), Dump(s[2]));
  EXPECT_TRUE(pc_.Tones().empty());
}

class LeaveTest : public ProgramTest, public ::testing::WithParamInterface<const char*> {};

// Ctrl-C and Ctrl-Break leave the browser as Esc does; the key behind is
// never read.
TEST_P(LeaveTest, EndsWithAClearedScreen) {
  drive_.File("a.gif", 10);
  EXPECT_EQ(Run({K(GetParam()), Down}), 0);
  EXPECT_EQ(host_.keys.size(), 1u);
  pc::TextScreen screen = pc_.Text();
  for (const pc::TextCell& cell : screen.cells) {
    ASSERT_EQ(cell.character, ' ');
    ASSERT_EQ(cell.attribute, 0x07);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, LeaveTest, ::testing::Values("Esc", "Ctrl-C", "Ctrl-Break"));

TEST_F(ProgramTest, TaggingKeysTagAndMoveDown) {
  for (const char* name : {"a.gif", "b.gif", "c.gif"}) drive_.File(name, 10);
  drive_.Folder("sub");
  // Entries: SUB, A, B, C; the highlight starts on A.
  Run({'T', Space, Space, Space, Up, 't', Home, 'T', Space});
  const auto& s = host_.screens;
  ASSERT_EQ(s.size(), 10u);
  EXPECT_EQ(EntryAttr(s[0], 2), 0x2F);
  EXPECT_TRUE(Tagged(s[1], 2));  // 'T' tagged A and moved to B
  EXPECT_EQ(EntryAttr(s[1], 3), 0x2F);
  EXPECT_TRUE(Tagged(s[2], 3));
  EXPECT_TRUE(Tagged(s[3], 4));  // Space on the last entry tags it and stays
  EXPECT_EQ(EntryAttr(s[3], 4), 0x2F);
  EXPECT_FALSE(Tagged(s[4], 4));  // Space on a tagged entry untags it
  EXPECT_EQ(EntryAttr(s[5], 3), 0x2F);
  EXPECT_TRUE(Tagged(s[6], 3));  // 't' on a tagged entry keeps it tagged and moves down
  EXPECT_EQ(EntryAttr(s[6], 4), 0x2F);
  EXPECT_FALSE(Tagged(s[8], 1));  // a directory stays untagged; the highlight moves on
  EXPECT_EQ(EntryAttr(s[8], 2), 0x2F);
  EXPECT_FALSE(Tagged(s[9], 2));  // Space untagged A and moved down
  EXPECT_EQ(EntryAttr(s[9], 3), 0x2F);
}

TEST_F(ProgramTest, BlockKeysTagFromTheBlockStartAndLeaveTheHighlight) {
  for (const char* name : {"a.gif", "b.gif", "c.gif", "d.gif"}) drive_.File(name, 10);
  Run({CtrlK, LetterSmallB, Down, Down, CtrlK, CtrlK, End, Ins, Minus});
  const auto& s = host_.screens;
  ASSERT_EQ(s.size(), 10u);
  EXPECT_TRUE(Tagged(s[6], 1) && Tagged(s[6], 2) && Tagged(s[6], 3) && !Tagged(s[6], 4));
  EXPECT_EQ(EntryAttr(s[6], 3), 0x2F);
  EXPECT_TRUE(Tagged(s[8], 4));
  EXPECT_FALSE(Tagged(s[9], 4));
}

using testsupport::PrintTo;

struct FolderCase {
  const char* host;  // a hidden name, a read-only folder, a plain one
  bool readOnly;
};

class EnterTest : public ProgramTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(EnterTest, EnterChangesIntoADirectoryWhateverItsOtherBitsAndBackThroughTheParent) {
  drive_.File(std::string(GetParam().host) + "/x.gif", 10);
  if (GetParam().readOnly)
    std::filesystem::permissions(drive_.Root() / GetParam().host,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  Run({Enter, Up, Enter});
  std::filesystem::permissions(drive_.Root() / GetParam().host, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add);
  const auto& s = host_.screens;
  ASSERT_EQ(s.size(), 4u);
  std::string folder = EntryCell(s[0], 1);
  EXPECT_EQ(EntryAttr(s[0], 1), 0x2F);
  EXPECT_EQ(EntryCell(s[1], 1), "  <..>            ");
  EXPECT_EQ(EntryCell(s[1], 2), "  X            1k ");
  std::string name = folder.substr(3, folder.find('>') - 3);
  EXPECT_NE(RowText(s[1], 5).find(" C:\\" + name + "\\*.GIF "), std::string::npos) << name;
  EXPECT_EQ(EntryCell(s[3], 1), folder);
  EXPECT_NE(RowText(s[3], 5).find(" C:\\*.GIF "), std::string::npos);
  EXPECT_EQ(dos::CurrentDirectory('C'), "C:\\");
}

INSTANTIATE_TEST_SUITE_P(Folders, EnterTest,
                         ::testing::Values(FolderCase{"sub", false}, FolderCase{".secret", false},
                                           FolderCase{"locked", true}));

struct UpCase {
  const char* what;
  std::vector<const char*> keys;
  int highlighted;  // the entry highlighted at the end
  const char* header;
};

class GoingUp : public ProgramTest, public ::testing::WithParamInterface<UpCase> {};

// C:\ holds the folders ONE and TWO, each with a picture, and TOP.GIF.
// Leaving a folder for its parent highlights the folder left; any other
// reading of a folder highlights its first file.
TEST_P(GoingUp, HighlightsTheFolderLeft) {
  drive_.File("one/a.gif", 10);
  drive_.File("two/b.gif", 10);
  drive_.File("top.gif", 10);
  std::vector<uint16_t> keys;
  for (const char* key : GetParam().keys) keys.push_back(K(key));
  host_.keys.assign(keys.begin(), keys.end());
  EXPECT_EQ(shell::RunProgram(), 0);
  const pc::TextScreen& last = host_.screens.back();
  EXPECT_NE(RowText(last, 5).find(GetParam().header), std::string::npos) << RowText(last, 5);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(EntryAttr(last, n) == 0x2F, n == GetParam().highlighted) << n;
}

INSTANTIATE_TEST_SUITE_P(
    Reads, GoingUp,
    ::testing::Values(UpCase{"ThroughTheParentEntry", {"Up", "Enter", "Home", "Enter"}, 2, " C:\\*.GIF "},
                      UpCase{"WithBackspace", {"Up", "Enter", "Backspace"}, 2, " C:\\*.GIF "},
                      UpCase{"BackspaceInTheRootDoesNothing", {"Up", "Backspace"}, 2, " C:\\*.GIF "},
                      UpCase{"IntoAFolderTheFirstFile", {"Up", "Up", "Enter"}, 2, " C:\\ONE\\*.GIF "}),
    [](const ::testing::TestParamInfo<UpCase>& info) { return info.param.what; });

struct NoteCase {
  const char* what;
  std::vector<const char*> keys;
  const char* note;  // on the status row once the key is dealt with
};

class NoteTest : public ProgramTest, public ::testing::WithParamInterface<NoteCase> {};

// C:\ holds a file that is not a GIF file and a folder that cannot be read.
TEST_P(NoteTest, SaysWhatWentWrongOnTheStatusRowUntilTheNextKey) {
  drive_.File("bad.gif", 10);
  drive_.Folder("shut");
  chmod((drive_.Root() / "shut").c_str(), 0);
  std::vector<uint16_t> keys;
  for (const char* key : GetParam().keys) keys.push_back(K(key));
  keys.push_back(K("x"));
  host_.keys.assign(keys.begin(), keys.end());
  EXPECT_EQ(shell::RunProgram(), 0);
  chmod((drive_.Root() / "shut").c_str(), 0755);
  const auto& s = host_.screens;
  ASSERT_GE(s.size(), 2u);
  std::string note = GetParam().note;
  EXPECT_EQ(RowText(s[s.size() - 2], 25), note + std::string(80 - note.size(), ' '));
  EXPECT_EQ(RowText(s.back(), 25), std::string(80, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Notes, NoteTest,
    ::testing::Values(NoteCase{"NotAGifFile", {"Enter"}, "BAD.GIF is not a GIF file"},
                      NoteCase{"FolderUnreadable", {"Up", "Enter"}, "Cannot read C:\\SHUT\\: access denied"}),
    [](const ::testing::TestParamInfo<NoteCase>& info) { return info.param.what; });

// Enter on a file that is no GIF file: its tone and pause, then the note at
// once, at the very next wait; that key (Up) moves the highlight as usual.
TEST_F(ProgramTest, TheNoteOfAFileThatIsNoGifShowsAtOnceAndTheNextKeyActs) {
  drive_.File("bad.gif", 10);
  drive_.File("good.gif", 10);
  Run({K("Down"), K("Enter"), K("Up")});
  const auto& s = host_.screens;
  ASSERT_EQ(s.size(), 4u);  // Down, Enter, Up, the final Esc
  EXPECT_TRUE(RowText(s[2], 25).starts_with("GOOD.GIF is not a GIF file"));
  EXPECT_EQ(RowText(s[3], 25), std::string(80, ' '));
  EXPECT_EQ(EntryAttr(s[3], 1), 0x2F);
  EXPECT_EQ(
      std::count_if(pc_.Tones().begin(), pc_.Tones().end(), [](const pc::ToneRecord& t) { return t.hertz == 440; }), 1);
}

// A drive whose folder was removed while the program runs: a command on it
// says so on row 25 until the next key.
TEST_F(ProgramTest, ADriveWhoseFolderWentAwaySaysSo) {
  struct Case {
    const char* what;
    std::vector<const char*> keys;
    std::string note;
  };
  const Case cases[] = {
      {"delete", {"d", "y"}, "A.GIF not deleted: the drive's folder is gone"},
      {"copy", {"c", "y", "d"}, "Drive D:'s folder is gone"},
  };
  const std::filesystem::path other = drive_.Root().string() + "-d";
  for (const Case& c : cases) {
    drive_.File("a.gif", 10);
    std::filesystem::create_directories(other);
    ResetForAnotherRun();
    dos::MapDrive('D', other);
    host_.screens.clear();
    host_.actions[0] = [&] {
      std::filesystem::remove_all(drive_.Root());
      std::filesystem::remove_all(other);
    };
    std::vector<uint16_t> keys;
    for (const char* key : c.keys) keys.push_back(K(key));
    keys.push_back(K("x"));
    host_.keys.assign(keys.begin(), keys.end());
    shell::RunProgram();
    const auto& s = host_.screens;
    ASSERT_EQ(s.size(), c.keys.size() + 2) << c.what;
    EXPECT_EQ(RowText(s[c.keys.size()], 25), c.note + std::string(80 - c.note.size(), ' ')) << c.what;
  }
}

// Row 4 follows the highlight with the entry's long name: the host's name in
// code page 437, cut in the middle to the row, blank for a name that is its
// own DOS name.
TEST_F(ProgramTest, RowFourShowsTheHighlightedEntrysLongName) {
  const std::string longest = std::string(50, 'x') + " " + std::string(50, 'y') + ".gif";
  for (const std::string& name :
       {std::string("A.GIF"), std::string("holiday beach day 1.gif"), std::string("holiday city night.gif"), longest})
    drive_.File(name, 10);
  drive_.Folder("Holiday Pictures");
  Run({Up, Down, Down, Down, Down});
  const auto& s = host_.screens;
  ASSERT_EQ(s.size(), 6u);
  const std::string shortened = std::string(38, 'x') + "..." + std::string(35, 'y') + ".gif";
  const std::vector<std::string> expected = {
      "", "Holiday Pictures", "", "holiday beach day 1.gif", "holiday city night.gif", shortened};
  for (size_t wait = 0; wait < s.size(); ++wait)
    EXPECT_EQ(RowText(s[wait], 4), expected[wait] + std::string(80 - expected[wait].size(), ' ')) << wait;
  EXPECT_EQ(EntryCell(s[3], 3), "  HOLIDA~1     1k ");  // the list keeps the DOS names
}

// F1 frames the keys over the list, the browser's and then, after PgDn,
// those at a picture; any other key puts every cell and the cursor back, and
// the list goes on where it was.
TEST_F(ProgramTest, HelpShowsTheKeysUntilAnyOtherKeyAndRestoresTheScreen) {
  drive_.File("a.gif", 10);
  drive_.File("b.gif", 10);
  Run({K("F1"), K("PgDn"), K("PgDn"), K("PgUp"), 'x', Down});
  const auto& s = host_.screens;
  ASSERT_EQ(s.size(), 7u);
  EXPECT_NE(RowText(s[1], 2).find(" Keys "), std::string::npos);
  EXPECT_EQ(RowText(s[1], 2, 3, 1), "\xC9");
  EXPECT_EQ(RowText(s[1], 6, 5, 30), "Backspace                     ");
  // Each page's last row whole inside the frame, a blank before its right
  // edge; so every description (the longest below).
  EXPECT_EQ(RowText(s[1], 23, 5, 73), "PgDn" + std::string(27, ' ') + "more keys; any other key closes the help  ");
  EXPECT_EQ(RowText(s[1], 22, 36, 42), "stop a run of files or a tree; else leave ");
  for (const size_t second : {2, 3}) {
    EXPECT_EQ(RowText(s[second], 3, 5, 23), "At a picture (Enter, V)") << second;
    EXPECT_EQ(RowText(s[second], 5, 5, 1), "Z") << second;
    EXPECT_EQ(RowText(s[second], 23, 5, 73),
              "PgUp" + std::string(27, ' ') + "the keys before; others close the help    ")
        << second;
  }
  EXPECT_EQ(Dump(s[4]), Dump(s[1]));  // back on the first page
  EXPECT_EQ(Dump(s[5]), Dump(s[0]));  // x closed it, and was not taken as a command
  EXPECT_EQ(EntryAttr(s[6], 2), 0x2F);
}

TEST_F(ProgramTest, TheCurrentDirectoryStaysWhereTheUserLeftIt) {
  drive_.File("sub/x.gif", 10);
  Run({Enter, Esc});
  EXPECT_EQ(dos::CurrentDirectory('C'), "C:\\SUB");
}

TEST_F(ProgramTest, AnEmptyRootEndsTheRunWithTheErrorNumber) {
  EXPECT_EQ(Run({}), 0);
  EXPECT_TRUE(shell::QuitRequested);
  EXPECT_TRUE(host_.screens.empty());  // no key was ever read
}

TEST_F(ProgramTest, TheErrorCommandWritesTheListsNumberOnTheLastRow) {
  ASSERT_EQ(shell::CreateDirList(), 0);
  shell::ConfigureDirList();
  shell::DirList->SetMask("*.GIF", 0x3F);
  shell::DirList->Process();
  ASSERT_EQ(shell::DirList->GetLastCommand(), toolkit::CmdError);
  shell::Dispatch(toolkit::CmdError);
  EXPECT_TRUE(shell::QuitRequested);
  pc::TextScreen screen = pc_.Text();
  EXPECT_EQ(RowText(screen, 25, 1, 12), "Error 28200 ");
}

int Bells(const pc::Pc& pc) {
  int n = 0;
  for (const pc::ToneRecord& tone : pc.Tones()) n += tone.hertz == 880;
  return n;
}

TEST_F(ProgramTest, ViewOnADirectoryWaitsForAKeyAndRestoresTheScreen) {
  drive_.Folder("sub");
  drive_.File("a.gif", 10);
  Run({Up, 'V', 'x'});
  const auto& s = host_.screens;
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(EntryAttr(s[1], 1), 0x2F);
  EXPECT_EQ(Dump(s[2]), Dump(s[1]));  // the view found no file and left the screen alone
  EXPECT_EQ(Dump(s[3]), Dump(s[1]));
  EXPECT_EQ(dos::CurrentDirectory('C'), "C:\\");
}

// Enter on an entry whose file was removed from elsewhere: row 25 says so
// and the list is read again, without the entry.
TEST_F(ProgramTest, AnEntryWhoseFileIsGoneSaysSoAndTheListIsReadAgain) {
  drive_.File("a.gif", 10);
  drive_.File("b.gif", 10);
  host_.actions[0] = [this] { std::filesystem::remove(drive_.Root() / "a.gif"); };
  Run({Enter, 'x'});
  const auto& s = host_.screens;
  ASSERT_EQ(s.size(), 3u);
  const std::string note = "A.GIF changed on the disk";
  EXPECT_EQ(RowText(s[1], 25), note + std::string(80 - note.size(), ' '));
  EXPECT_EQ(EntryCell(s[1], 1), "  B            1k ");
  EXPECT_EQ(EntryCell(s[1], 2), std::string(18, ' '));
  EXPECT_EQ(Bells(pc_), 0);
}

struct SvgaCase {
  const char* value;
  uint16_t chipset;
};

class SvgaTest : public ProgramTest, public ::testing::WithParamInterface<SvgaCase> {};

TEST_P(SvgaTest, TheVariableNamesTheChipsetWithoutDetection) {
  drive_.File("a.gif", 10);
  setenv("SVGA", GetParam().value, 1);
  Run({});
  unsetenv("SVGA");
  EXPECT_EQ(display::ChipsetId, GetParam().chipset) << GetParam().value;
  std::string video = "Video found: " + std::string(display::Chipsets[GetParam().chipset].Name);
  EXPECT_EQ(RowText(host_.screens.at(0), 3, 1, int(video.size())), video);
}

INSTANTIATE_TEST_SUITE_P(Keywords, SvgaTest,
                         ::testing::Values(SvgaCase{"s3", display::S3}, SvgaCase{"Tseng4000", display::Tseng4000},
                                           SvgaCase{"C&T", display::CAndT}, SvgaCase{"VESA", display::StandardVga},
                                           SvgaCase{"EGA", display::StandardVga},
                                           SvgaCase{"TRIDENT8900 ", display::StandardVga}));

TEST_F(ProgramTest, AnyLengthOrContentOfTheVariableGivesChipsetZero) {
  drive_.File("a.gif", 10);
  for (std::string value :
       {std::string(1000, 'S') + "3", "S3" + std::string(300, ' '), std::string("\x01\xFF\t\n%s")}) {
    setenv("SVGA", value.c_str(), 1);
    ResetForAnotherRun();
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(display::ChipsetId, display::StandardVga);
    EXPECT_EQ(shell::SvgaSetting.size(), std::min<size_t>(value.size(), 255));
  }
  unsetenv("SVGA");
}

class MonochromeTest : public ProgramTest {
 protected:
  MonochromeTest() : ProgramTest("mda") {}
};

TEST_F(MonochromeTest, TheListTakesTheMonochromeColoursInMode7) {
  drive_.File("a.gif", 10);
  drive_.Folder("sub");
  Run({});
  ASSERT_EQ(host_.screens.size(), 1u);
  EXPECT_EQ(pc_.BiosMode(), 7);
  EXPECT_EQ(EntryAttr(host_.screens[0], 1), 0x0F);
  EXPECT_EQ(EntryAttr(host_.screens[0], 2), 0x70);
  EXPECT_EQ(RowText(host_.screens[0], 3, 1, 12), "Video found:");
}

}  // namespace
}  // namespace shell::test
