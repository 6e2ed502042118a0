/*
 * Checks the DOS file services against real host files in the fixture's temporary folder,
 * comparing the returned error code and, where it matters, what is left on the host. The early
 * tests cover opening, reading, handles, deleting and attributes. The TempFiles tests then follow
 * a temporary file from creation through writing to its commit or its loss, once anonymous and
 * once named. Handles, drive mappings and the temporary file mode are state the services share
 * between calls, so several tests depend on the order of their steps, above all on a folder being
 * listed before its files change.
 */
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "dos_fixture.h"
#include "support/readback.h"
#include "toolkit/filecopy.h"

namespace {

using Files = DosTest;

// The 10000 bytes come back as 4096, 4096 and 1808, and the short third piece ends the loop. A
// further read at the end is no error: it returns 0 and sets the count to 0. Once closed, the
// handle gives 6 to a second close and to a read alike.
TEST_F(Files, ReadGivesTheBytesInPiecesThenZero) {
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += static_cast<char>(i * 7);
  WriteHostFile("DATA.GIF", bytes);
  dos::Handle handle = 0;
  ASSERT_EQ(dos::OpenRead("C:\\DATA.GIF", handle), 0);
  std::string back;
  uint8_t buffer[4096];
  uint16_t got = 0;
  do {
    // This has to be an ASSERT: a failing read could leave the count at a full buffer, and the
    // loop would never end.
    ASSERT_EQ(dos::Read(handle, buffer, sizeof buffer, got), 0);
    back.append(buffer, buffer + got);
  } while (got == sizeof buffer);
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(dos::Read(handle, buffer, sizeof buffer, got), 0);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(dos::Close(handle), 0);
  EXPECT_EQ(dos::Close(handle), 6);
  EXPECT_EQ(dos::Read(handle, buffer, sizeof buffer, got), 6);
  EXPECT_EQ(dos::Read(0, buffer, sizeof buffer, got), 6);
}

TEST_F(Files, OpenRefusesWhatIsNoReadableFile) {
  MakeHostFolder("DIR");
  dos::Handle handle;
  // Each refusal has its own code: 5 for a folder, 2 for a missing file in a folder that exists, 3
  // for a missing folder on the way, and 15 for a drive letter with no mapping.
  EXPECT_EQ(dos::OpenRead("C:\\DIR", handle), 5);
  EXPECT_EQ(dos::OpenRead("C:\\MISSING.GIF", handle), 2);
  EXPECT_EQ(dos::OpenRead("C:\\NODIR\\A.GIF", handle), 3);
  EXPECT_EQ(dos::OpenRead("Z:\\A.GIF", handle), 15);
}

// A FIFO or a socket, by its own name, through a link, or put in place of a
// file after the listing (another entry than the one listed): refused at
// once, never waited on; a copy of one fails on its source.
TEST_F(Files, OnlyRegularFilesAreOpened) {
  // The search makes A.GIF a listed entry before a FIFO takes its name. That is why this path
  // gives 34 below, while the FIFO that was never listed gives 5.
  WriteHostFile("A.GIF", "a");
  ASSERT_EQ(SearchNames("C:\\A.GIF", 0), (std::vector<std::string>{"A.GIF"}));
  std::filesystem::remove(root / "A.GIF");
  ASSERT_EQ(mkfifo((root / "A.GIF").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((root / "PIPE.GIF").c_str(), 0644), 0);
  std::filesystem::create_symlink("PIPE.GIF", root / "LINK.GIF");
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (root / "SOCK.GIF").string();
  // Strictly less, so that at least one zero byte of the cleared address is left after the path;
  // the copy below writes no terminator itself.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::pair<const char*, uint16_t> cases[] = {
      {"C:\\A.GIF", 34}, {"C:\\PIPE.GIF", 5}, {"C:\\LINK.GIF", 5}, {"C:\\SOCK.GIF", 5}};
  for (const auto& [path, error] : cases) {
    dos::Handle handle;
    // A plain blocking open of a FIFO waits for a writer, and there is none here, so a service
    // that opened it that way would hang the test rather than fail it.
    EXPECT_EQ(dos::OpenRead(path, handle), error) << path;
    uint8_t buffer[16];
    // The copy keeps the two refusals apart: 34 becomes CopySourceChanged, and 5 becomes
    // CopySourceFailed.
    EXPECT_EQ(toolkit::CopyFile(path, "C:\\COPY.GIF", buffer, sizeof buffer),
              error == 34 ? toolkit::CopySourceChanged : toolkit::CopySourceFailed)
        << path;
  }
  close(socket);
  EXPECT_FALSE(std::filesystem::exists(root / "COPY.GIF"));
}

TEST_F(Files, HandlesAreReusedAndLimited) {
  WriteHostFile("A.GIF", "a");
  std::vector<dos::Handle> handles;
  dos::Handle handle;
  while (dos::OpenRead("A.GIF", handle) == 0) handles.push_back(handle);
  // The loop above stops at whatever error comes first, so one more open pins it down as 4, too
  // many open files.
  EXPECT_EQ(dos::OpenRead("A.GIF", handle), 4);
  EXPECT_GE(handles.size(), 15u);
  // With the table full, the closed handle is the one place free, so the next open must return the
  // same number.
  EXPECT_EQ(dos::Close(handles[3]), 0);
  EXPECT_EQ(dos::OpenRead("A.GIF", handle), 0);
  EXPECT_EQ(handle, handles[3]);
}

TEST_F(Files, DeleteTakesFilesOnly) {
  MakeHostFolder("DIR");
  WriteHostFile("A.GIF", "a");
  WriteHostFile("LOCKED.GIF", "l");
  // The host's own unlink looks at the folder's permissions and not at the file's, so the refusal
  // for LOCKED.GIF has to come from the DOS rule for read-only files. SHUT/B.GIF is the reverse: a
  // writable file in a folder that cannot be changed.
  chmod((root / "LOCKED.GIF").c_str(), 0444);
  MakeHostFolder("SHUT");
  WriteHostFile("SHUT/B.GIF", "b");
  chmod((root / "SHUT").c_str(), 0555);
  struct Case {
    const char* path;
    uint16_t error;
    const char* host;
  } cases[] = {
      {"C:\\DIR", 5, "DIR"},     {"C:\\LOCKED.GIF", 5, "LOCKED.GIF"}, {"C:\\SHUT\\B.GIF", 5, "SHUT/B.GIF"},
      {"C:\\A.GIF", 0, nullptr}, {"C:\\A.GIF", 2, nullptr},           {"C:\\NODIR\\A.GIF", 3, nullptr},
  };
  // The cases run in order: A.GIF is deleted by the first of its two and is therefore missing,
  // error 2, for the second.
  for (const Case& c : cases) {
    EXPECT_EQ(dos::DeleteFile(c.path), c.error) << c.path;
    if (c.host) {
      EXPECT_TRUE(std::filesystem::exists(root / c.host)) << c.path;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(root / "A.GIF"));
}

// A walk over aliased files that deletes them one by one: each alias must
// still name the file it named when the folder was listed.
TEST_F(Files, DeletingAnAliasedFileLeavesTheOtherAliasesWithTheirFiles) {
  for (const char* name : {"long name 1.gif", "long name 2.gif", "long name 3.gif"}) WriteHostFile(name, name);
  EXPECT_EQ(SearchNames("C:\\*.GIF", 0), (std::vector<std::string>{"LONGNA~1.GIF", "LONGNA~2.GIF", "LONGNA~3.GIF"}));
  // If aliases were numbered afresh after this delete, LONGNA~2 would name "long name 3.gif" and
  // the next delete would take the wrong file.
  EXPECT_EQ(dos::DeleteFile("C:\\LONGNA~1.GIF"), 0);
  EXPECT_EQ(dos::DeleteFile("C:\\LONGNA~2.GIF"), 0);
  EXPECT_TRUE(std::filesystem::exists(root / "long name 3.gif"));
  EXPECT_EQ(SearchNames("C:\\*.GIF", 0), (std::vector<std::string>{"LONGNA~3.GIF"}));
}

TEST_F(Files, AttributesFollowTheHostPermissions) {
  WriteHostFile("A.GIF", "a");
  // A leading dot on the host shows as the Hidden attribute, and the name is reached through the
  // alias HIDDEN~1.
  WriteHostFile(".hidden", "h");
  uint8_t attr = 0;
  EXPECT_EQ(dos::GetAttributes("A.GIF", attr), 0);
  EXPECT_EQ(attr, dos::Archive);
  EXPECT_EQ(dos::GetAttributes("HIDDEN~1", attr), 0);
  EXPECT_EQ(attr, dos::Archive | dos::Hidden);
  EXPECT_EQ(dos::SetAttributes("A.GIF", dos::Archive | dos::ReadOnly), 0);
  EXPECT_EQ(dos::GetAttributes("A.GIF", attr), 0);
  EXPECT_EQ(attr, dos::Archive | dos::ReadOnly);
  struct stat status;
  ASSERT_EQ(stat((root / "A.GIF").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0222, 0u);  // no write bit left for anyone
  EXPECT_EQ(dos::SetAttributes("A.GIF", dos::Archive), 0);
  EXPECT_EQ(dos::GetAttributes("A.GIF", attr), 0);
  EXPECT_EQ(attr, dos::Archive);
  EXPECT_EQ(dos::GetAttributes("NONE.GIF", attr), 2);
}

// Anonymous temporary files where the file system has them, named ones
// otherwise: the same services either way.
class TempFiles : public DosTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The mode is set after the base SetUp, because a reset of the DOS state turns anonymous files
  // back on.
  void SetUp() override {
    DosTest::SetUp();
    dos::UseAnonymousTempFiles(GetParam());
  }
};

INSTANTIATE_TEST_SUITE_P(Files, TempFiles, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Anonymous" : "Named"; });

TEST_P(TempFiles, AreWrittenTimedFlushedAndPutInPlace) {
  MakeHostFolder("DEST");
  WriteHostFile("DEST/OLD.GIF", "old contents");
  // The first round replaces an existing file, the second creates a new name; both must end with
  // the same time, attributes and contents.
  for (const char* destination : {"C:\\DEST\\OLD.GIF", "C:\\DEST\\NEW.GIF"}) {
    SCOPED_TRACE(destination);
    dos::Handle handle;
    ASSERT_EQ(dos::CreateTempFile(destination, handle), 0);
    if (GetParam()) {  // no name in the folder till it is in place
      EXPECT_EQ(SearchNames("C:\\DEST\\*.*", 0x3F), (std::vector<std::string>{".", "..", "OLD.GIF"}));
    }
    const uint8_t bytes[] = {'n', 'e', 'w'};
    uint16_t written = 0;
    EXPECT_EQ(dos::Write(handle, bytes, sizeof bytes, written), 0);
    EXPECT_EQ(written, 3);
    // Years count from 1980 and seconds in units of two: 14 gives 1994, and the final 15 gives 30
    // seconds. An odd second could not be read back unchanged.
    uint32_t packed = (14u << 25) | (7u << 21) | (15u << 16) | (13u << 11) | (45u << 5) | 15u;  // 1994-07-15 13:45:30
    EXPECT_EQ(dos::SetFileTime(handle, packed), 0);
    EXPECT_EQ(dos::Flush(handle), 0);
    uint32_t back = 0;
    EXPECT_EQ(dos::GetFileTime(handle, back), 0);
    EXPECT_EQ(back, packed);
    EXPECT_EQ(dos::CommitTempFile(handle, destination, "", dos::Archive | dos::ReadOnly), 0);
    EXPECT_EQ(dos::Close(handle), 6) << "committing closes the handle";
    // The time was set through the handle before the commit, so finding it here shows that putting
    // the file in place keeps it.
    EXPECT_EQ(Search(destination, 0)[0].Time, packed);
    EXPECT_EQ(Search(destination, 0)[0].Attr, dos::Archive | dos::ReadOnly);
  }
  EXPECT_EQ(ReadHostFile("DEST/OLD.GIF"), "new");
  EXPECT_EQ(ReadHostFile("DEST/NEW.GIF"), "new");
  EXPECT_EQ(testsupport::HostNames(root / "DEST"), (std::vector<std::string>{"NEW.GIF", "OLD.GIF"}));
}

TEST_P(TempFiles, ClosedUncommittedAreGone) {
  MakeHostFolder("DEST");
  dos::Handle first, second;
  ASSERT_EQ(dos::CreateTempFile("C:\\DEST\\A.GIF", first), 0);
  // Two temporary files for one destination must be able to exist side by side. The first is
  // dropped by its close, the second by the reset while still open.
  ASSERT_EQ(dos::CreateTempFile("C:\\DEST\\A.GIF", second), 0);
  EXPECT_EQ(dos::Close(first), 0);
  dos::ResetDosState();
  EXPECT_TRUE(std::filesystem::is_empty(root / "DEST"));
}

// The reset puts back what a test turned off: a temporary file is anonymous
// again, no name in its folder till it is in place.
TEST_F(Files, ResetMakesTempFilesAnonymousAgain) {
  MakeHostFolder("DEST");
  dos::UseAnonymousTempFiles(false);
  dos::ResetDosState();
  // C: is mapped again so that the path below resolves whatever the reset does to the mappings.
  dos::MapDrive('C', root);
  dos::Handle handle;
  ASSERT_EQ(dos::CreateTempFile("C:\\DEST\\A.GIF", handle), 0);
  EXPECT_TRUE(std::filesystem::is_empty(root / "DEST"));
}

TEST_P(TempFiles, NeedAWritableFolderAndAPlaceThatTakesAFile) {
  MakeHostFolder("SHUT");
  WriteHostFile("LOCKED.GIF", "locked");
  MakeHostFolder("DIR.GIF");
  chmod((root / "SHUT").c_str(), 0555);
  chmod((root / "LOCKED.GIF").c_str(), 0444);
  dos::Handle handle;
  EXPECT_EQ(dos::CreateTempFile("C:\\SHUT\\A.GIF", handle), 5);
  EXPECT_EQ(dos::CreateTempFile("C:\\NONE\\A.GIF", handle), 3);
  for (const char* target : {"C:\\LOCKED.GIF", "C:\\DIR.GIF"}) {
    ASSERT_EQ(dos::CreateTempFile("C:\\NEW.GIF", handle), 0);
    // A read-only file or a folder in the target's place is found only at the commit. The failed
    // commit still closes the handle and removes the temporary file, as the close below and the
    // final listing show.
    EXPECT_EQ(dos::CommitTempFile(handle, target, "", dos::Archive), 5) << target;
    EXPECT_EQ(dos::Close(handle), 6);
  }
  EXPECT_TRUE(std::filesystem::is_empty(root / "SHUT"));
  EXPECT_EQ(ReadHostFile("LOCKED.GIF"), "locked");
  EXPECT_EQ(testsupport::HostNames(root), (std::vector<std::string>{"DIR.GIF", "LOCKED.GIF", "SHUT"}));
}

TEST_F(Files, TwoDrivesOverOneFolderShowTheSameIdentity) {
  WriteHostFile("PICS/A.GIF", "a");
  WriteHostFile("PICS/B.GIF", "b");
  std::filesystem::create_hard_link(root / "PICS/A.GIF", root / "LINKED.GIF");
  dos::MapDrive('D', root / "PICS");
  dos::FileIdentity a, d, linked, b;
  ASSERT_EQ(dos::GetIdentity("C:\\PICS\\A.GIF", a), 0);
  ASSERT_EQ(dos::GetIdentity("D:\\A.GIF", d), 0);
  ASSERT_EQ(dos::GetIdentity("C:\\LINKED.GIF", linked), 0);
  ASSERT_EQ(dos::GetIdentity("D:\\B.GIF", b), 0);
  // Identity belongs to the file, not to its path: the second drive and the hard link both match,
  // while another file in the same folder does not.
  EXPECT_EQ(a, d);
  EXPECT_EQ(a, linked);
  EXPECT_FALSE(a == b);
  EXPECT_EQ(dos::GetIdentity("D:\\C.GIF", b), 2);
}

TEST_F(Files, EnvironmentComesFromTheProcess) {
  // Set while the program runs, so GetEnv must see the present environment; an unset variable
  // reads as an empty string.
  setenv("GIFDESK_TEST_VALUE", "tseng", 1);
  EXPECT_EQ(dos::GetEnv("GIFDESK_TEST_VALUE"), "tseng");
  unsetenv("GIFDESK_TEST_VALUE");
  EXPECT_EQ(dos::GetEnv("GIFDESK_TEST_VALUE"), "");
}

}  // namespace
