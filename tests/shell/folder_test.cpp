// The browser's folder commands: reading the folder again, the order.
#include <gtest/gtest.h>

#include <filesystem>

#include "script_fixture.h"
#include "support/printers.h"

namespace shell::test {
namespace {

using namespace toolkit::test;
using testsupport::PrintTo;

// Key-script tokens that type text: a key for each character.
std::string Typed(std::string_view text) {
  std::string tokens;
  for (const char c : text) tokens += c == ' ' ? std::string(" Space") : std::string(" ") + c;
  return tokens;
}

std::string Blanked(std::string text) {
  text.resize(80, ' ');
  return text;
}

bool HostHas(const std::filesystem::path& path) {
  return std::filesystem::exists(std::filesystem::symlink_status(path));
}

TEST_F(ProgramTest, CtrlRShowsWhatChangedElsewhereKeepingTheHighlightAndTags) {
  for (const char* name : {"a.gif", "b.gif", "c.gif"}) drive_.File(name, 10);
  // B tagged, the highlight back on B; then the folder changes under it.
  host_.actions[3] = [this] {
    drive_.File("ab.gif", 10);
    std::filesystem::remove(drive_.Root() / "c.gif");
  };
  Run({Down, Space, Up, CtrlR, Esc});
  const auto& s = host_.screens;
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(EntryCell(s[3], 3), "  C            1k ");
  EXPECT_EQ(EntryCell(s[4], 1), "  A            1k ");
  EXPECT_EQ(EntryCell(s[4], 2), "  AB           1k ");
  EXPECT_EQ(EntryCell(s[4], 3),
            " \x04"
            "B            1k ");
  EXPECT_EQ(EntryCell(s[4], 4), std::string(18, ' '));
  EXPECT_EQ(EntryAttr(s[4], 3), 0x2F);
  EXPECT_EQ(RowText(s[4], 25), std::string(80, ' '));
}

// F7 on B, then the list arranged anew: F8 tags from B's entry wherever it
// went, and nothing once B is gone.
struct BlockCase {
  const char* what;
  std::vector<uint16_t> keys;
  void (*change)(const TempDrive& drive);  // before the third key, or nothing
  const char* tagged;
};

class BlockStartTest : public ProgramTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockStartTest, OAndCtrlRKeepTheBlockStartOnItsFile) {
  for (const char* name : {"a.gif", "b.gif", "c.gif", "d.gif"}) drive_.File(name, 10);
  for (const auto& [name, age] : {std::pair{"a.gif", 400}, {"b.gif", 300}, {"c.gif", 200}, {"d.gif", 100}})
    drive_.Age(name, age);
  if (GetParam().change) host_.actions[2] = [this] { GetParam().change(drive_); };
  host_.keys.assign(GetParam().keys.begin(), GetParam().keys.end());
  host_.keys.push_back(Esc);
  shell::RunProgram();
  const pc::TextScreen& last = host_.screens.back();
  std::string tagged;
  for (int n = 1; n <= 5; ++n)
    if (Tagged(last, n)) tagged += EntryCell(last, n).substr(2, 2);
  EXPECT_EQ(tagged, GetParam().tagged);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, BlockStartTest,
    ::testing::Values(BlockCase{"newest first: D C B A", {Down, F7, 'O', Down, F8}, nullptr, "B A "},
                      BlockCase{"a file added above",
                                {Down, F7, CtrlR, Down, Down, F8},
                                [](const TempDrive& drive) { drive.File("aa.gif", 10); },
                                "B C D "},
                      BlockCase{"B removed",
                                {Down, F7, CtrlR, F8},
                                [](const TempDrive& drive) { std::filesystem::remove(drive.Root() / "b.gif"); },
                                ""}));

// holiday 1.gif (HOLIDA~1) is removed elsewhere and holiday 0.gif added,
// which takes its alias once the folder is read again: row 4 names the file
// the highlighted alias leads to now, not the one it led to before.
TEST_F(ProgramTest, CtrlRShowsTheLongNameOfTheFileAnAliasNowLeadsTo) {
  drive_.File("holiday 1.gif", 10);
  host_.actions[0] = [this] {
    std::filesystem::remove(drive_.Root() / "holiday 1.gif");
    drive_.File("holiday 0.gif", 10);
  };
  Run({CtrlR, Esc});
  const auto& s = host_.screens;
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(EntryCell(s[1], 1), "  HOLIDA~1     1k ");
  EXPECT_EQ(RowText(s[0], 4), Blanked("holiday 1.gif"));
  EXPECT_EQ(RowText(s[1], 4), Blanked("holiday 0.gif"));
}

TEST_F(ScriptTest, OGoesThroughTheOrdersEachHeldForItsFolder) {
  drive_.Folder("sub");
  drive_.File("sub/x.gif", 10);
  drive_.File("small.gif", 10);
  drive_.File("big.gif", 5000);
  drive_.File("mid.gif", 3000);
  drive_.Age("small.gif", 60);
  drive_.Age("big.gif", 600);
  drive_.Age("mid.gif", 6000);
  RunScript("O shot:newest Home Enter shot:inside Backspace shot:back O shot:largest O shot:name");
  EXPECT_EQ(ShotRow("newest", 25), "Sorted newest first, folders first" + std::string(46, ' '));
  EXPECT_EQ(ShotEntry("newest", 1), "  <SUB>           ");
  EXPECT_EQ(ShotEntry("newest", 2), "  SMALL        1k ");
  EXPECT_EQ(ShotEntry("newest", 3), "  BIG          5k ");
  EXPECT_EQ(ShotEntry("newest", 4), "  MID          3k ");
  EXPECT_EQ(ShotEntryAttr("newest", 3), 0x2F);  // the highlight stays on BIG
  // Another folder lists by name; back up, the folder keeps its order.
  EXPECT_EQ(ShotEntry("inside", 2), "  X            1k ");
  EXPECT_EQ(ShotRow("inside", 25), std::string(80, ' '));
  EXPECT_EQ(ShotEntry("back", 2), "  SMALL        1k ");
  EXPECT_EQ(ShotEntryAttr("back", 1), 0x2F);
  EXPECT_EQ(ShotEntry("back", 4), "  MID          3k ");
  EXPECT_EQ(ShotRow("largest", 25), "Sorted largest first, folders first" + std::string(45, ' '));
  EXPECT_EQ(ShotEntry("largest", 2), "  BIG          5k ");
  EXPECT_EQ(ShotEntry("largest", 3), "  MID          3k ");
  EXPECT_EQ(ShotEntry("largest", 4), "  SMALL        1k ");
  EXPECT_EQ(ShotRow("name", 25), "Sorted by name, folders first" + std::string(51, ' '));
  EXPECT_EQ(ShotEntry("name", 2), "  BIG          5k ");
  EXPECT_EQ(ShotEntry("name", 3), "  MID          3k ");
  EXPECT_EQ(ShotEntry("name", 4), "  SMALL        1k ");
}

// Entries: <BIN>, APPLE, BANANA, BERRY, HOLIDA~1 (holiday beach.gif).
TEST_F(ScriptTest, SlashSearchesTheLongAndDosNamesByTheirFirstLetters) {
  for (const char* name : {"apple.gif", "banana.gif", "Berry.gif", "holiday beach.gif"}) drive_.File(name, 10);
  drive_.Folder("bin");
  RunScript(
      "/ b shot:b e shot:be Backspace shot:back x shot:nomatch Backspace h o l i d a y Space B shot:long Enter "
      "shot:ended / a Down shot:acted / b Esc shot:esc End shot:end");
  EXPECT_EQ(ShotRow("b", 25), "Search: b" + std::string(71, ' '));
  EXPECT_EQ(ShotEntryAttr("b", 1), 0x2F) << "folders are searched too";
  EXPECT_EQ(ShotEntryAttr("be", 4), 0x2F);
  EXPECT_EQ(ShotRow("be", 25).substr(0, 11), "Search: be ");
  EXPECT_EQ(ShotEntryAttr("back", 1), 0x2F);
  EXPECT_EQ(ShotRow("back", 25).substr(0, 10), "Search: b ");
  // No entry begins with "bx": the highlight stays and the x is not taken.
  EXPECT_EQ(ShotEntryAttr("nomatch", 1), 0x2F);
  EXPECT_EQ(ShotRow("nomatch", 25).substr(0, 10), "Search: b ");
  // The long name of the alias, blank and case as typed.
  EXPECT_EQ(ShotEntryAttr("long", 5), 0x2F);
  EXPECT_EQ(ShotRow("long", 25).substr(0, 18), "Search: holiday B ");
  EXPECT_EQ(ShotRow("long", 4).substr(0, 17), "holiday beach.gif");
  // Enter ends the search and views nothing; the highlight stays.
  EXPECT_EQ(ShotRow("ended", 25), std::string(80, ' '));
  EXPECT_EQ(ShotEntryAttr("ended", 5), 0x2F);
  // A command key ends the search and acts: Down from APPLE.
  EXPECT_EQ(ShotEntryAttr("acted", 3), 0x2F);
  EXPECT_EQ(ShotRow("acted", 25), std::string(80, ' '));
  // Esc ends the search, not the program.
  EXPECT_EQ(ShotEntryAttr("esc", 1), 0x2F);
  EXPECT_EQ(ShotEntryAttr("end", 5), 0x2F);
  EXPECT_EQ(ErrorTones(), 1);
}

// Entries: A, B; the highlight starts on A.
TEST_F(ScriptTest, RRenamesUnderTheLongNameAsTypedAndRefusesWhatDosRefuses) {
  drive_.File("a.gif", 10);
  drive_.File("b.gif", 10);
  RunScript("Space Up R" + Typed("holiday 2019.gif") + " shot:typing Enter shot:renamed R" + Typed("b.gif") +
            " Enter shot:taken R" + Typed("B.GIF") + " Enter R x Ctrl-A y . g i f Enter shot:control R" +
            Typed("x/y.gif") + " Enter R z z Backspace Esc shot:cancelled R Enter shot:empty");
  EXPECT_EQ(ShotRow("typing", 25), Blanked("Rename A.GIF to: holiday 2019.gif"));
  // The list read again: the highlight and the tag on the file's alias, its
  // long name on row 4.
  EXPECT_EQ(ShotRow("renamed", 25), std::string(80, ' '));
  EXPECT_EQ(ShotEntry("renamed", 2), " ?HOLIDA~1     1k ");
  EXPECT_NE(ShotLine("renamed", 7).find("\u2666HOLIDA~1"), std::string::npos) << "tagged";
  EXPECT_EQ(ShotEntryAttr("renamed", 2), 0x2F);
  EXPECT_EQ(ShotRow("renamed", 4), Blanked("holiday 2019.gif"));
  EXPECT_EQ(ShotRow("taken", 25), Blanked("HOLIDA~1.GIF not renamed: that name is taken"));
  EXPECT_EQ(ShotRow("control", 25), Blanked("HOLIDA~1.GIF not renamed: a name cannot hold / \\ or control characters"));
  EXPECT_EQ(ShotRow("cancelled", 25), std::string(80, ' '));
  EXPECT_EQ(ShotRow("empty", 25), std::string(80, ' '));
  EXPECT_EQ(ErrorTones(), 4);  // taken in two cases, the control byte, the slash
  EXPECT_TRUE(HostHas(drive_.Root() / "holiday 2019.gif"));
  EXPECT_TRUE(HostHas(drive_.Root() / "b.gif"));
  EXPECT_FALSE(HostHas(drive_.Root() / "a.gif"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive_.Root()), {}), 2);
}

// A picture renamed to a name without .gif would leave the list: the user
// is asked first, also when the field's limit cut the .gif typed. A folder
// is renamed as typed.
TEST_F(ScriptTest, RenamingAPictureOutOfTheListAsksFirst) {
  drive_.File("a.gif", 10);
  drive_.File("b.gif", 10);
  drive_.Folder("sub");
  const std::string cut(255, 'z');
  RunScript("R x Enter shot:asked n shot:kept R" + Typed(cut + "zzz.gif") + " Enter shot:cut y shot:gone Home R" +
            Typed("pics") + " Enter shot:folder");
  const std::string question = "' (no .gif: it leaves the list) (Y/N)?";
  EXPECT_EQ(ShotRow("asked", 25), Blanked("Rename A.GIF to 'x" + question));
  EXPECT_EQ(ShotRow("kept", 25), std::string(80, ' '));
  EXPECT_EQ(ShotEntry("kept", 2), "  A            1k ");
  EXPECT_EQ(ShotRow("cut", 25), "Rename A.GIF to '" + std::string(11, 'z') + "..." + std::string(11, 'z') + question);
  EXPECT_EQ(ShotEntry("gone", 2), "  B            1k ");
  EXPECT_EQ(ShotRow("folder", 25), std::string(80, ' '));
  EXPECT_TRUE(HostHas(drive_.Root() / cut));
  EXPECT_TRUE(HostHas(drive_.Root() / "pics"));
  EXPECT_FALSE(HostHas(drive_.Root() / "a.gif"));
  EXPECT_FALSE(HostHas(drive_.Root() / "x"));
}

TEST_F(ScriptTest, NMakesAFolderAndTheHighlightGoesToIt) {
  drive_.File("a.gif", 10);
  drive_.Folder("pics");
  RunScript("N" + Typed("New Folder") + " shot:typing Enter shot:made N" + Typed("pics") + " Enter shot:taken");
  EXPECT_EQ(ShotRow("typing", 25), Blanked("New folder: New Folder"));
  EXPECT_EQ(ShotEntry("made", 1), "  <NEWFOL~1>      ");
  EXPECT_EQ(ShotEntryAttr("made", 1), 0x2F);
  EXPECT_EQ(ShotRow("made", 4), Blanked("New Folder"));
  EXPECT_EQ(ShotRow("taken", 25), Blanked("No folder made: that name is taken"));
  EXPECT_TRUE(std::filesystem::is_directory(drive_.Root() / "New Folder"));
}

TEST_F(ScriptTest, AReadOnlyFolderTakesNoRenameAndNoNewFolder) {
  drive_.File("locked/x.gif", 10);
  std::filesystem::permissions(
      drive_.Root() / "locked",
      std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write,
      std::filesystem::perm_options::remove);
  RunScript("Enter R z . g i f Enter shot:rename N z Enter shot:folder Home R shot:parent");
  std::filesystem::permissions(drive_.Root() / "locked", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(ShotRow("rename", 25), Blanked("X.GIF not renamed: access denied"));
  EXPECT_EQ(ShotRow("folder", 25), Blanked("No folder made: access denied"));
  EXPECT_EQ(ShotRow("parent", 25), Blanked("The folder above cannot be renamed from here"));
  EXPECT_EQ(ErrorTones(), 3);
  EXPECT_TRUE(HostHas(drive_.Root() / "locked/x.gif"));
}

// A file replaced since the list was read is not the entry the user named.
TEST_F(ScriptTest, AFileReplacedElsewhereIsNotRenamedNorDescribed) {
  drive_.File("a.gif", 10);
  drive_.File("b.gif", 10);
  const auto replace = [this] {
    std::filesystem::remove(drive_.Root() / "a.gif");
    drive_.File("a.gif", 3000);
  };
  host_.actions[1] = replace;  // while the name is typed
  host_.actions[5] = replace;  // before I
  Run({'R', 'x', Enter, 'y', Home, 'I', Home});
  const auto& s = host_.screens;
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(RowText(s[4], 25), Blanked("A.GIF not renamed: changed on the disk"));
  EXPECT_EQ(EntryCell(s[4], 1), "  A            3k ") << "read again";
  EXPECT_EQ(RowText(s[6], 25), Blanked("Cannot read A.GIF: changed on the disk"));
  EXPECT_TRUE(HostHas(drive_.Root() / "a.gif"));
  EXPECT_FALSE(HostHas(drive_.Root() / "x"));
}

// Code page 437 characters typed: é is two bytes on the host, so that 126
// of them and .gif are too long for a host name though the field takes them.
TEST_F(ScriptTest, ANameTooLongIsRefusedAndTheFieldEndsAt255Characters) {
  drive_.File("a.gif", 10);
  std::vector<uint16_t> keys{'R'};
  keys.insert(keys.end(), 126, 0x0082);
  for (const char c : std::string_view(".gif")) keys.push_back(uint16_t(c));
  keys.push_back(Enter);
  keys.push_back('R');
  keys.insert(keys.end(), 251, 'n');
  for (const char c : std::string_view(".gifx")) keys.push_back(uint16_t(c));
  keys.push_back(Enter);
  host_.keys.assign(keys.begin(), keys.end());
  shell::RunProgram();
  const auto& s = host_.screens;
  // The list, the field at each of the 130 characters and at Enter, the
  // message; then the field again.
  ASSERT_GE(s.size(), 133u + 257);
  EXPECT_EQ(RowText(s[132], 25), Blanked("A.GIF not renamed: the name is too long"));
  // The field shows the tail of what was typed behind its prompt, and takes
  // no 256th character.
  EXPECT_EQ(RowText(s[133 + 200], 25), "Rename A.GIF to: " + std::string(62, 'n') + " ");
  EXPECT_EQ(RowText(s[133 + 256], 25), "Rename A.GIF to: " + std::string(58, 'n') + ".gif ");
  EXPECT_EQ(ErrorTones(), 2);  // the 256th character, and the name refused
  EXPECT_TRUE(std::filesystem::exists(drive_.Root() / (std::string(251, 'n') + ".gif")));
}

// Row 2 names the browser's commands beyond the two menu lines; a click on
// any word of one runs it. A message stays until a key, as it always does.
TEST_F(ScriptTest, TheWordsOfRowTwoRunTheirCommands) {
  drive_.File("a.gif", 10);
  drive_.File("b.gif", 10);
  RunScript(
      "shot:start click:2,30 shot:order Home click:2,35 b shot:search Esc click:2,9 shot:rename Esc click:2,20 "
      "shot:folder click:2,16 shot:newfolder Esc click:2,53 shot:again click:2,46 shot:info Home click:2,71 shot:help "
      "x");
  const std::string more = " MORE  Rename  New folder  Order  / search  Info  Ctrl-R read again  F1 help";
  EXPECT_EQ(ShotRow("start", 2), Blanked(more));
  std::string highlights(80, '7');
  for (int column : {8, 16, 28, 35, 45, 51, 52, 53, 54, 55, 56, 70, 71}) highlights[column - 1] = 'F';
  std::string attrs;
  for (int column = 1; column <= 80; ++column) attrs += {'0', highlights[column - 1]};
  EXPECT_EQ(ShotLine("start", 28), attrs);
  EXPECT_EQ(ShotRow("order", 25), Blanked("Sorted newest first, folders first"));
  EXPECT_EQ(ShotRow("info", 25), Blanked("B.GIF is not a GIF file"));
  EXPECT_EQ(ShotEntryAttr("search", 2), 0x2F);
  EXPECT_EQ(ShotRow("search", 25), Blanked("Search: b"));
  EXPECT_EQ(ShotRow("rename", 25), Blanked("Rename B.GIF to: "));
  EXPECT_EQ(ShotRow("folder", 25), Blanked("New folder: ")) << "the label's other word runs it too";
  EXPECT_EQ(ShotRow("newfolder", 25), Blanked("New folder: "));
  EXPECT_EQ(ShotRow("again", 25), std::string(80, ' '));
  EXPECT_NE(ShotRow("help", 2).find(" Keys "), std::string::npos);
}

}  // namespace
}  // namespace shell::test
