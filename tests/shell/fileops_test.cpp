#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "host/headless/headless.h"
#include "machine/dos/drives.h"
#include "platform/dos.h"
#include "program_fixture.h"
#include "support/printers.h"

namespace shell::test {
namespace {

// C:\PICS holds SUB, A.GIF, B.GIF and C.GIF and is the current directory;
// D: is the folder DEST. The list shows "..", SUB and the three files, the
// highlight on A.GIF.
class FileOperations : public ProgramTest {
 protected:
  FileOperations() {
    drive_.Folder("PICS/SUB");
    drive_.Folder("DEST");
    for (const char* name : {"A", "B", "C"}) Write(std::string("PICS/") + name + ".GIF", Picture(name));
    dos::MapDrive('D', drive_.Root() / "DEST");
    dos::ChangeDirectory("C:\\PICS");
    dos::UseTrash(true);
  }

  static std::string Picture(const std::string& name) { return "GIF89a " + name + std::string(3000, name[0]); }

  void Write(const std::filesystem::path& relative, const std::string& bytes) {
    std::ofstream(drive_.Root() / relative, std::ios::binary) << bytes;
  }
  std::string Read(const std::filesystem::path& relative) {
    std::ifstream in(drive_.Root() / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> HostNames(const std::filesystem::path& relative) {
    return testsupport::HostNames(drive_.Root() / relative);
  }

  // The first kept screen whose row 25 begins with the prompt; none: the count.
  size_t Prompt(std::string_view text) const {
    for (size_t wait = 0; wait < host_.screens.size(); ++wait)
      if (RowText(host_.screens[wait], 25).starts_with(text)) return wait;
    return host_.screens.size();
  }
  // The prompt was shown in 0Fh and, by the next wait, erased with width
  // blanks in 0Fh (and overwritten by the next prompt, when one follows).
  void ExpectPromptErased(std::string_view text, size_t width, std::string_view next = "") const {
    size_t wait = Prompt(text);
    ASSERT_LT(wait + 1, host_.screens.size()) << text;
    EXPECT_EQ(RowAttrs(host_.screens[wait], 25, 1, int(text.size())), std::string(text.size(), '\x0F'));
    std::string erased = std::string(next) + std::string(width - next.size(), ' ');
    EXPECT_EQ(RowText(host_.screens[wait + 1], 25, 1, int(width)), erased) << text;
    EXPECT_EQ(RowAttrs(host_.screens[wait + 1], 25, 1, int(width)), std::string(width, '\x0F')) << text;
  }
  // The list's entry texts on the last screen (the one the final Esc left),
  // tag marker and all.
  std::vector<std::string> Listed() const {
    std::vector<std::string> entries;
    for (int n = 1; n <= 64; ++n) {
      std::string cell = EntryCell(host_.screens.back(), n).substr(1);
      if (cell.find_first_not_of(' ') == std::string::npos) break;
      entries.push_back(cell.substr(0, cell.find_last_not_of(' ') + 1));
    }
    return entries;
  }

 public:
  // "..", SUB and the files given, none tagged.
  static std::vector<std::string> Entries(std::vector<std::string> files) {
    std::vector<std::string> entries = {" <..>", " <SUB>"};
    for (const std::string& file : files) entries.push_back(" " + file + std::string(12, ' ') + "3k");
    return entries;
  }

 protected:
  int ErrorTones() const {
    return int(std::count_if(pc_.Tones().begin(), pc_.Tones().end(),
                             [](const pc::ToneRecord& tone) { return tone.hertz == 700; }));
  }
};

const std::vector<std::string> AllSource = {"A.GIF", "B.GIF", "C.GIF", "SUB"};

TEST_F(FileOperations, DeleteAsksThenDeletesAndRemovesTheEntry) {
  Run({K("D"), K("y")});
  ExpectPromptErased("Delete 'A.GIF' (Y/N)?", 39);
  EXPECT_EQ(HostNames("PICS"), (std::vector<std::string>{"B.GIF", "C.GIF", "SUB"}));
  EXPECT_EQ(Listed(), Entries({"B", "C"}));
}

using testsupport::PrintTo;

struct Refusal {
  const char* command;
  const char* prompt;
  size_t eraseWidth;
  const char* answer;
};

class Refused : public FileOperations, public ::testing::WithParamInterface<Refusal> {};

// A.GIF is tagged, and every answer but 'y' or 'Y' does nothing.
TEST_P(Refused, AnyKeyButYesEndsTheOperationWithoutEffect) {
  Run({K("T"), K("Up"), K(GetParam().command), K(GetParam().answer)});
  ExpectPromptErased(GetParam().prompt, GetParam().eraseWidth);
  EXPECT_EQ(Prompt("Copy To"), host_.screens.size());
  EXPECT_EQ(Prompt("Move To"), host_.screens.size());
  EXPECT_EQ(HostNames("PICS"), (std::vector<std::string>{"A.GIF", "B.GIF", "C.GIF", "SUB"}));
  EXPECT_TRUE(HostNames("DEST").empty());
  std::vector<std::string> tagged = Entries({"A", "B", "C"});
  tagged[2][0] = '\x04';
  EXPECT_EQ(Listed(), tagged);
}

std::vector<Refusal> Refusals() {
  std::vector<Refusal> cases;
  Refusal prompts[] = {
      {"D", "Delete 'A.GIF' (Y/N)?", 39, ""},
      {"C", "Copy 'A.GIF' (Y/N)?", 39, ""},
      {"M", "Move 'A.GIF' (Y/N)?", 39, ""},
      {"Alt-D", "Delete the 1 tagged file (Y/N)?", 31, ""},
      {"Alt-C", "Copy the 1 tagged file (Y/N)?", 29, ""},
      {"Alt-M", "Move the 1 tagged file (Y/N)?", 29, ""},
  };
  for (Refusal refusal : prompts) {
    for (const char* answer : {"n", "Esc", "Enter"}) {
      refusal.answer = answer;
      cases.push_back(refusal);
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Prompts, Refused, ::testing::ValuesIn(Refusals()));

TEST_F(FileOperations, CopyAsksForTheDriveAndPicksInItsTree) {
  Run({K("C"), K("y"), K("d"), K("Enter")});
  ExpectPromptErased("Copy 'A.GIF' (Y/N)?", 39, "Copy To Which Drive? (C: D:)");
  ExpectPromptErased("Copy To Which Drive?", 39);
  EXPECT_EQ(Read("DEST/A.GIF"), Picture("A"));
  EXPECT_EQ(Read("PICS/A.GIF"), Picture("A"));
  EXPECT_EQ(Listed(), Entries({"A", "B", "C"}));
}

// Row 4 names the tree's highlighted folder by its long name, as it does the
// list's entry, so that folders known by aliases can be told apart; the
// list's entry's is back once the tree is left.
TEST_F(FileOperations, TheTreeShowsTheHighlightedFoldersLongName) {
  drive_.Folder("DEST/holiday 2019");
  drive_.Folder("DEST/holiday 2020");
  Write("PICS/holiday beach.gif", Picture("H"));
  Run({K("End"), K("C"), K("y"), K("d"), K("Down"), K("Down"), K("Up"), K("Esc")});
  const auto& s = host_.screens;
  ASSERT_EQ(s.size(), 9u);
  const std::vector<std::string> expected = {"",
                                             "holiday beach.gif",
                                             "holiday beach.gif",
                                             "holiday beach.gif",
                                             "",
                                             "holiday 2019",
                                             "holiday 2020",
                                             "holiday 2019",
                                             "holiday beach.gif"};
  for (size_t wait = 0; wait < s.size(); ++wait)
    EXPECT_EQ(RowText(s[wait], 4), expected[wait] + std::string(80 - expected[wait].size(), ' ')) << wait;
  EXPECT_EQ(RowText(s[6], 8, 61, 8), "HOLIDA~2");  // the tree keeps the DOS names
}

// The destination folder picked in the tree, renamed away and another put
// in its place before the copy: nothing of the folder swapped in is
// replaced, and the bottom row says why; a move keeps its source.
TEST_F(FileOperations, ADestinationFolderSwappedAfterThePickIsLeftAlone) {
  for (const char* command : {"C", "M"}) {
    SCOPED_TRACE(command);
    drive_.Folder("DEST/KEEP");
    drive_.Folder("DEST/PICK");
    Write("DEST/KEEP/A.GIF", "keep");
    host_.screens.clear();
    host_.actions[5] = [this] {
      std::filesystem::rename(drive_.Root() / "DEST/PICK", drive_.Root() / "DEST/GONE");
      std::filesystem::rename(drive_.Root() / "DEST/KEEP", drive_.Root() / "DEST/PICK");
    };
    Run({K(command), K("y"), K("d"), K("Down"), K("Down"), K("Enter")});
    EXPECT_EQ(Read("DEST/PICK/A.GIF"), "keep");
    EXPECT_EQ(HostNames("DEST/GONE"), std::vector<std::string>{});
    EXPECT_EQ(Read("PICS/A.GIF"), Picture("A"));
    const std::string said = std::string("A.GIF not ") + (command[0] == 'C' ? "copied" : "moved") +
                             ": its destination folder changed on the disk";
    EXPECT_EQ(RowText(host_.screens.back(), 25), said + std::string(80 - said.size(), ' '));
    std::filesystem::remove_all(drive_.Root() / "DEST");
    drive_.Folder("DEST");
    ResetForAnotherRun();
    dos::MapDrive('D', drive_.Root() / "DEST");
    dos::ChangeDirectory("C:\\PICS");
    dos::UseTrash(true);
  }
}

TEST_F(FileOperations, MoveCopiesThenDeletesTheSourceAndItsEntry) {
  Run({K("Down"), K("M"), K("y"), K("D"), K("Enter")});
  ExpectPromptErased("Move 'B.GIF' (Y/N)?", 39, "Move To Which Drive? (C: D:)");
  ExpectPromptErased("Move To Which Drive?", 39);
  EXPECT_EQ(Read("DEST/B.GIF"), Picture("B"));
  EXPECT_EQ(HostNames("PICS"), (std::vector<std::string>{"A.GIF", "C.GIF", "SUB"}));
  EXPECT_EQ(Listed(), Entries({"A", "C"}));
}

TEST_F(FileOperations, CopyOverwritesAnExistingFile) {
  Write("DEST/A.GIF", "older");
  Run({K("C"), K("y"), K("d"), K("Enter")});
  EXPECT_EQ(Read("DEST/A.GIF"), Picture("A"));
  EXPECT_EQ(HostNames("DEST"), (std::vector<std::string>{"A.GIF"}));
}

// E: is another drive over PICS, and C:\ZLINK a link to it: the files' own
// folder picked by another path does nothing, as by its own path (no copy
// of a file onto itself, no message, no tone); MoveKeeps has the single move
// through E:.
class OwnFolder : public FileOperations, public ::testing::WithParamInterface<std::vector<const char*>> {};

TEST_P(OwnFolder, ByAnotherPathDoesNothing) {
  std::filesystem::create_directory_symlink("PICS", drive_.Root() / "ZLINK");
  dos::MapDrive('E', drive_.Root() / "PICS");
  for (const char* key : GetParam()) host_.keys.push_back(K(key));
  EXPECT_EQ(shell::RunProgram(), 0);
  EXPECT_EQ(HostNames("PICS"), AllSource);
  for (const char* name : {"A", "B", "C"}) EXPECT_EQ(Read(std::string("PICS/") + name + ".GIF"), Picture(name));
  EXPECT_EQ(RowText(host_.screens.back(), 25), std::string(80, ' '));
  EXPECT_EQ(ErrorTones(), 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, OwnFolder,
                         ::testing::Values(std::vector<const char*>{"C", "y", "e", "Enter"},
                                           std::vector<const char*>{"T", "Up", "Alt-C", "y", "e", "Enter"},
                                           std::vector<const char*>{"T", "Up", "Alt-M", "y", "e", "Enter"},
                                           // From C:\ZLINK into PICS in the tree of C: (ZLINK is not shown there).
                                           std::vector<const char*>{"Backspace", "End", "Enter", "Down", "M", "y", "c",
                                                                    "Home", "Down", "Down", "Enter"}));

struct ChangedEntry {
  const char* what;
  std::vector<const char*> keys;
  const char* note;
  std::vector<std::string> pics = {"A.GIF", "B.GIF", "C.GIF", "SUB"};
  std::vector<std::string> dest = {};
  std::vector<std::string> files = {"A", "B", "C"};  // listed at the end, B tagged
};

class EntryChanged : public FileOperations, public ::testing::WithParamInterface<ChangedEntry> {};

// B.GIF is tagged, and A.GIF is replaced from elsewhere after the list was
// read: every command on A.GIF's entry refuses with the reason on row 25,
// the new file is left alone, and the folder is read again (A.GIF's entry
// shows the new file; the other entries keep their tags). A tagged run does
// B.GIF as ever.
TEST_P(EntryChanged, TheCommandRefusesAndTheFolderIsReadAgain) {
  host_.actions[0] = [this] {
    Write("PICS/NEW", std::string(5000, 'n'));
    std::filesystem::rename(drive_.Root() / "PICS/NEW", drive_.Root() / "PICS/A.GIF");
  };
  std::vector<uint16_t> keys = {K("Down"), K("T"), K("Up"), K("Up")};
  for (const char* key : GetParam().keys) keys.push_back(K(key));
  keys.push_back(K("x"));
  host_.keys.assign(keys.begin(), keys.end());
  EXPECT_EQ(shell::RunProgram(), 0);
  EXPECT_LT(Prompt(GetParam().note), host_.screens.size()) << GetParam().note;
  EXPECT_EQ(Read("PICS/A.GIF"), std::string(5000, 'n'));
  EXPECT_EQ(HostNames("PICS"), GetParam().pics);
  EXPECT_EQ(HostNames("DEST"), GetParam().dest);
  std::vector<std::string> entries = Entries(GetParam().files);
  entries[2] = " A            5k";
  for (std::string& entry : entries)
    if (entry.starts_with(" B ")) entry[0] = '\x04';
  EXPECT_EQ(Listed(), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EntryChanged,
    ::testing::Values(ChangedEntry{"Delete", {"D", "y"}, "A.GIF not deleted: changed on the disk"},
                      ChangedEntry{"Copy", {"C", "y", "d", "Enter"}, "A.GIF not copied: changed on the disk"},
                      ChangedEntry{"Move", {"M", "y", "d", "Enter"}, "A.GIF not moved: changed on the disk"},
                      ChangedEntry{"View", {"Enter"}, "A.GIF changed on the disk"},
                      ChangedEntry{"TaggedDelete",
                                   {"T", "Alt-D", "y"},
                                   "1 of 2 not deleted: changed on the disk",
                                   {"A.GIF", "C.GIF", "SUB"},
                                   {},
                                   {"A", "C"}},
                      ChangedEntry{"TaggedCopy",
                                   {"T", "Alt-C", "y", "d", "Enter"},
                                   "1 of 2 not copied: changed on the disk",
                                   {"A.GIF", "B.GIF", "C.GIF", "SUB"},
                                   {"B.GIF"}}),
    [](const ::testing::TestParamInfo<ChangedEntry>& info) { return info.param.what; });

// A.GIF and a.gif moved into a folder that holds a.gif: A.GIF takes a.gif's
// place by DOS's rule; a.gif, whose copy would overwrite it, stays, and row
// 25 counts it with the reason.
TEST_F(FileOperations, ATaggedMoveNeverOverwritesAFileItMovedThere) {
  Write("PICS/a.gif", Picture("a"));
  Write("DEST/a.gif", "older");
  Run({K("T"), K("T"), K("Alt-M"), K("y"), K("d"), K("Enter"), K("x")});
  EXPECT_LT(Prompt("1 of 2 not moved: another file of this run took its name there"), host_.screens.size());
  EXPECT_EQ(HostNames("DEST"), (std::vector<std::string>{"a.gif"}));
  EXPECT_EQ(Read("DEST/a.gif"), Picture("A"));
  EXPECT_EQ(HostNames("PICS"), (std::vector<std::string>{"B.GIF", "C.GIF", "SUB", "a.gif"}));
  EXPECT_EQ(Read("PICS/a.gif"), Picture("a"));
}

struct Kept {
  const char* what;
  std::vector<const char*> keys;
  std::function<void(const std::filesystem::path& root)> prepare;
  bool errorTone;
};

class MoveKeeps : public FileOperations, public ::testing::WithParamInterface<Kept> {};

// Each of these moves ends before the copy or with a failed one: the
// source, its entry and the destination stay as they were, byte for byte. A
// failed copy sounds the error tone (an unmapped drive: the tree's).
TEST_P(MoveKeeps, TheSourceItsEntryAndTheDestination) {
  GetParam().prepare(drive_.Root());
  std::vector<std::string> before = HostNames("DEST");
  std::string old = Read("DEST/A.GIF");
  std::vector<uint16_t> keys = {K("M"), K("y")};
  for (const char* key : GetParam().keys) keys.push_back(K(key));
  host_.keys.assign(keys.begin(), keys.end());
  EXPECT_EQ(shell::RunProgram(), 0);
  EXPECT_EQ(Read("PICS/A.GIF"), Picture("A"));
  EXPECT_EQ(HostNames("DEST"), before);
  EXPECT_EQ(Read("DEST/A.GIF"), old);
  EXPECT_EQ(Listed(), Entries({"A", "B", "C"}));
  EXPECT_EQ(ErrorTones() > 0, GetParam().errorTone);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MoveKeeps,
    ::testing::Values(Kept{"DriveKeyNoLetter", {"1"}, [](const std::filesystem::path&) {}, false},
                      Kept{"UnmappedDrive", {"q"}, [](const std::filesystem::path&) {}, true},
                      Kept{"TreeLeftWithEsc", {"d", "Esc"}, [](const std::filesystem::path&) {}, false},
                      Kept{"IntoItsOwnDirectory", {"c", "Enter"}, [](const std::filesystem::path&) {}, false},
                      Kept{"ReadOnlyDestination",
                           {"d", "Enter"},
                           [](const std::filesystem::path& root) {
                             std::ofstream(root / "DEST/A.GIF") << "read-only";
                             chmod((root / "DEST/A.GIF").c_str(), 0444);
                           },
                           true},
                      Kept{"UnwritableDestinationFolder",
                           {"d", "Enter"},
                           [](const std::filesystem::path& root) { chmod((root / "DEST").c_str(), 0555); },
                           true},
                      Kept{"IntoItsOwnDirectoryThroughAnotherDrive",
                           {"e", "Enter"},
                           [](const std::filesystem::path& root) { dos::MapDrive('E', root / "PICS"); },
                           false}),
    [](const ::testing::TestParamInfo<Kept>& info) { return info.param.what; });

// A full disk: the file size limit stops the copy half-way.
TEST_F(FileOperations, AMoveOntoAFullDiskKeepsTheSourceAndLeavesNoPartialFile) {
  Write("PICS/A.GIF", std::string(20000, 'a'));
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit limit = saved;
  limit.rlim_cur = 10000;
  setrlimit(RLIMIT_FSIZE, &limit);
  Run({K("M"), K("y"), K("d"), K("Enter")});
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(Read("PICS/A.GIF"), std::string(20000, 'a'));
  EXPECT_TRUE(HostNames("DEST").empty());
  EXPECT_EQ(Listed().size(), 5u);
}

// Both fail, each said on the status row, and the entry stays.
TEST_F(FileOperations, ADirectoryEntryIsNeverCopiedOrDeleted) {
  Run({K("Up"), K("C"), K("y"), K("d"), K("Enter"), K("D"), K("y")});
  EXPECT_LT(Prompt("Copy 'SUB' (Y/N)?"), host_.screens.size());
  EXPECT_LT(Prompt("SUB not copied: cannot read the file"), host_.screens.size());
  EXPECT_LT(Prompt("Delete 'SUB' (Y/N)?"), host_.screens.size());
  EXPECT_LT(Prompt("SUB not deleted: access denied"), host_.screens.size());
  EXPECT_TRUE(std::filesystem::is_directory(drive_.Root() / "PICS/SUB"));
  EXPECT_TRUE(HostNames("DEST").empty());
  EXPECT_EQ(Listed(), Entries({"A", "B", "C"}));
  EXPECT_EQ(ErrorTones(), 2);
}

TEST_F(FileOperations, TaggedDeleteTakesTheTaggedFilesAndTheirEntries) {
  Run({K("T"), K("Down"), K("T"), K("Alt-D"), K("y")});  // A and C tagged
  ExpectPromptErased("Delete all 2 tagged files (Y/N)?", 32);
  EXPECT_EQ(HostNames("PICS"), (std::vector<std::string>{"B.GIF", "SUB"}));
  EXPECT_EQ(Listed(), Entries({"B"}));
}

TEST_F(FileOperations, TaggedCopyKeepsTheTags) {
  Run({K("T"), K("Down"), K("T"), K("Alt-C"), K("y"), K("d"), K("Enter")});
  ExpectPromptErased("Copy all 2 tagged files (Y/N)?", 30, "Copy To Which Drive? (C: D:)");
  ExpectPromptErased("Copy To Which Drive?", 39);
  EXPECT_EQ(HostNames("DEST"), (std::vector<std::string>{"A.GIF", "C.GIF"}));
  EXPECT_EQ(Read("DEST/C.GIF"), Picture("C"));
  std::vector<std::string> tagged = Entries({"A", "B", "C"});
  tagged[2][0] = tagged[4][0] = '\x04';
  EXPECT_EQ(Listed(), tagged);
}

// C's copy fails on a read-only file of that name: C stays on the disk, and
// its entry stays in the list, tagged, with the failure on the status row.
TEST_F(FileOperations, TaggedMoveTakesTheEntriesOfTheFilesMovedOnly) {
  Write("DEST/C.GIF", "locked");
  chmod((drive_.Root() / "DEST/C.GIF").c_str(), 0444);
  Run({K("T"), K("T"), K("T"), K("Alt-M"), K("y"), K("d"), K("Enter")});
  ExpectPromptErased("Move all 3 tagged files (Y/N)?", 30, "Move To Which Drive? (C: D:)");
  EXPECT_EQ(HostNames("PICS"), (std::vector<std::string>{"C.GIF", "SUB"}));
  EXPECT_EQ(Read("PICS/C.GIF"), Picture("C"));
  EXPECT_EQ(Read("DEST/A.GIF"), Picture("A"));
  EXPECT_EQ(Read("DEST/B.GIF"), Picture("B"));
  EXPECT_EQ(Read("DEST/C.GIF"), "locked");
  std::vector<std::string> kept = Entries({"C"});
  kept[2][0] = '\x04';
  EXPECT_EQ(Listed(), kept);
  EXPECT_LT(Prompt("1 of 3 not moved: cannot create the copy"), host_.screens.size());
  EXPECT_EQ(ErrorTones(), 1);
}

// Files with long names listed under aliases: moving the first must not
// hand the second's alias to the third, which is not tagged.
TEST_F(FileOperations, TaggedMoveOfAliasedFilesMovesJustTheTaggedOnes) {
  for (const char* n : {"1", "2", "3"}) Write(std::string("PICS/holiday ") + n + ".gif", Picture(n));
  Run({K("End"), K("Up"), K("Up"), K("T"), K("T"), K("Alt-M"), K("y"), K("d"), K("Enter")});
  EXPECT_EQ(HostNames("DEST"), (std::vector<std::string>{"holiday 1.gif", "holiday 2.gif"}));
  EXPECT_EQ(Read("DEST/holiday 2.gif"), Picture("2"));
  EXPECT_EQ(HostNames("PICS"), (std::vector<std::string>{"A.GIF", "B.GIF", "C.GIF", "SUB", "holiday 3.gif"}));
}

class NothingTagged : public FileOperations, public ::testing::WithParamInterface<const char*> {};

// A tagged command with nothing tagged asks nothing and says so until the
// next key, which acts as usual.
TEST_P(NothingTagged, AsksNothingAndSaysSo) {
  Run({K(GetParam()), K("y"), K("End")});
  ASSERT_EQ(host_.screens.size(), 4u);
  EXPECT_EQ(RowText(host_.screens[1], 25), "No file is tagged" + std::string(63, ' '));
  EXPECT_EQ(RowText(host_.screens[2], 25), std::string(80, ' '));
  EXPECT_EQ(EntryAttr(host_.screens[3], 5), 0x2F);  // End moved the highlight
  EXPECT_EQ(HostNames("PICS"), AllSource);
  EXPECT_TRUE(HostNames("DEST").empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, NothingTagged, ::testing::Values("Alt-C", "Alt-M", "Alt-D", "Alt-V", "Alt-S"));

}  // namespace
}  // namespace shell::test

namespace shell::test {
namespace {

struct Outcome {
  const char* what;
  std::vector<const char*> keys;
  std::function<void(const std::filesystem::path& root)> prepare;
  const char* message;  // on the status row after the operation
  int errorTones;
  std::vector<std::string> listed;  // the files listed at the end
};

class SaysWhy : public FileOperations, public ::testing::WithParamInterface<Outcome> {};

// A failure stays on the status row until the next key, which then acts as
// usual; the entry of a file that stays on the disk stays in the list.
TEST_P(SaysWhy, AFailedOperationOnTheStatusRow) {
  GetParam().prepare(drive_.Root());
  std::vector<uint16_t> keys;
  for (const char* key : GetParam().keys) keys.push_back(K(key));
  keys.push_back(K("End"));
  host_.keys.assign(keys.begin(), keys.end());
  EXPECT_EQ(shell::RunProgram(), 0);
  size_t shown = Prompt(GetParam().message);
  ASSERT_LT(shown + 1, host_.screens.size()) << GetParam().message;
  EXPECT_EQ(RowText(host_.screens[shown], 25), GetParam().message + std::string(80 - strlen(GetParam().message), ' '));
  EXPECT_EQ(RowText(host_.screens[shown + 1], 25), std::string(80, ' '));  // the key erased it
  EXPECT_EQ(EntryAttr(host_.screens.back(), int(Listed().size())), 0x2F);  // and End moved the highlight
  EXPECT_EQ(ErrorTones(), GetParam().errorTones);
  const std::vector<std::string> listed = Listed();
  std::vector<std::string> files(listed.begin() + 2, listed.end());
  for (std::string& file : files) file = file.substr(1, file.find(' ', 1) - 1);
  EXPECT_EQ(files, GetParam().listed);
}

void ReadOnlyA(const std::filesystem::path& root) { chmod((root / "PICS/A.GIF").c_str(), 0444); }
void LockedDestination(const std::filesystem::path& root) {
  std::ofstream(root / "DEST/A.GIF") << "read-only";
  chmod((root / "DEST/A.GIF").c_str(), 0444);
}
void ReadOnlyFolder(const std::filesystem::path& root) { chmod((root / "PICS").c_str(), 0555); }
void Nothing(const std::filesystem::path&) {}

INSTANTIATE_TEST_SUITE_P(
    Failures, SaysWhy,
    ::testing::Values(
        Outcome{"DeleteReadOnly", {"D", "y"}, ReadOnlyA, "A.GIF not deleted: access denied", 1, {"A", "B", "C"}},
        Outcome{"CopyOntoReadOnly",
                {"C", "y", "d", "Enter"},
                LockedDestination,
                "A.GIF not copied: cannot create the copy",
                1,
                {"A", "B", "C"}},
        Outcome{"MoveOutOfReadOnlyFolder",
                {"M", "y", "d", "Enter"},
                ReadOnlyFolder,
                "A.GIF copied but not removed: access denied",
                1,
                {"A", "B", "C"}},
        Outcome{"TaggedDeleteInReadOnlyFolder",
                {"T", "T", "Alt-D", "y"},
                ReadOnlyFolder,
                "2 of 2 not deleted: access denied",
                1,
                {"A", "B", "C"}},
        Outcome{"TaggedMoveOutOfReadOnlyFolder",
                {"T", "Down", "T", "Alt-M", "y", "d", "Enter"},
                ReadOnlyFolder,
                "2 of 2 copied but not removed: access denied",
                1,
                {"A", "B", "C"}},
        Outcome{"TaggedDeleteOneReadOnly",
                {"T", "T", "T", "Alt-D", "y"},
                ReadOnlyA,
                "1 of 3 not deleted: access denied",
                1,
                {"A"}},
        Outcome{"NoSuchDrive", {"C", "y", "q"}, Nothing, "There is no drive Q:", 1, {"A", "B", "C"}}),
    [](const ::testing::TestParamInfo<Outcome>& info) { return info.param.what; });

TEST_F(FileOperations, AMoveFromAReadOnlyFolderLeavesTheCopyAndTheSource) {
  ReadOnlyFolder(drive_.Root());
  Run({K("M"), K("y"), K("d"), K("Enter")});
  EXPECT_EQ(Read("DEST/A.GIF"), Picture("A"));
  EXPECT_EQ(Read("PICS/A.GIF"), Picture("A"));
}

// Each file of a tagged run shows on the status row with how to stop the
// run; the row is blank again once the run is over.
TEST_F(FileOperations, ATaggedRunShowsItsProgressAndErasesIt) {
  Run({K("T"), K("T"), K("T"), K("Alt-C"), K("y"), K("d"), K("Enter")});
  std::vector<std::string> progress;  // the status rows seen at the polls, each once
  for (const pc::TextScreen& screen : host_.polled) {
    const std::string row = RowText(screen, 25);
    if (row.starts_with("Copying") && (progress.empty() || progress.back() != row)) progress.push_back(row);
  }
  const std::string blanks(50, ' ');
  EXPECT_EQ(progress, (std::vector<std::string>{"Copying 1 of 3: A.GIF" + blanks + "Esc stops",
                                                "Copying 2 of 3: B.GIF" + blanks + "Esc stops",
                                                "Copying 3 of 3: C.GIF" + blanks + "Esc stops"}));
  EXPECT_EQ(RowText(host_.screens.back(), 25), std::string(80, ' '));
}

struct Stop {
  std::string what;
  std::vector<const char*> keys;
  const char* progress;                  // the status row while the first file is done
  const char* said;                      // the status row after the run
  std::vector<std::string> source;       // host names left in PICS
  std::vector<std::string> destination;  // and in DEST
  std::vector<std::string> listed;       // entries after the run
  const char* stopKey = "";
};

class StopsAfterTheFileInHand : public FileOperations, public ::testing::WithParamInterface<Stop> {};

// A, B and C are tagged; Esc or a break comes while the first file is done
// (at the poll after it, the status row showing it). The run stops after
// it, leaves no partial or temporary file, and the program goes on in the
// browser: the key does not end it. The status row says what was done until
// the next key.
TEST_P(StopsAfterTheFileInHand, EscOrABreakDuringATaggedRun) {
  std::vector<uint16_t> keys = {K("T"), K("T"), K("T")};
  for (const char* key : GetParam().keys) keys.push_back(K(key));
  keys.push_back(K("Up"));
  host_.statusKey = {GetParam().progress, K(GetParam().stopKey)};
  host_.keys.assign(keys.begin(), keys.end());
  EXPECT_EQ(shell::RunProgram(), 0);
  EXPECT_TRUE(host_.keys.empty());  // every key was taken: the run did not end the program
  EXPECT_EQ(HostNames("PICS"), GetParam().source);
  EXPECT_EQ(HostNames("DEST"), GetParam().destination);
  EXPECT_EQ(Listed(), GetParam().listed);
  ASSERT_GE(host_.screens.size(), 2u);
  const std::string said = GetParam().said;
  EXPECT_EQ(RowText(host_.screens[host_.screens.size() - 2], 25), said + std::string(80 - said.size(), ' '));
  EXPECT_EQ(RowText(host_.screens.back(), 25), std::string(80, ' '));
}

std::vector<std::string> Marked(std::vector<std::string> entries, std::initializer_list<size_t> tagged) {
  for (size_t i : tagged) entries[i][0] = '\x04';
  return entries;
}

// Each run with each key that stops it (Esc, Ctrl-C, Ctrl-Break), named by
// the run and the key.
template <typename Run, size_t N>
std::vector<Run> WithEveryStopKey(const Run (&runs)[N]) {
  std::vector<Run> cases;
  for (Run run : runs) {
    for (const char* key : {"Esc", "Ctrl-C", "Ctrl-Break"}) {
      run.stopKey = key;
      cases.push_back(run);
      cases.back().what = run.what + key;
      std::erase(cases.back().what, '-');
    }
  }
  return cases;
}

std::vector<Stop> Stops() {
  const Stop runs[] = {
      {"Copy",
       {"Alt-C", "y", "d", "Enter"},
       "Copying 1 of 3",
       "1 of 3 copied; stopped",
       AllSource,
       {"A.GIF"},
       Marked(FileOperations::Entries({"A", "B", "C"}), {3, 4})},
      {"Move",
       {"Alt-M", "y", "d", "Enter"},
       "Moving 1 of 3",
       "1 of 3 moved; stopped",
       {"B.GIF", "C.GIF", "SUB"},
       {"A.GIF"},
       Marked(FileOperations::Entries({"B", "C"}), {2, 3})},
      {"Delete",
       {"Alt-D", "y"},
       "Deleting 1 of 3",
       "1 of 3 deleted; stopped",
       {"B.GIF", "C.GIF", "SUB"},
       {},
       Marked(FileOperations::Entries({"B", "C"}), {2, 3})},
  };
  return WithEveryStopKey(runs);
}

INSTANTIATE_TEST_SUITE_P(Runs, StopsAfterTheFileInHand, ::testing::ValuesIn(Stops()),
                         [](const ::testing::TestParamInfo<Stop>& info) { return info.param.what; });

struct TreeStop {
  std::string what;
  std::vector<const char*> keys;  // up to the drive letter
  const char* said;
  std::vector<std::string> listed;
  const char* stopKey = "";
};

class StopsTheDestinationTree : public FileOperations, public ::testing::WithParamInterface<TreeStop> {};

// D: holds ten folders that each link to all ten, with 200 files each. Esc
// or a break typed while its tree is built (at the build's first look at
// the keyboard, after the drive letter) stops the copy or move before any
// file: nothing is copied or moved, the list and its tags stay, row 25 says
// so in a stopped run's words, and the program goes on in the browser.
TEST_P(StopsTheDestinationTree, BeforeAnyFile) {
  for (int i = 0; i < 10; ++i) {
    const std::string folder = "DEST/f" + std::to_string(i);
    drive_.Folder(folder);
    for (int f = 0; f < 200; ++f) Write(folder + "/p" + std::to_string(f) + ".gif", "GIF89a");
    for (int j = 0; j < 10; ++j)
      std::filesystem::create_directory_symlink("../f" + std::to_string(j),
                                                drive_.Root() / folder / ("l" + std::to_string(j)));
  }
  const auto fileCount = [this] {
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(drive_.Root() / "DEST"))
      files += entry.is_regular_file() && !entry.is_symlink();
    return files;
  };
  const size_t before = fileCount();
  for (const char* key : GetParam().keys) host_.keys.push_back(K(key));
  host_.actions[host_.keys.size() - 1] = [this] { host_.statusKey = {"", K(GetParam().stopKey)}; };
  host_.keys.push_back(K("Up"));
  EXPECT_EQ(shell::RunProgram(), 0);
  EXPECT_TRUE(host_.keys.empty());  // every key was taken: the stop did not end the program
  EXPECT_EQ(HostNames("PICS"), AllSource);
  EXPECT_EQ(fileCount(), before);
  EXPECT_EQ(Listed(), GetParam().listed);
  ASSERT_GE(host_.screens.size(), 2u);
  const std::string said = GetParam().said;
  EXPECT_EQ(RowText(host_.screens[host_.screens.size() - 2], 25), said + std::string(80 - said.size(), ' '));
  EXPECT_EQ(ErrorTones(), 0);
}

std::vector<TreeStop> TreeStops() {
  const TreeStop runs[] = {
      {"Copy", {"C", "y", "d"}, "0 of 1 copied; stopped", FileOperations::Entries({"A", "B", "C"})},
      {"TaggedMove",
       {"T", "T", "T", "Alt-M", "y", "d"},
       "0 of 3 moved; stopped",
       Marked(FileOperations::Entries({"A", "B", "C"}), {2, 3, 4})},
  };
  return WithEveryStopKey(runs);
}

INSTANTIATE_TEST_SUITE_P(Runs, StopsTheDestinationTree, ::testing::ValuesIn(TreeStops()),
                         [](const ::testing::TestParamInfo<TreeStop>& info) { return info.param.what; });

struct TypedAhead {
  const char* what;
  const char* script;
  bool copied;  // every file is copied into DEST
};

class KeysTypedAhead : public FileOperations, public ::testing::WithParamInterface<TypedAhead> {};

// Keys typed during a run (the "!" keys of a key script, each taken at the
// program's next look at the keyboard) are dropped when it ends, and a
// prompt reads only keys typed after it showed: none of them deletes,
// copies or answers anything. The program ends on the script's end.
TEST_P(KeysTypedAhead, ActOnNothing) {
  std::vector<std::string> names = AllSource;
  for (char c = 'D'; c <= 'L'; ++c) {
    Write(std::string("PICS/") + c + ".GIF", Picture(std::string(1, c)));
    names.insert(names.end() - 1, std::string(1, c) + ".GIF");
  }
  host::HeadlessHost headless(GetParam().script, {});
  headless.Attach(pc_);
  EXPECT_EQ(shell::RunProgram(), 0);
  EXPECT_TRUE(headless.ScriptDone());
  EXPECT_EQ(HostNames("PICS"), names);
  names.pop_back();
  EXPECT_EQ(HostNames("DEST"), GetParam().copied ? names : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysTypedAhead,
                         ::testing::Values(TypedAhead{"DuringACopy", "Ctrl-J Alt-C y d Enter !Down !Down !Down !d !y",
                                                      true},
                                           TypedAhead{"DuringACopyWithCommands",
                                                      "Ctrl-J Alt-C y d Enter !Down !Enter !D !y !Alt-D !y", true},
                                           TypedAhead{"BeforeTheDeletePrompt", "Down D !y n", false},
                                           TypedAhead{"BeforeTheTaggedDeletePrompt", "Ctrl-J Alt-D !y n", false},
                                           TypedAhead{"BeforeTheDrivePrompt", "C y !d Enter", false},
                                           TypedAhead{"WhileTheTreeIsBuilt", "C y d !Enter", false}),
                         [](const ::testing::TestParamInfo<TypedAhead>& info) { return info.param.what; });

}  // namespace
}  // namespace shell::test

namespace shell::test {
namespace {

enum class TrashState { Takes, Off, Refuses };

struct TrashCase {
  const char* what;
  TrashState trash;
  std::vector<const char*> keys;
  const char* prompt;
  const char* said;  // row 25 after the delete, "" for nothing
  std::vector<std::string> trashed;
};

class DeletesIntoTheTrash : public FileOperations, public ::testing::WithParamInterface<TrashCase> {
 protected:
  static std::filesystem::path TrashFolder() { return std::filesystem::path(getenv("XDG_DATA_HOME")) / "Trash"; }
  // The names in the trash; none when it has no files folder.
  static std::vector<std::string> Trashed() {
    const std::filesystem::path files = TrashFolder() / "files";
    return std::filesystem::is_directory(files) ? testsupport::HostNames(files) : std::vector<std::string>{};
  }
};

// A delete puts the file in the trash; where none can be used the question
// says "for good", and where the trash refuses the file row 25 says it was
// deleted for good. Either way the file and its entry are gone.
TEST_P(DeletesIntoTheTrash, OrSaysItDeletesForGood) {
  std::filesystem::remove_all(TrashFolder());
  if (GetParam().trash == TrashState::Off) dos::UseTrash(false);
  if (GetParam().trash == TrashState::Refuses) std::ofstream(TrashFolder()) << "not a folder";
  std::vector<uint16_t> keys;
  for (const char* key : GetParam().keys) keys.push_back(K(key));
  keys.push_back(K("End"));
  host_.keys.assign(keys.begin(), keys.end());
  EXPECT_EQ(shell::RunProgram(), 0);
  const size_t asked = Prompt(GetParam().prompt);
  ASSERT_LT(asked + 1, host_.screens.size()) << GetParam().prompt;
  const std::string said = GetParam().said;
  EXPECT_EQ(RowText(host_.screens[asked + 1], 25), said + std::string(80 - said.size(), ' '));
  EXPECT_EQ(HostNames("PICS"), (std::vector<std::string>{"C.GIF", "SUB"}));
  EXPECT_EQ(Trashed(), GetParam().trashed);
  std::filesystem::remove_all(TrashFolder());
}

INSTANTIATE_TEST_SUITE_P(
    Deletes, DeletesIntoTheTrash,
    ::testing::Values(
        TrashCase{"Single", TrashState::Takes, {"D", "y", "D", "y"}, "Delete 'B.GIF' (Y/N)?", "", {"A.GIF", "B.GIF"}},
        TrashCase{"Tagged",
                  TrashState::Takes,
                  {"T", "T", "Alt-D", "y"},
                  "Delete all 2 tagged files (Y/N)?",
                  "",
                  {"A.GIF", "B.GIF"}},
        TrashCase{"SingleNoTrash", TrashState::Off, {"D", "y", "D", "y"}, "Delete 'B.GIF' for good (Y/N)?", "", {}},
        TrashCase{"TaggedNoTrash",
                  TrashState::Off,
                  {"T", "T", "Alt-D", "y"},
                  "Delete all 2 tagged files for good (Y/N)?",
                  "",
                  {}},
        TrashCase{"SingleRefused",
                  TrashState::Refuses,
                  {"D", "y", "D", "y"},
                  "Delete 'B.GIF' (Y/N)?",
                  "B.GIF deleted for good: no trash took it",
                  {}},
        TrashCase{"TaggedRefused",
                  TrashState::Refuses,
                  {"T", "T", "Alt-D", "y"},
                  "Delete all 2 tagged files (Y/N)?",
                  "2 deleted for good: no trash took them",
                  {}}),
    [](const ::testing::TestParamInfo<TrashCase>& info) { return info.param.what; });

}  // namespace
}  // namespace shell::test
