// The long-name service: a DOS path, aliases and all, back to the host's names.
#include "dos_fixture.h"

namespace {

struct LongNameCase {
  const char* host;     // a file under the root, folders made as needed
  const char* dosPath;  // how DOS names it
  const char* longName;
};

class LongNames : public DosTest, public ::testing::WithParamInterface<LongNameCase> {};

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

TEST_F(DosTest, ALongNameOfAFolderAndOfTheRoot) {
  MakeHostFolder("Holiday Pictures");
  std::string longName;
  ASSERT_EQ(dos::GetLongName("C:\\HOLIDA~1", longName), 0);
  EXPECT_EQ(longName, "C:\\Holiday Pictures");
  ASSERT_EQ(dos::GetLongName("C:\\HOLIDA~1\\..", longName), 0);
  EXPECT_EQ(longName, "C:\\");
}

TEST_F(DosTest, NoLongNameForAPathThatDoesNotResolve) {
  std::string longName = "kept";
  EXPECT_EQ(dos::GetLongName("C:\\MISSING.GIF", longName), 2);
  EXPECT_EQ(dos::GetLongName("C:\\NOFOLDER\\A.GIF", longName), 3);
  EXPECT_EQ(dos::GetLongName("Q:\\A.GIF", longName), 15);
  EXPECT_EQ(longName, "kept");
}

}  // namespace
