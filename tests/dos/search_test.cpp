/*
 * Checks how DOS directory searches present a host folder tree. The tests build files, folders and
 * links under root, which DOS sees as drive C:, then list them with FindFirst and FindNext or the
 * fixture's search helpers and compare names, attributes and DOS error codes. A search lives in
 * its SearchRec: FindFirst fills it and FindNext carries on from it. Read goes the other way, from
 * a listed DOS name to the bytes of the host file behind it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "dos_fixture.h"
#include "machine/dos/names.h"

namespace {

using DirectorySearch = DosTest;

std::string Read(const std::string& path) {
  dos::Handle handle;
  // The marker is returned as if it were contents, so a failed open shows up in the caller's
  // comparison.
  if (dos::OpenRead(path, handle) != 0) return "<not opened>";
  std::string bytes;
  // Kept small so that files take several reads: a 204-byte one needs 29 full reads and one of a
  // single byte, and a read of 0 bytes then ends the loop.
  uint8_t buffer[7];
  uint16_t got = 0;
  while (dos::Read(handle, buffer, sizeof buffer, got) == 0 && got > 0) bytes.append(buffer, buffer + got);
  EXPECT_EQ(dos::Close(handle), 0);
  return bytes;
}

TEST_F(DirectorySearch, AttributeSetsFollowDosRules) {
  MakeHostFolder("SUB/INNER");
  WriteHostFile("SUB/PLAIN.GIF", "p");
  WriteHostFile("SUB/.secret.gif", "s");
  WriteHostFile("SUB/LOCKED.GIF", "l");
  chmod((root / "SUB/LOCKED.GIF").c_str(), 0444);
  struct Case {
    uint8_t attributes;
    std::vector<std::string> names;
  } cases[] = {
      {0x00, {"LOCKED.GIF", "PLAIN.GIF"}},
      {dos::ReadOnly | dos::Archive, {"LOCKED.GIF", "PLAIN.GIF"}},
      {dos::Hidden, {"SECRET~1.GIF", "LOCKED.GIF", "PLAIN.GIF"}},
      {dos::Directory, {".", "..", "INNER", "LOCKED.GIF", "PLAIN.GIF"}},
      {dos::VolumeLabel, {"LOCKED.GIF", "PLAIN.GIF"}},
      {0x3F, {".", "..", "SECRET~1.GIF", "INNER", "LOCKED.GIF", "PLAIN.GIF"}},
  };
  // Order counts here: SECRET~1.GIF is expected ahead of INNER and LOCKED.GIF, where its host name
  // .secret.gif sorts, not where its short name would.
  for (const Case& c : cases) EXPECT_EQ(SearchNames("C:\\SUB\\*.*", c.attributes), c.names) << int(c.attributes);
  // The pattern applies to folders too, so INNER and the dot entries drop out although 0x3F admits
  // them.
  EXPECT_EQ(SearchNames("C:\\SUB\\*.GIF", 0x3F), (std::vector<std::string>{"SECRET~1.GIF", "LOCKED.GIF", "PLAIN.GIF"}));
}

TEST_F(DirectorySearch, TheRootHasNoDotEntriesAndNoVolumeLabel) {
  MakeHostFolder("PICS");
  WriteHostFile("A.GIF", "a");
  EXPECT_EQ(SearchNames("C:\\*.*", 0x3F), (std::vector<std::string>{"A.GIF", "PICS"}));
  dos::SearchRec rec;
  // Without the Directory bit PICS is passed over, so A.GIF is the sole match and the next call
  // reports 18, no more files.
  EXPECT_EQ(dos::FindFirst("C:\\*.*", dos::VolumeLabel, rec), 0);
  EXPECT_EQ(rec.Name, "A.GIF");
  EXPECT_EQ(dos::FindNext(rec), 18);
  EXPECT_EQ(dos::FindFirst("C:\\*.JPG", 0x3F, rec), 18);
  // A missing folder (3) and an unknown drive (15) are told apart from an existing folder without
  // a match (18).
  EXPECT_EQ(dos::FindFirst("C:\\NOPE\\*.*", 0x3F, rec), 3);
  EXPECT_EQ(dos::FindFirst("Q:\\*.*", 0x3F, rec), 15);
}

TEST_F(DirectorySearch, EntriesCarryAttributesSizeAndPackedTime) {
  MakeHostFolder("DIR");
  WriteHostFile("FILE.GIF", std::string(2500, 'x'));
  WriteHostFile("HUGE.GIF", "");
  // Cut to 32 bits this size would read as 5, so the INT32_MAX expected below shows that it is
  // clamped, not wrapped.
  ASSERT_EQ(truncate((root / "HUGE.GIF").c_str(), (int64_t{1} << 32) + 5), 0);  // sparse, 4 GB
  struct stat status;
  ASSERT_EQ(stat((root / "FILE.GIF").c_str(), &status), 0);
  std::vector<dos::SearchRec> found = Search("C:\\*.*", 0x3F);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].Name, "DIR");
  EXPECT_EQ(found[0].Attr, dos::Directory);
  EXPECT_EQ(found[0].Size, 0);
  EXPECT_EQ(found[1].Name, "FILE.GIF");
  EXPECT_EQ(found[1].Attr, dos::Archive);
  EXPECT_EQ(found[1].Size, 2500);
  EXPECT_EQ(found[1].Time, dos::PackDosTime(status.st_mtime));
  EXPECT_EQ(found[2].Size, INT32_MAX);
}

TEST_F(DirectorySearch, EveryHostNameIsListedUnderANameThatLeadsBackToIt) {
  // Names that differ only in case need distinct aliases; others hold invalid UTF-8, DOS's own
  // path separator or far more than eight characters.
  std::vector<std::string> hostNames = {
      "holiday photo.gif", "Holiday Photo.GIF", "\xC3\xA9t\xC3\xA9.gif",
      "bad\xFF\xFE.gif",   "back\\slash.gif",   std::string(200, 'n') + ".gif",
      "PLAIN.GIF",         "plain.gif",         "Mixed.Gif",
  };
  for (const std::string& name : hostNames) WriteHostFile("PICS/" + name, name);
  std::vector<std::string> listed = SearchNames("C:\\PICS\\*.GIF", 0);
  ASSERT_EQ(listed.size(), hostNames.size());
  std::set<std::string> contents;
  for (const std::string& dosName : listed) {
    EXPECT_TRUE(dos::IsShortName(dosName)) << dosName;
    std::string path = "C:\\PICS\\" + dosName;
    std::string bytes = Read(path);
    EXPECT_EQ(dos::HostPath(path), root / "PICS" / bytes) << dosName;  // the file holds its own host name
    contents.insert(bytes);
  }
  // With as many names listed as files written, equal sets mean that no two aliases lead to the
  // same file.
  EXPECT_EQ(contents, std::set<std::string>(hostNames.begin(), hostNames.end()));
  // The same names on a second listing, and through lower-case input.
  EXPECT_EQ(SearchNames("C:\\PICS\\*.GIF", 0), listed);
  EXPECT_EQ(Read("c:\\pics\\mixed.gif"), "Mixed.Gif");
}

TEST_F(DirectorySearch, FoldersWithOddNamesWorkThroughTheirAliases) {
  WriteHostFile("my pictures/2024 trip/A.GIF", "deep");
  EXPECT_EQ(SearchNames("C:\\*.*", dos::Directory), (std::vector<std::string>{"MYPICT~1"}));
  // The blank is dropped and six characters kept before ~1, even though 2024TRIP would fit in
  // eight.
  EXPECT_EQ(SearchNames("C:\\MYPICT~1\\*.*", dos::Directory), (std::vector<std::string>{".", "..", "2024TR~1"}));
  EXPECT_EQ(dos::ChangeDirectory("C:\\MYPICT~1\\2024TR~1"), 0);
  EXPECT_EQ(Read("A.GIF"), "deep");
  EXPECT_TRUE(std::filesystem::exists(root / "my pictures/2024 trip/A.GIF"));  // the host names stay
}

TEST_F(DirectorySearch, LinksBackUpTheTreeAreNotListed) {
  MakeHostFolder("A/B");
  MakeHostFolder("SIDE");
  std::filesystem::create_directory_symlink(root, root / "A/B/UP");
  std::filesystem::create_directory_symlink(root / "A", root / "A/B/SELF");
  // SIDE is no ancestor of A/B, so this link is listed, unlike the two above, which would lead a
  // walk through subfolders round in circles.
  std::filesystem::create_directory_symlink(root / "SIDE", root / "A/B/SIDE");
  std::filesystem::create_symlink(root / "GONE", root / "A/B/DANGLE.GIF");
  EXPECT_EQ(SearchNames("C:\\A\\B\\*.*", 0x3F), (std::vector<std::string>{".", "..", "SIDE"}));
}

TEST_F(DirectorySearch, AnUnreadableFolderIsAnError) {
  MakeHostFolder("SHUT");
  WriteHostFile("SHUT/A.GIF", "a");
  chmod((root / "SHUT").c_str(), 0);
  dos::SearchRec rec;
  EXPECT_EQ(dos::FindFirst("C:\\SHUT\\*.*", 0x3F, rec), 5);
}

TEST_F(DirectorySearch, FindNextKeepsItsPlaceAcrossAnotherSearch) {
  for (const char* name : {"A.GIF", "B.GIF", "C.GIF", "SUB/X.GIF"}) WriteHostFile(name, "x");
  dos::SearchRec outer, inner;
  ASSERT_EQ(dos::FindFirst("C:\\*.GIF", 0, outer), 0);
  EXPECT_EQ(outer.Name, "A.GIF");
  // Starting a second search while the first is open must not move outer, which goes on to B.GIF
  // below.
  ASSERT_EQ(dos::FindFirst("C:\\SUB\\*.GIF", 0, inner), 0);
  EXPECT_EQ(inner.Name, "X.GIF");
  ASSERT_EQ(dos::FindNext(outer), 0);
  EXPECT_EQ(outer.Name, "B.GIF");
  ASSERT_EQ(dos::FindNext(outer), 0);
  EXPECT_EQ(outer.Name, "C.GIF");
  EXPECT_EQ(dos::FindNext(outer), 18);
  EXPECT_EQ(dos::FindNext(inner), 18);
}

}  // namespace
