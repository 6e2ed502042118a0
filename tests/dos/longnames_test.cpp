// The long-name services: a DOS path, aliases and all, back to the host's
// names; entries renamed and folders made under long names.
#include <algorithm>
#include <filesystem>

#include "dos_fixture.h"
#include "support/printers.h"

namespace {

using testsupport::PrintTo;

// One file and both spellings of its path. The host path uses forward slashes and UTF-8, while the
// expected long name uses backslashes and code page 437 bytes, so the two differ even where no
// alias is involved.
struct LongNameCase {
  const char* host;     // a file under the root, folders made as needed
  const char* dosPath;  // how DOS names it
  const char* longName;
};

class LongNames : public DosTest, public ::testing::WithParamInterface<LongNameCase> {};

// No search comes before the call, so the service must work out each alias, of folders on the way
// as well as of the file, without a listing made by this test.
TEST_P(LongNames, GiveTheHostNamesInCodePage437) {
  WriteHostFile(GetParam().host, "x");
  std::string longName;
  ASSERT_EQ(dos::GetLongName(GetParam().dosPath, longName), 0) << GetParam().dosPath;
  EXPECT_EQ(longName, GetParam().longName);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LongNames,
    ::testing::Values(LongNameCase{"A.GIF", "C:\\A.GIF", "C:\\A.GIF"},
                      LongNameCase{"pic.gif", "c:\\pic.gif", "C:\\pic.gif"},
                      LongNameCase{"holiday beach day 1.gif", "C:\\HOLIDA~1.GIF", "C:\\holiday beach day 1.gif"},
                      LongNameCase{"My Pictures/summer 2024/sea.gif", "C:\\MYPICT~1\\SUMMER~1\\SEA.GIF",
                                   "C:\\My Pictures\\summer 2024\\sea.gif"},
                      // ü, ï and é are in the code page; ø and the two kanji are not.
                      LongNameCase{"\xC3\xBCn\xC3\xAF"
                                   "c\xC3\xB8"
                                   "d\xC3\xA9_\xE6\x97\xA5\xE6\x9C\xAC.gif",
                                   "C:\\NCD_~1.GIF",
                                   "C:\\\x81n\x8B"
                                   "c?d\x82_??.gif"},
                      // Bytes that are no UTF-8: a lone continuation byte, a cut sequence.
                      LongNameCase{"a\x80"
                                   "b\xE6\x97.gif",
                                   "C:\\AB~1.GIF", "C:\\a?b?.gif"}));

// A folder's name comes back without a closing backslash, but the root keeps its own. The second
// path climbs out of the folder by "..", which is resolved and does not appear in the answer.
TEST_F(DosTest, ALongNameOfAFolderAndOfTheRoot) {
  MakeHostFolder("Holiday Pictures");
  std::string longName;
  ASSERT_EQ(dos::GetLongName("C:\\HOLIDA~1", longName), 0);
  EXPECT_EQ(longName, "C:\\Holiday Pictures");
  ASSERT_EQ(dos::GetLongName("C:\\HOLIDA~1\\..", longName), 0);
  EXPECT_EQ(longName, "C:\\");
}

// The error tells which part failed: 2 for a file missing from a folder that exists, 3 for a
// missing folder on the way, 15 for a drive that is not mapped. The caller's string must survive
// all three, hence the single check at the end.
TEST_F(DosTest, NoLongNameForAPathThatDoesNotResolve) {
  std::string longName = "kept";
  EXPECT_EQ(dos::GetLongName("C:\\MISSING.GIF", longName), 2);
  EXPECT_EQ(dos::GetLongName("C:\\NOFOLDER\\A.GIF", longName), 3);
  EXPECT_EQ(dos::GetLongName("Q:\\A.GIF", longName), 15);
  EXPECT_EQ(longName, "kept");
}

// The host names of the root, sorted.
std::vector<std::string> HostNames(const std::filesystem::path& root) {
  // The iterator gives entries in no fixed order, so they are sorted by byte, capitals before
  // small letters, and expected lists must be written that way. It leaves out "." and ".." and
  // does not go into subfolders.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// One rename with the folder before and after it. An entry of files that ends in a slash is made
// as an empty folder, yet stands in after without the slash. For refused renames dosName is left
// empty, as it is not compared.
struct RenameCase {
  const char* what;
  std::vector<std::string> files;  // in the root
  const char* path;
  std::string newName;
  uint16_t error;
  const char* dosName;             // after it, when renamed
  std::vector<std::string> after;  // the root's host names
};

class Renames : public DosTest, public ::testing::WithParamInterface<RenameCase> {};

// A refusal must leave both the output string and the folder as they were, so all three results
// are checked for every case.
TEST_P(Renames, TakeTheLongNameAsTypedOrRefuseIt) {
  const RenameCase& c = GetParam();
  for (const std::string& file : c.files) {
    if (file.ends_with("/")) MakeHostFolder(file.substr(0, file.size() - 1));
    else WriteHostFile(file, "x");
  }
  // A marker that no case expects as its DOS name, so a refused call that still wrote its output
  // would show.
  std::string dosName = "kept";
  EXPECT_EQ(dos::RenameLongName(c.path, c.newName, dosName), c.error) << c.what;
  EXPECT_EQ(dosName, c.error == 0 ? c.dosName : "kept") << c.what;
  EXPECT_EQ(HostNames(root), c.after) << c.what;
}

// Exactly at the limit: 251 letters and the four characters of ".gif" make 255. Putting one more
// "n" in front gives the 256 that is refused.
const std::string Long255 = std::string(251, 'n') + ".gif";

// Refusals are 80 for a name already taken, in any case or as another entry's alias, 123 for a
// name that cannot be used, 206 for one too long, 2 for a missing source, and 5 for the root or a
// dot entry. Length counts twice: 130 letters of \x82 are within 255 characters, but each takes
// two bytes in UTF-8, and 260 bytes are too many. An entry does not collide with itself, so a
// change of case alone succeeds.
INSTANTIATE_TEST_SUITE_P(
    Names, Renames,
    ::testing::Values(
        RenameCase{
            "to a long name", {"a.gif"}, "C:\\A.GIF", "holiday 2019.gif", 0, "HOLIDA~1.GIF", {"holiday 2019.gif"}},
        RenameCase{"an alias to a short name",
                   {"holiday beach.gif"},
                   "C:\\HOLIDA~1.GIF",
                   "beach.gif",
                   0,
                   "BEACH.GIF",
                   {"beach.gif"}},
        RenameCase{"a change of case alone", {"a.gif"}, "C:\\A.GIF", "A.gif", 0, "A.GIF", {"A.gif"}},
        RenameCase{"to its own name", {"a.gif"}, "C:\\A.GIF", "a.gif", 0, "A.GIF", {"a.gif"}},
        RenameCase{"a folder", {"pics/"}, "C:\\PICS", "My Pictures", 0, "MYPICT~1", {"My Pictures"}},
        RenameCase{"code page 437 letters", {"a.gif"}, "C:\\A.GIF", "caf\x82.gif", 0, "CAF~1.GIF", {"caf\xC3\xA9.gif"}},
        RenameCase{"255 characters", {"a.gif"}, "C:\\A.GIF", Long255, 0, "NNNNNN~1.GIF", {Long255}},
        RenameCase{"onto another file", {"a.gif", "b.gif"}, "C:\\A.GIF", "b.gif", 80, "", {"a.gif", "b.gif"}},
        RenameCase{
            "onto another file in another case", {"a.gif", "b.gif"}, "C:\\A.GIF", "B.Gif", 80, "", {"a.gif", "b.gif"}},
        RenameCase{"onto another's alias",
                   {"a.gif", "holiday beach.gif"},
                   "C:\\A.GIF",
                   "holida~1.gif",
                   80,
                   "",
                   {"a.gif", "holiday beach.gif"}},
        RenameCase{"onto a folder", {"a.gif", "pics/"}, "C:\\A.GIF", "pics", 80, "", {"a.gif", "pics"}},
        RenameCase{"a slash", {"a.gif"}, "C:\\A.GIF", "x/y.gif", 123, "", {"a.gif"}},
        RenameCase{"a backslash", {"a.gif"}, "C:\\A.GIF", "x\\y.gif", 123, "", {"a.gif"}},
        RenameCase{"a control character", {"a.gif"}, "C:\\A.GIF", "x\ty.gif", 123, "", {"a.gif"}},
        RenameCase{"a delete character", {"a.gif"}, "C:\\A.GIF", "x\x7Fy.gif", 123, "", {"a.gif"}},
        RenameCase{"empty", {"a.gif"}, "C:\\A.GIF", "", 123, "", {"a.gif"}},
        RenameCase{"the parent", {"a.gif"}, "C:\\A.GIF", "..", 123, "", {"a.gif"}},
        RenameCase{"256 characters", {"a.gif"}, "C:\\A.GIF", "n" + Long255, 206, "", {"a.gif"}},
        RenameCase{
            "too long in the host's bytes", {"a.gif"}, "C:\\A.GIF", std::string(130, '\x82'), 206, "", {"a.gif"}},
        RenameCase{"a missing file", {"a.gif"}, "C:\\NONE.GIF", "b.gif", 2, "", {"a.gif"}},
        RenameCase{"the drive's own folder", {"a.gif"}, "C:\\", "b", 5, "", {"a.gif"}},
        RenameCase{"a folder's parent entry", {"pics/"}, "C:\\PICS\\..", "b", 5, "", {"pics"}},
        RenameCase{"a folder's own entry", {"pics/"}, "C:\\PICS\\.", "b", 5, "", {"pics"}}));

// A renamed entry takes the next free alias; the others keep theirs.
TEST_F(DosTest, TheAliasIndexFollowsARename) {
  WriteHostFile("holiday beach.gif", "x");
  WriteHostFile("x.gif", "x");
  EXPECT_EQ(SearchNames("C:\\*.*", 0), (std::vector<std::string>{"HOLIDA~1.GIF", "X.GIF"}));
  std::string dosName;
  ASSERT_EQ(dos::RenameLongName("C:\\X.GIF", "holiday at the zoo.gif", dosName), 0);
  EXPECT_EQ(dosName, "HOLIDA~2.GIF");
  // This frees HOLIDA~1. Named afresh, the zoo file would get that number as the only long name
  // left, so finding it still under HOLIDA~2 below shows that aliases are kept and not dealt out
  // again.
  ASSERT_EQ(dos::RenameLongName("C:\\HOLIDA~1.GIF", "zebra.gif", dosName), 0);
  EXPECT_EQ(dosName, "ZEBRA.GIF");
  std::string longName;
  ASSERT_EQ(dos::GetLongName("C:\\HOLIDA~2.GIF", longName), 0);
  EXPECT_EQ(longName, "C:\\holiday at the zoo.gif");
  EXPECT_EQ(SearchNames("C:\\*.*", 0), (std::vector<std::string>{"HOLIDA~2.GIF", "ZEBRA.GIF"}));
}

TEST_F(DosTest, MakeLongDirectoryMakesAFolderOfItsNameOrRefuses) {
  MakeHostFolder("pics");
  std::string dosName;
  ASSERT_EQ(dos::MakeLongDirectory("C:\\", "New Folder", dosName), 0);
  EXPECT_EQ(dosName, "NEWFOL~1");
  EXPECT_TRUE(std::filesystem::is_directory(root / "New Folder"));
  // The parent is itself given by its new alias, this time with a closing backslash.
  ASSERT_EQ(dos::MakeLongDirectory("C:\\NEWFOL~1\\", "inner", dosName), 0);
  EXPECT_EQ(dosName, "INNER");
  EXPECT_TRUE(std::filesystem::is_directory(root / "New Folder" / "inner"));
  // Reset because the calls above filled it in; the four refusals that follow must leave it alone.
  dosName = "kept";
  EXPECT_EQ(dos::MakeLongDirectory("C:\\", "PICS", dosName), 80);
  EXPECT_EQ(dos::MakeLongDirectory("C:\\", "a/b", dosName), 123);
  EXPECT_EQ(dos::MakeLongDirectory("C:\\", std::string(256, 'n'), dosName), 206);
  EXPECT_EQ(dos::MakeLongDirectory("C:\\NONE", "x", dosName), 3);
  EXPECT_EQ(dosName, "kept");
  // Only the root's own entries are listed, so "inner" is not among them.
  EXPECT_EQ(HostNames(root), (std::vector<std::string>{"New Folder", "pics"}));
}

// Renaming an entry or making one needs write permission on the folder that holds it, so the
// folder's write bits are removed and the file's mode is left as it is.
TEST_F(DosTest, AReadOnlyFolderRefusesRenamesAndNewFolders) {
  WriteHostFile("locked/a.gif", "x");
  std::filesystem::permissions(
      root / "locked",
      std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write,
      std::filesystem::perm_options::remove);
  std::string dosName;
  EXPECT_EQ(dos::RenameLongName("C:\\LOCKED\\A.GIF", "b.gif", dosName), 5);
  EXPECT_EQ(dos::MakeLongDirectory("C:\\LOCKED", "sub", dosName), 5);
  // Entries cannot be deleted from a folder without write permission, so it is given back before
  // the test ends. The checks above are EXPECTs, which carry on after a failure, so this line is
  // still reached.
  std::filesystem::permissions(root / "locked", std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
  EXPECT_EQ(HostNames(root / "locked"), (std::vector<std::string>{"a.gif"}));
}

}  // namespace
