// Links on a drive: followed while they stay beneath the drive's folder,
// absent when they leave it or lead nowhere, never a way out.
#include <sys/stat.h>

#include "dos_fixture.h"
#include "machine/dos/beneath.h"
#include "support/readback.h"
#include "toolkit/filecopy.h"

namespace {

namespace fs = std::filesystem;

// Drive D: is root/drive; root/outside is the rest of the machine.
class Links : public BothWalks {
 protected:
  // Builds one link for each way a path can stay inside the drive or leave it: absolute, relative,
  // through another link, and from a subfolder. The drive is mapped last, when the tree is
  // complete.
  void SetUp() override {
    BothWalks::SetUp();
    WriteHostFile("drive/IN.GIF", "in");
    WriteHostFile("drive/SUB/DEEP.GIF", "deep");
    WriteHostFile("outside/SECRET.GIF", "secret");
    WriteHostFile("outside/dir/X.GIF", "x");
    const fs::path drive = root / "drive", outside = root / "outside";
    Link(outside, "LINKOUT");
    Link("../outside", "RELOUT");
    // This leads to root, the parent of the drive, so LOOP\OUTSIDE would be root/outside if it
    // were followed.
    Link("..", "LOOP");
    Link(outside / "SECRET.GIF", "SECRET.GIF");
    Link("IN.GIF", "INSIDE.GIF");
    Link(drive / "IN.GIF", "ABSIN.GIF");
    Link("INSIDE.GIF", "CHAIN.GIF");
    Link("SECRET.GIF", "CHAINOUT.GIF");
    Link("NOWHERE.GIF", "DANGLING.GIF");
    Link("SUB", "SUBLINK");
    Link("../IN.GIF", "SUB/UP.GIF");
    Link("../../outside/SECRET.GIF", "SUB/UPOUT.GIF");
    // From SUB this goes up to the drive, back into SUB, up twice to root and then into outside.
    // It moves about inside the drive before it leaves, so a check of the first steps alone would
    // not catch it.
    Link("../SUB/../../outside", "SUB/ROUNDOUT");
    dos::MapDrive('D', drive);
  }

  // The target is stored as given, so a relative one resolves from the folder that holds the link,
  // not from the drive's folder.
  void Link(const fs::path& target, const fs::path& name) { fs::create_symlink(target, root / "drive" / name); }
  void Relink(const fs::path& target, const fs::path& name) {
    fs::remove(root / "drive" / name);
    Link(target, name);
  }

  // Gives the open's error and up to 64 bytes, enough for the short files here; a failed open
  // gives an empty string.
  std::string Read(const std::string& path, uint16_t& error) {
    dos::Handle handle;
    error = dos::OpenRead(path, handle);
    if (error) return {};
    uint8_t buffer[64];
    uint16_t got = 0;
    dos::Read(handle, buffer, sizeof buffer, got);
    dos::Close(handle);
    return std::string(reinterpret_cast<char*>(buffer), got);
  }

  // Lists outside and its one subfolder, so a file added or removed in either shows up against
  // outsideBefore.
  std::vector<std::string> OutsideNames() {
    std::vector<std::string> names = testsupport::HostNames(root / "outside");
    for (const std::string& name : testsupport::HostNames(root / "outside/dir")) names.push_back("dir/" + name);
    return names;
  }

  uint16_t Copy(const std::string& from, const std::string& to) {
    uint8_t buffer[512];
    return toolkit::CopyFile(from, to, buffer, sizeof buffer);
  }

  const std::vector<std::string> outsideBefore = {"SECRET.GIF", "dir", "dir/X.GIF"};
};

TEST_P(Links, OnlyThoseThatStayInsideAreListed) {
  // The six links that leave the drive or lead nowhere are missing from the root's list: LINKOUT,
  // RELOUT, LOOP, SECRET.GIF, CHAINOUT.GIF and DANGLING.GIF. Links inside appear under their own
  // names.
  EXPECT_EQ(SearchNames("D:\\*.*", 0x3F),
            (std::vector<std::string>{"ABSIN.GIF", "CHAIN.GIF", "IN.GIF", "INSIDE.GIF", "SUB", "SUBLINK"}));
  EXPECT_EQ(SearchNames("D:\\SUB\\*.*", 0x3F), (std::vector<std::string>{".", "..", "DEEP.GIF", "UP.GIF"}));
  // Listing through the link gives what listing SUB itself gives, again without UPOUT.GIF and
  // ROUNDOUT.
  EXPECT_EQ(SearchNames("D:\\SUBLINK\\*.*", 0x3F), (std::vector<std::string>{".", "..", "DEEP.GIF", "UP.GIF"}));
}

TEST_P(Links, InsideOnesAreWhatTheyPointToAndOthersAreAbsent) {
  // The code tells where the path broke: 2 when its last name is the link that is refused, 3 when
  // a folder on the way is.
  struct Case {
    const char* path;
    uint16_t error;
    const char* bytes;
  } cases[] = {
      {"D:\\INSIDE.GIF", 0, "in"},
      {"D:\\ABSIN.GIF", 0, "in"},
      {"D:\\CHAIN.GIF", 0, "in"},
      {"D:\\SUB\\UP.GIF", 0, "in"},
      {"D:\\SUBLINK\\DEEP.GIF", 0, "deep"},
      {"D:\\SUBLINK\\UP.GIF", 0, "in"},
      {"D:\\SECRET.GIF", 2, ""},
      {"D:\\CHAINOUT.GIF", 2, ""},
      {"D:\\DANGLING.GIF", 2, ""},
      {"D:\\SUB\\UPOUT.GIF", 2, ""},
      {"D:\\LINKOUT\\SECRET.GIF", 3, ""},
      {"D:\\RELOUT\\SECRET.GIF", 3, ""},
      {"D:\\LOOP\\OUTSIDE\\SECRET.GIF", 3, ""},
      {"D:\\SUB\\ROUNDOUT\\SECRET.GIF", 3, ""},
  };
  for (const Case& c : cases) {
    uint16_t error = 0;
    EXPECT_EQ(Read(c.path, error), c.bytes) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    uint8_t attr = 0;
    EXPECT_EQ(dos::GetAttributes(c.path, attr), c.error) << c.path;
    EXPECT_EQ(dos::SetAttributes(c.path, dos::ReadOnly), c.error) << c.path;
    // Several cases reach the same IN.GIF or DEEP.GIF through different links, so the read-only
    // mark is taken off again before the next case.
    dos::SetAttributes(c.path, dos::Archive);
  }
  for (const char* folder : {"D:\\LINKOUT", "D:\\RELOUT", "D:\\LOOP", "D:\\SUB\\ROUNDOUT"})
    EXPECT_EQ(dos::ChangeDirectory(folder), 3) << folder;
  // A link to a folder inside is accepted, so the refusals above are not a refusal of links as
  // such.
  EXPECT_EQ(dos::ChangeDirectory("D:\\SUBLINK"), 0);
  struct stat status;
  ASSERT_EQ(stat((root / "outside/SECRET.GIF").c_str(), &status), 0);
  EXPECT_NE(status.st_mode & S_IWUSR, 0u) << "an outside file's mode was changed";
}

TEST_P(Links, DeletingRemovesTheLinkNeverItsTargetAndNothingOutside) {
  for (const char* path : {"D:\\LINKOUT\\SECRET.GIF", "D:\\RELOUT\\SECRET.GIF", "D:\\LOOP\\OUTSIDE\\SECRET.GIF"})
    EXPECT_EQ(dos::DeleteFile(path), 3) << path;
  // A link that leads out counts as absent, so it cannot be deleted either, although the link
  // itself lies on the drive.
  for (const char* path : {"D:\\SECRET.GIF", "D:\\CHAINOUT.GIF", "D:\\SUB\\UPOUT.GIF"})
    EXPECT_EQ(dos::DeleteFile(path), 2) << path;
  // INSIDE.GIF and SUB\UP.GIF both point to IN.GIF; after both are deleted, the file must still
  // hold its bytes.
  EXPECT_EQ(dos::DeleteFile("D:\\INSIDE.GIF"), 0);
  EXPECT_EQ(dos::DeleteFile("D:\\SUB\\UP.GIF"), 0);
  EXPECT_FALSE(fs::is_symlink(root / "drive/INSIDE.GIF"));
  EXPECT_EQ(ReadHostFile("drive/IN.GIF"), "in");
  EXPECT_TRUE(fs::is_symlink(root / "drive/SECRET.GIF"));
  EXPECT_EQ(OutsideNames(), outsideBefore);
}

TEST_P(Links, ALinkOutIsNoDestinationAndALinkInsideIsItsTarget) {
  for (const char* to : {"D:\\LINKOUT\\NEW.GIF", "D:\\RELOUT\\NEW.GIF", "D:\\LOOP\\OUTSIDE\\NEW.GIF",
                         "D:\\LINKOUT\\SECRET.GIF", "D:\\SECRET.GIF"})
    EXPECT_NE(Copy("D:\\IN.GIF", to), toolkit::CopyDone) << to;
  EXPECT_EQ(OutsideNames(), outsideBefore);
  EXPECT_EQ(ReadHostFile("outside/SECRET.GIF"), "secret");
  EXPECT_TRUE(fs::is_symlink(root / "drive/SECRET.GIF")) << "a link out is not the program's to replace";
  // The new file must land in the folder the link points to, which the host path drive/SUB/NEW.GIF
  // confirms.
  EXPECT_EQ(Copy("D:\\IN.GIF", "D:\\SUBLINK\\NEW.GIF"), toolkit::CopyDone);
  EXPECT_EQ(ReadHostFile("drive/SUB/NEW.GIF"), "in");
  EXPECT_NE(Copy("D:\\SECRET.GIF", "D:\\STOLEN.GIF"), toolkit::CopyDone);
  EXPECT_FALSE(fs::exists(root / "drive/STOLEN.GIF"));
}

// A link listed while it pointed inside and changed to point out before the
// operation: the operation finds another entry than the one listed, also as
// a folder on the way, and reaches nothing outside.
TEST_P(Links, ALinkSwappedAfterTheListingLeadsNowhere) {
  Link("IN.GIF", "SWAP.GIF");
  Link("SUB", "SWAPDIR");
  // This search is what makes both links listed entries. Without it the changed SWAP.GIF would
  // simply be absent, error 2, as SECRET.GIF is in the tests above, and not 34.
  const std::vector<std::string> listed = SearchNames("D:\\SWAP*.*", 0x3F);
  ASSERT_EQ(listed, (std::vector<std::string>{"SWAP.GIF", "SWAPDIR"}));
  Relink(root / "outside/SECRET.GIF", "SWAP.GIF");
  Relink("../outside/dir", "SWAPDIR");
  uint16_t error = 0;
  EXPECT_EQ(Read("D:\\SWAP.GIF", error), "");
  EXPECT_EQ(error, 34);
  // Here the changed entry is a folder on the way and not the last name, yet the answer is 34 and
  // not 3.
  EXPECT_EQ(dos::DeleteFile("D:\\SWAPDIR\\X.GIF"), 34);
  EXPECT_NE(Copy("D:\\IN.GIF", "D:\\SWAPDIR\\NEW.GIF"), toolkit::CopyDone);
  EXPECT_NE(Copy("D:\\SWAP.GIF", "D:\\COPY.GIF"), toolkit::CopyDone);
  EXPECT_EQ(dos::DeleteFile("D:\\SWAP.GIF"), 34);
  EXPECT_EQ(OutsideNames(), outsideBefore);
  EXPECT_EQ(ReadHostFile("outside/SECRET.GIF"), "secret");
}

// The drive's folder renamed and a link to the outside put in its place:
// the drive stays the folder it was mapped as, reads and writes and
// deletes land there, and nothing outside is reached. Removed, the drive
// says so (21, drive not ready) to every service.
TEST_P(Links, TheDriveStaysTheFolderItWasMappedAs) {
  ASSERT_EQ(SearchNames("D:\\IN.GIF", 0x3F), (std::vector<std::string>{"IN.GIF"}));
  // From here the host path root/drive leads to outside, so a service that looked the drive up by
  // its path again would work on the wrong folder.
  fs::rename(root / "drive", root / "moved");
  fs::create_directory_symlink(root / "outside", root / "drive");
  uint16_t error = 0;
  EXPECT_EQ(Read("D:\\IN.GIF", error), "in");
  // The link still spells the old path, root/drive/IN.GIF, which on the host now leads into
  // outside, where there is no such file. It must go on meaning the file in the mapped folder.
  EXPECT_EQ(Read("D:\\ABSIN.GIF", error), "in");
  // X.GIF exists only in outside/dir, so error 3 shows that the new link is not what the drive
  // reads.
  EXPECT_EQ(Read("D:\\DIR\\X.GIF", error), "");
  EXPECT_EQ(error, 3);
  EXPECT_EQ(SearchNames("D:\\*.*", 0x3F),
            (std::vector<std::string>{"ABSIN.GIF", "CHAIN.GIF", "IN.GIF", "INSIDE.GIF", "SUB", "SUBLINK"}));
  EXPECT_EQ(Copy("D:\\IN.GIF", "D:\\NEW.GIF"), toolkit::CopyDone);
  EXPECT_EQ(ReadHostFile("moved/NEW.GIF"), "in");
  EXPECT_EQ(dos::DeleteFile("D:\\SUB\\DEEP.GIF"), 0);
  EXPECT_FALSE(fs::exists(root / "moved/SUB/DEEP.GIF"));
  EXPECT_EQ(OutsideNames(), outsideBefore);

  // Removes only the link; the folder that was mapped goes with the next line.
  fs::remove(root / "drive");
  fs::remove_all(root / "moved");
  dos::SearchRec rec;
  EXPECT_EQ(dos::FindFirst("D:\\*.*", 0x3F, rec), 21);
  EXPECT_EQ(dos::ChangeDirectory("D:\\SUB"), 21);
  EXPECT_EQ(dos::DeleteFile("D:\\IN.GIF"), 21);
  EXPECT_EQ(Read("D:\\IN.GIF", error), "");
  EXPECT_EQ(error, 21);
  // The source exists on C:, so what stops this copy is the drive that is gone.
  EXPECT_NE(Copy("C:\\outside\\SECRET.GIF", "D:\\NEW.GIF"), toolkit::CopyDone);
  EXPECT_EQ(OutsideNames(), outsideBefore);
}

INSTANTIATE_TEST_SUITE_P(Dos, Links, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "KernelWalk" : "OwnWalk"; });

}  // namespace
