#include "toolkit/filecopy.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "dos_fixture.h"
#include "support/readback.h"

namespace {

class FileCopy : public DosTest {
 protected:
  // The base class must run first: the files written here need its root folder.
  void SetUp() override {
    DosTest::SetUp();
    // i * 31 alone repeats every 256 bytes in its low byte, so i >> 8 is mixed in to make each
    // block of 256 differ. A piece that is lost, repeated or out of place then breaks the
    // comparison.
    for (int i = 0; i < 10000; ++i) source += static_cast<char>((i * 31) ^ (i >> 8));
    WriteHostFile("SRC/PIC.GIF", source);
    WriteHostFile("DEST/PIC.GIF", "the old destination");
  }

  uint16_t Copy(const std::string& from, const std::string& to) {
    return toolkit::CopyFile(from, to, buffer, sizeof buffer);
  }

  std::vector<std::string> HostNames(const std::filesystem::path& relative) {
    return testsupport::HostNames(root / relative);
  }

  std::string source;
  // Smaller than the source on purpose: 10000 bytes go through in pieces of 4096, 4096 and 1808.
  // It is a member so that a test can look at what the last piece left in it.
  uint8_t buffer[4096] = {};
};

TEST_F(FileCopy, CopiesBytesDateTimeAndAttributesThroughTheBuffer) {
  // The first entry, the access time, is left alone and only the modification time is set. DOS
  // times count in steps of two seconds, so an odd second could not be kept.
  struct timespec times[2] = {{0, UTIME_OMIT}, {774272730, 0}};  // 1994-07-15, an even second
  ASSERT_EQ(utimensat(AT_FDCWD, (root / "SRC/PIC.GIF").c_str(), times, 0), 0);
  chmod((root / "SRC/PIC.GIF").c_str(), 0444);
  ASSERT_EQ(Copy("C:\\SRC\\PIC.GIF", "C:\\DEST\\NEW.GIF"), toolkit::CopyDone);
  EXPECT_EQ(ReadHostFile("DEST/NEW.GIF"), source);
  EXPECT_EQ(ReadHostFile("SRC/PIC.GIF"), source);
  std::vector<dos::SearchRec> from = Search("C:\\SRC\\PIC.GIF", 0);
  std::vector<dos::SearchRec> to = Search("C:\\DEST\\NEW.GIF", 0);
  ASSERT_EQ(to.size(), 1u);
  EXPECT_EQ(to[0].Time, from[0].Time);
  EXPECT_EQ(to[0].Attr, dos::Archive | dos::ReadOnly);
  // The last piece went through the caller's buffer: bytes 8192 on.
  EXPECT_EQ(std::string(buffer, buffer + 10000 - 8192), source.substr(8192));
  // Besides the copy itself, this shows that no temporary file stayed in the folder.
  EXPECT_EQ(HostNames("DEST"), (std::vector<std::string>{"NEW.GIF", "PIC.GIF"}));
}

TEST_F(FileCopy, OverwritesAnExistingDestinationAndKeepsALongHostName) {
  WriteHostFile("SRC/holiday photo.gif", "long name");
  ASSERT_EQ(Copy("C:\\SRC\\PIC.GIF", "C:\\DEST\\PIC.GIF"), toolkit::CopyDone);
  EXPECT_EQ(ReadHostFile("DEST/PIC.GIF"), source);
  // DEST has no file with this alias yet. The copy has to look up the source's host name and
  // create that, not a file really called HOLIDA~1.GIF.
  ASSERT_EQ(Copy("C:\\SRC\\HOLIDA~1.GIF", "C:\\DEST\\HOLIDA~1.GIF"), toolkit::CopyDone);
  EXPECT_EQ(ReadHostFile("DEST/holiday photo.gif"), "long name");
  EXPECT_EQ(HostNames("DEST"), (std::vector<std::string>{"PIC.GIF", "holiday photo.gif"}));
  // A second copy finds the first through its alias and replaces it.
  WriteHostFile("SRC/holiday photo.gif", "long name, again");
  ASSERT_EQ(Copy("C:\\SRC\\HOLIDA~1.GIF", "C:\\DEST\\HOLIDA~1.GIF"), toolkit::CopyDone);
  EXPECT_EQ(ReadHostFile("DEST/holiday photo.gif"), "long name, again");
  EXPECT_EQ(HostNames("DEST"), (std::vector<std::string>{"PIC.GIF", "holiday photo.gif"}));
}

// An alias belongs to its folder: the same alias in the destination may be
// another file, which a copy must not overwrite.
TEST_F(FileCopy, AnAliasedFileGoesToItsOwnHostNameNeverToAnotherWithTheSameAlias) {
  WriteHostFile("SRC/holiday photo.gif", "the photo");
  WriteHostFile("DEST/holiday beach.gif", "the beach");    // HOLIDA~1 there
  WriteHostFile("DEST/holiday photo.gif", "older photo");  // HOLIDA~2 there
  ASSERT_EQ(SearchNames("C:\\SRC\\HOLIDA~1.GIF", 0).size(), 1u);
  ASSERT_EQ(Copy("C:\\SRC\\HOLIDA~1.GIF", "C:\\DEST\\HOLIDA~1.GIF"), toolkit::CopyDone);
  EXPECT_EQ(ReadHostFile("DEST/holiday beach.gif"), "the beach");
  EXPECT_EQ(ReadHostFile("DEST/holiday photo.gif"), "the photo");
  std::filesystem::remove(root / "DEST/holiday photo.gif");
  ASSERT_EQ(Copy("C:\\SRC\\HOLIDA~1.GIF", "C:\\DEST\\HOLIDA~1.GIF"), toolkit::CopyDone);
  EXPECT_EQ(ReadHostFile("DEST/holiday beach.gif"), "the beach");
  EXPECT_EQ(ReadHostFile("DEST/holiday photo.gif"), "the photo");
  EXPECT_EQ(HostNames("DEST"), (std::vector<std::string>{"PIC.GIF", "holiday beach.gif", "holiday photo.gif"}));
}

// A plain short name matches in any case, as DOS names do.
TEST_F(FileCopy, AShortNameReplacesTheEntryOfThatNameInAnyCase) {
  WriteHostFile("DEST/other.gif", "lower case");
  WriteHostFile("SRC/OTHER.GIF", "upper case");
  ASSERT_EQ(Copy("C:\\SRC\\OTHER.GIF", "C:\\DEST\\OTHER.GIF"), toolkit::CopyDone);
  // The entry keeps its old lower-case spelling on the host; only its contents change.
  EXPECT_EQ(ReadHostFile("DEST/other.gif"), "upper case");
  EXPECT_EQ(HostNames("DEST"), (std::vector<std::string>{"PIC.GIF", "other.gif"}));
}

// Every failure leaves the source and the old destination byte for byte as
// they were, and no other file in the destination folder.
TEST_F(FileCopy, AFailedCopyLosesNothingAndLeavesNothing) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& root)> prepare;
    const char* from;
    const char* to;
    uint16_t result;
  } cases[] = {
      {"missing source", [](const std::filesystem::path&) {}, "C:\\SRC\\NONE.GIF", "C:\\DEST\\PIC.GIF",
       toolkit::CopySourceFailed},
      {"source is a folder",
       [](const std::filesystem::path& root) { std::filesystem::create_directory(root / "SRC/SUB"); }, "C:\\SRC\\SUB",
       "C:\\DEST\\PIC.GIF", toolkit::CopySourceFailed},
      {"read-only destination", [](const std::filesystem::path& root) { chmod((root / "DEST/PIC.GIF").c_str(), 0444); },
       "C:\\SRC\\PIC.GIF", "C:\\DEST\\PIC.GIF", toolkit::CopyCreateFailed},
      {"unwritable destination folder", [](const std::filesystem::path& root) { chmod((root / "DEST").c_str(), 0555); },
       "C:\\SRC\\PIC.GIF", "C:\\DEST\\PIC.GIF", toolkit::CopyCreateFailed},
      {"destination is a folder",
       [](const std::filesystem::path& root) { std::filesystem::create_directory(root / "DEST/PIC2.GIF"); },
       "C:\\SRC\\PIC.GIF", "C:\\DEST\\PIC2.GIF", toolkit::CopyCreateFailed},
      {"missing destination folder", [](const std::filesystem::path&) {}, "C:\\SRC\\PIC.GIF", "C:\\NONE\\PIC.GIF",
       toolkit::CopyCreateFailed},
      {"same file through two drives", [](const std::filesystem::path& root) { dos::MapDrive('D', root / "DEST"); },
       "C:\\DEST\\PIC.GIF", "D:\\PIC.GIF", toolkit::CopyCreateFailed},
      {"same file through a link",
       [](const std::filesystem::path& root) {
         std::filesystem::create_hard_link(root / "DEST/PIC.GIF", root / "SRC/LINK.GIF");
       },
       "C:\\SRC\\LINK.GIF", "C:\\DEST\\PIC.GIF", toolkit::CopyCreateFailed},
      {"read error", [](const std::filesystem::path&) { dos::MapDrive('P', "/proc/self"); }, "P:\\MEM",
       "C:\\DEST\\PIC.GIF", toolkit::CopyReadFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::vector<std::string> before = HostNames("DEST");
    c.prepare(root);
    EXPECT_EQ(Copy(c.from, c.to), c.result);
    EXPECT_EQ(ReadHostFile("SRC/PIC.GIF"), source);
    EXPECT_EQ(ReadHostFile("DEST/PIC.GIF"), "the old destination");
    std::vector<std::string> after = HostNames("DEST");
    std::erase(after, "PIC2.GIF");
    EXPECT_EQ(after, before);
  }
}

// The temporary file's name never counts against a DOS path's 79
// characters: a folder of 70 takes a file of 8 (78 in all).
TEST_F(FileCopy, ACopyIntoAFolderNearTheLengthLimitWorks) {
  std::string dosFolder = "C:";
  std::filesystem::path hostFolder;
  for (const char* name :
       {"FOLDER01", "FOLDER02", "FOLDER03", "FOLDER04", "FOLDER05", "FOLDER06", "FOLDER07", "ABCD"}) {
    dosFolder += std::string("\\") + name;
    hostFolder /= name;
  }
  ASSERT_EQ(dosFolder.size(), 70u);
  MakeHostFolder(hostFolder);
  for (bool anonymous : {true, false}) {
    dos::UseAnonymousTempFiles(anonymous);
    std::filesystem::remove(root / hostFolder / "PIC.GIF");
    EXPECT_EQ(Copy("C:\\SRC\\PIC.GIF", dosFolder + "\\PIC.GIF"), toolkit::CopyDone) << anonymous;
    EXPECT_EQ(ReadHostFile(hostFolder / "PIC.GIF"), source);
    EXPECT_EQ(HostNames(hostFolder), (std::vector<std::string>{"PIC.GIF"}));
  }
}

// A copy ended by a signal at any point leaves the old destination or the
// whole new one, and nothing else; the child copies again and again, so the
// signal finds it at a different point of a copy each time. A named temporary
// file cannot outlive anything but SIGKILL; an anonymous one only a SIGKILL
// in the moment it has a temporary name before it replaces the old file
// (rare: a loaded machine has shown it).
TEST_F(FileCopy, AKilledCopyLeavesNoTemporaryFile) {
  const size_t size = 4 << 20;
  WriteHostFile("SRC/BIG.GIF", std::string(size, 'b'));
  struct Case {
    bool anonymous;
    int signal;
  } cases[] = {{true, SIGKILL}, {true, SIGTERM}, {true, SIGHUP}, {false, SIGTERM}, {false, SIGHUP}, {false, SIGINT}};
  for (const Case& c : cases) {
    for (int delay : {0, 300, 3000, 10000, 30000}) {
      SCOPED_TRACE(std::string(c.anonymous ? "anonymous" : "named") + ", signal " + std::to_string(c.signal) +
                   " after " + std::to_string(delay) + " us");
      std::filesystem::remove(root / "DEST/BIG.GIF");
      int ready[2];
      ASSERT_EQ(pipe(ready), 0);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        dos::UseAnonymousTempFiles(c.anonymous);
        if (write(ready[1], "r", 1) != 1) _exit(3);
        while (toolkit::CopyFile("C:\\SRC\\BIG.GIF", "C:\\DEST\\BIG.GIF", buffer, 4096) == toolkit::CopyDone) {
        }
        _exit(1);
      }
      char byte;
      ASSERT_EQ(read(ready[0], &byte, 1), 1);
      close(ready[0]);
      close(ready[1]);
      usleep(static_cast<useconds_t>(delay));
      kill(child, c.signal);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "ends as the signal ends it";
      std::vector<std::string> names = HostNames("DEST");
      if (c.signal == SIGKILL) std::erase_if(names, [](const std::string& name) { return name.starts_with("~GD"); });
      if (names == std::vector<std::string>{"BIG.GIF", "PIC.GIF"}) {
        EXPECT_EQ(std::filesystem::file_size(root / "DEST/BIG.GIF"), size);
      } else {
        EXPECT_EQ(names, (std::vector<std::string>{"PIC.GIF"}));
      }
    }
  }
}

// A full disk: the file size limit stops the temporary file half-way.
TEST_F(FileCopy, AFullDiskKeepsTheOldDestination) {
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  struct rlimit limit, saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  limit.rlim_cur = 6000;
  setrlimit(RLIMIT_FSIZE, &limit);
  uint16_t result = Copy("C:\\SRC\\PIC.GIF", "C:\\DEST\\PIC.GIF");
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(result, toolkit::CopyWriteFailed);
  EXPECT_EQ(ReadHostFile("DEST/PIC.GIF"), "the old destination");
  EXPECT_EQ(HostNames("DEST"), (std::vector<std::string>{"PIC.GIF"}));
}

}  // namespace

namespace {

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

struct SourceChange {
  const char* what;
  void (*apply)(const std::filesystem::path& source);
  uint16_t error;  // of the delete through the handle
};

// What a second program may do to a move's source between its copy and its
// removal: the source goes only when it is still the file copied, unchanged.
const SourceChange kSourceChanges[] = {
    {"Nothing", [](const std::filesystem::path&) {}, 0},
    {"ReplacedByAnotherFile",
     [](const std::filesystem::path& source) {
       WriteFile(source.string() + ".new", "another");
       std::filesystem::rename(source.string() + ".new", source);
     },
     34},
    {"Removed", [](const std::filesystem::path& source) { std::filesystem::remove(source); }, 34},
    {"Appended", [](const std::filesystem::path& source) { std::ofstream(source, std::ios::app) << "more"; }, 34},
    {"Touched",
     [](const std::filesystem::path& source) {
       struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
       utimensat(AT_FDCWD, source.c_str(), times, 0);
     },
     34},
};

}  // namespace

TEST_F(FileCopy, AMovesSourceGoesOnlyWhileItIsTheFileCopied) {
  for (const SourceChange& c : kSourceChanges) {
    SCOPED_TRACE(c.what);
    WriteHostFile("SRC/PIC.GIF", source);
    dos::Handle handle = 0;
    ASSERT_EQ(dos::OpenRead("C:\\SRC\\PIC.GIF", handle), 0);
    c.apply(root / "SRC/PIC.GIF");
    const std::vector<std::string> before = HostNames("SRC");
    EXPECT_EQ(dos::DeleteOpenFile(handle), c.error);
    EXPECT_EQ(HostNames("SRC").size(), before.size() - (c.error == 0 ? 1 : 0));
    EXPECT_EQ(dos::Close(handle), 0);
  }
  uint16_t removeError = 0;
  EXPECT_EQ(toolkit::MoveFile("C:\\DEST\\PIC.GIF", "C:\\SRC\\PIC.GIF", buffer, sizeof buffer, removeError),
            toolkit::CopyDone);
  EXPECT_EQ(removeError, 0);
  EXPECT_EQ(ReadHostFile("SRC/PIC.GIF"), "the old destination");
  EXPECT_EQ(HostNames("DEST"), std::vector<std::string>{});
}

// Two processes move one name in opposite directions, round after round:
// each move may replace the other's destination, but never do both sources
// go, so one of the two files is always left.
TEST_F(FileCopy, TwoProcessesMovingOneNameBothWaysNeverLoseBoth) {
  int go[2], done[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(done), 0);
  constexpr int kRounds = 40;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(go[1]);
    close(done[0]);
    uint16_t removeError = 0;
    char byte = 0;
    for (int round = 0; round < kRounds && read(go[0], &byte, 1) == 1; ++round) {
      toolkit::MoveFile("C:\\DEST\\PIC.GIF", "C:\\SRC\\PIC.GIF", buffer, sizeof buffer, removeError);
      if (write(done[1], &byte, 1) != 1) break;
    }
    _exit(0);
  }
  close(go[0]);
  close(done[1]);
  for (int round = 0; round < kRounds; ++round) {
    WriteHostFile("SRC/PIC.GIF", source);
    WriteHostFile("DEST/PIC.GIF", "the old destination");
    char byte = 'g';
    uint16_t removeError = 0;
    if (write(go[1], &byte, 1) != 1) break;
    toolkit::MoveFile("C:\\SRC\\PIC.GIF", "C:\\DEST\\PIC.GIF", buffer, sizeof buffer, removeError);
    if (read(done[0], &byte, 1) != 1) break;
    if (HostNames("SRC").empty() && HostNames("DEST").empty()) {
      ADD_FAILURE() << "both files gone in round " << round;
      break;
    }
  }
  close(go[1]);  // the other process ends at its next read
  close(done[0]);
  int status = 0;
  waitpid(child, &status, 0);
}

// Two sources whose names meet in the destination, by case or by alias: the
// first replaces the file there by DOS's rule, the second is refused and
// stays; a new run may replace the copy again.
TEST_F(FileCopy, ARunNeverOverwritesAFileItPutInPlace) {
  struct Case {
    std::vector<std::string> sources;  // host names in SRC, each file holding its own name
    std::string there;                 // the host name in DEST before
    std::vector<std::string> copied;   // the DOS names copied, in order
  };
  const Case cases[] = {
      {{"A.GIF", "a.gif"}, "a.gif", {"A.GIF", "A~1.GIF"}},
      {{"HOLIDA~1.GIF", "holiday 1.gif"}, "holiday 1.gif", {"HOLIDA~1.GIF", "HOLIDA~2.GIF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.there);
    std::filesystem::remove_all(root / "SRC");
    std::filesystem::remove_all(root / "DEST");
    for (const std::string& name : c.sources) WriteHostFile("SRC/" + name, name);
    WriteHostFile("DEST/" + c.there, "older");
    dos::StartCopyRun();
    EXPECT_EQ(Copy("C:\\SRC\\" + c.copied[0], "C:\\DEST\\" + c.copied[0]), toolkit::CopyDone);
    uint16_t removeError = 0;
    EXPECT_EQ(
        toolkit::MoveFile("C:\\SRC\\" + c.copied[1], "C:\\DEST\\" + c.copied[1], buffer, sizeof buffer, removeError),
        toolkit::CopyNameTaken);
    EXPECT_EQ(HostNames("DEST"), std::vector<std::string>{c.there});
    EXPECT_EQ(ReadHostFile("DEST/" + c.there), c.sources[0]);
    EXPECT_EQ(HostNames("SRC"), c.sources);
    dos::StartCopyRun();
    EXPECT_EQ(Copy("C:\\SRC\\" + c.copied[1], "C:\\DEST\\" + c.copied[1]), toolkit::CopyDone);
    EXPECT_EQ(ReadHostFile("DEST/" + c.there), c.sources[1]);
  }
}

// A copy killed where nothing can catch it, on a file system without
// anonymous files, leaves its temporary file: the next search of the folder
// removes it, and never lists a temporary file, not even one another run is
// still writing (whose lock keeps it). Names that only look alike stay.
TEST_F(FileCopy, LeftoversOfAKilledRunAreRemovedAndNeverListed) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dos::UseAnonymousTempFiles(false);
    dos::Handle handle = 0;
    uint16_t written = 0;
    if (dos::CreateTempFile("C:\\DEST\\NEW.GIF", handle) != 0) _exit(1);
    dos::Write(handle, reinterpret_cast<const uint8_t*>("half"), 4, written);
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::vector<std::string> left = HostNames("DEST");
  ASSERT_EQ(left.size(), 2u);
  EXPECT_TRUE(left[1].starts_with("~GD") && left[1].ends_with(".TMP")) << left[1];
  WriteHostFile("DEST/~GD0001.TMP", "x");
  WriteHostFile("DEST/~gd00001.tmp", "x");
  dos::UseAnonymousTempFiles(false);
  dos::Handle live = 0;
  ASSERT_EQ(dos::CreateTempFile("C:\\DEST\\LIVE.GIF", live), 0);
  dos::UseAnonymousTempFiles(true);
  const std::vector<std::string> writing = HostNames("DEST");
  EXPECT_EQ(SearchNames("C:\\DEST\\*.*", 0x3F),
            (std::vector<std::string>{".", "..", "PIC.GIF", "~GD0001.TMP", "~GD00001.TMP"}));
  std::vector<std::string> kept = writing;
  std::erase(kept, left[1]);
  EXPECT_EQ(HostNames("DEST"), kept);
  EXPECT_EQ(dos::Close(live), 0);
  EXPECT_EQ(HostNames("DEST"), (std::vector<std::string>{"PIC.GIF", "~GD0001.TMP", "~gd00001.tmp"}));
}
