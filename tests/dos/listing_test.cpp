// The names a search hands out stay bound to the entries they were given
// for: a name whose entry went away, was replaced, or whose alias passed to
// another file is refused (34, invalid disk change) until the folder is
// searched again, so that no service reaches a file the program never
// listed.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "dos_fixture.h"
#include "machine/dos/beneath.h"
#include "support/readback.h"
#include "toolkit/filecopy.h"

namespace {

namespace fs = std::filesystem;

class Listing : public BothWalks {
 protected:
  void SetUp() override {
    BothWalks::SetUp();
    WriteHostFile("holiday 1.gif", "h1");
    WriteHostFile("A.GIF", "a");
    WriteHostFile("b.gif", "b");
    fs::create_symlink("A.GIF", root / "L.GIF");
    ASSERT_EQ(SearchNames("C:\\*.*", 0x3F), (std::vector<std::string>{"A.GIF", "L.GIF", "B.GIF", "HOLIDA~1.GIF"}));
  }

  ino_t Inode(const std::string& name) {
    struct stat status;
    return stat((root / name).c_str(), &status) == 0 ? status.st_ino : 0;  // a link: what it leads to
  }
};

struct Change {
  const char* what;
  void (*apply)(const fs::path& root);
  const char* name;    // the DOS name handed out before the change
  uint16_t error;      // what every service gives for it after the change
  const char* listed;  // the host name a new search gives it, "" for none
};

void Write(const fs::path& file, const char* bytes) { std::ofstream(file, std::ios::binary) << bytes; }

const Change kChanges[] = {
    {"AliasPassedToANewFile",
     [](const fs::path& root) {
       fs::remove(root / "holiday 1.gif");
       Write(root / "holiday 2.gif", "h2");
     },
     "HOLIDA~1.GIF", 34, "holiday 2.gif"},
    {"ReplacedUnderItsName",
     [](const fs::path& root) {
       Write(root / "new", "new");
       fs::rename(root / "new", root / "A.GIF");
     },
     "A.GIF", 34, "A.GIF"},
    {"RenamedAway", [](const fs::path& root) { fs::rename(root / "b.gif", root / "c.gif"); }, "B.GIF", 34, ""},
    {"LinkPointedElsewhere",
     [](const fs::path& root) {
       fs::remove(root / "L.GIF");
       fs::create_symlink("b.gif", root / "L.GIF");
     },
     "L.GIF", 34, "L.GIF"},
    {"WrittenInPlace", [](const fs::path& root) { Write(root / "b.gif", "longer"); }, "B.GIF", 0, "b.gif"},
    {"OthersChanged", [](const fs::path& root) { Write(root / "new.gif", "n"); }, "A.GIF", 0, "A.GIF"},
};

// Each service refuses the name, and the folder is as the change left it;
// searched again, the name means what the folder holds now.
TEST_P(Listing, ANameMeansTheEntryItWasListedForOrNothing) {
  for (const Change& c : kChanges) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.apply(root);
    const std::vector<std::string> before = testsupport::HostNames(root);
    const std::string path = std::string("C:\\") + c.name;
    dos::FileIdentity identity;
    dos::Handle handle = 0;
    uint8_t attr = 0;
    EXPECT_EQ(dos::GetIdentity(path, identity), c.error);
    EXPECT_EQ(dos::GetAttributes(path, attr), c.error);
    const uint16_t opened = dos::OpenRead(path, handle);
    EXPECT_EQ(opened, c.error);
    if (opened == 0) dos::Close(handle);
    uint8_t buffer[16];
    EXPECT_EQ(toolkit::CopyFile(path, "C:\\COPY.GIF", buffer, sizeof buffer) == toolkit::CopyDone, c.error == 0);
    fs::remove(root / "COPY.GIF");
    if (c.error != 0) {
      EXPECT_EQ(dos::DeleteFile(path), c.error);
      EXPECT_EQ(testsupport::HostNames(root), before);
    }
    const std::vector<std::string> names = SearchNames("C:\\*.*", 0x3F);
    const bool listed = std::find(names.begin(), names.end(), c.name) != names.end();
    EXPECT_EQ(listed, *c.listed != 0);
    if (!listed) continue;
    const ino_t inode = Inode(c.listed);
    EXPECT_EQ(dos::GetIdentity(path, identity), 0);
    EXPECT_EQ(identity.Index, inode);
    EXPECT_EQ(dos::DeleteFile(path), 0);
    std::vector<std::string> after = before;
    std::erase(after, std::string(c.listed));
    EXPECT_EQ(testsupport::HostNames(root), after);
  }
}

// A folder on the way to a listed name that is another folder now (the
// listed one renamed away, another renamed into its place) holds none of
// the names listed: each service refuses them and nothing there is touched,
// whether the folder was listed in its parent or reached without that (the
// folder the program started in), and for a folder further up too. Going
// into it is no harm; searched again, its names are its own.
TEST_P(Listing, AFolderSwappedOnTheWayHoldsNoListedName) {
  struct Swap {
    const char* what;
    const char* folder;  // the DOS folder searched
    bool parentSearched;
    const char* file;  // its A.GIF on the host, below the swapped folder
  };
  const Swap swaps[] = {
      {"ListedInItsParent", "C:\\SUB", true, "a.gif"},
      {"ParentNeverSearched", "C:\\SUB", false, "a.gif"},
      {"AFolderAboveIt", "C:\\SUB\\DEEP", false, "deep/a.gif"},
  };
  for (const Swap& swap : swaps) {
    SCOPED_TRACE(swap.what);
    TearDown();
    SetUp();
    WriteHostFile(fs::path("sub") / swap.file, "listed");
    WriteHostFile(fs::path("other") / swap.file, "other");
    if (swap.parentSearched) SearchNames("C:\\*.*", 0x3F);
    ASSERT_EQ(SearchNames(std::string(swap.folder) + "\\*.*", 0x3F), (std::vector<std::string>{".", "..", "A.GIF"}));
    fs::rename(root / "sub", root / "was");
    fs::rename(root / "other", root / "sub");
    const std::string path = std::string(swap.folder) + "\\A.GIF";
    dos::FileIdentity identity;
    dos::Handle handle = 0;
    uint8_t attr = 0;
    uint8_t buffer[16];
    EXPECT_EQ(dos::GetIdentity(path, identity), 34);
    EXPECT_EQ(dos::GetAttributes(path, attr), 34);
    EXPECT_EQ(dos::OpenRead(path, handle), 34);
    EXPECT_EQ(dos::DeleteFile(path), 34);
    EXPECT_NE(toolkit::CopyFile("C:\\B.GIF", path, buffer, sizeof buffer), toolkit::CopyDone);
    EXPECT_EQ(ReadHostFile(fs::path("sub") / swap.file), "other");
    EXPECT_EQ(ReadHostFile(fs::path("was") / swap.file), "listed");
    EXPECT_EQ(dos::ChangeDirectory(swap.folder), 0);
    EXPECT_EQ(dos::ChangeDirectory("C:\\"), 0);
    ASSERT_EQ(SearchNames(std::string(swap.folder) + "\\*.*", 0x3F), (std::vector<std::string>{".", "..", "A.GIF"}));
    EXPECT_EQ(dos::DeleteFile(path), 0);
    EXPECT_FALSE(fs::exists(root / "sub" / swap.file));
    EXPECT_EQ(ReadHostFile(fs::path("was") / swap.file), "listed");
  }
}

// What the program changes itself stays reachable: a file it put in place
// over a listed one, and a name it deleted that is free again.
TEST_P(Listing, TheProgramsOwnChangesKeepTheirNames) {
  uint8_t buffer[16];
  ASSERT_EQ(toolkit::CopyFile("C:\\B.GIF", "C:\\A.GIF", buffer, sizeof buffer), toolkit::CopyDone);
  EXPECT_EQ(ReadHostFile("A.GIF"), "b");
  ASSERT_EQ(toolkit::CopyFile("C:\\HOLIDA~1.GIF", "C:\\A.GIF", buffer, sizeof buffer), toolkit::CopyDone);
  EXPECT_EQ(ReadHostFile("A.GIF"), "h1");
  EXPECT_EQ(dos::DeleteFile("C:\\B.GIF"), 0);
  EXPECT_EQ(dos::DeleteFile("C:\\B.GIF"), 2);
  ASSERT_EQ(toolkit::CopyFile("C:\\A.GIF", "C:\\B.GIF", buffer, sizeof buffer), toolkit::CopyDone);
  EXPECT_EQ(ReadHostFile("B.GIF"), "h1");
  // A folder it renamed, and made again under the old name.
  WriteHostFile("sub/a.gif", "a");
  ASSERT_EQ(SearchNames("C:\\*.*", 0x3F).size(), 5u);
  ASSERT_EQ(SearchNames("C:\\SUB\\*.*", 0x3F).size(), 3u);
  std::string dosName;
  ASSERT_EQ(dos::RenameLongName("C:\\SUB", "sub 2", dosName), 0);
  ASSERT_EQ(dos::MakeLongDirectory("C:\\", "sub", dosName), 0);
  EXPECT_EQ(toolkit::CopyFile("C:\\B.GIF", "C:\\SUB\\B.GIF", buffer, sizeof buffer), toolkit::CopyDone);
  EXPECT_EQ(ReadHostFile("sub/B.GIF"), "h1");
  EXPECT_EQ(dos::DeleteFile("C:\\SUB2~1\\A.GIF"), 0);
}

INSTANTIATE_TEST_SUITE_P(Dos, Listing, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "KernelWalk" : "OwnWalk"; });

}  // namespace
