#include "machine/dos/names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/dos.h"

namespace {

TEST(ShortName, FollowsTheEightThreeRule) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"A.GIF", true},
      {"pic.gif", true},
      {"LONGNAME.GIF", true},
      {"README", true},
      {"{~}!#$%&.'()", true},
      {"LONGNAMES.GIF", false},
      {"A.GIFS", false},
      {"A.B.GIF", false},
      {".GIF", false},
      {"A.", false},
      {"", false},
      {"A B.GIF", false},
      {"A+B.GIF", false},
      {"A\\B.GIF", false},
      {"\xC3\xA9T\xC3\xA9.GIF", false},
      {".hidden", false},
  };
  for (const Case& c : cases) EXPECT_EQ(dos::IsShortName(c.name), c.valid) << c.name;
}

std::map<std::string, std::string> ByHost(const dos::FolderNames& names) {
  std::map<std::string, std::string> byHost;
  for (const dos::NamePair& pair : names.Pairs()) byHost[pair.host] = pair.dos;
  return byHost;
}

std::map<std::string, std::string> Assign(std::vector<std::string> hostNames) {
  dos::FolderNames names;
  names.Assign(std::move(hostNames));
  return ByHost(names);
}

TEST(Aliases, ShortNamesKeepThemselvesAndOthersGetNumberedAliases) {
  std::map<std::string, std::string> names = Assign({
      "holiday photo.gif",
      "holiday snaps.gif",
      "A.GIF",
      "a.gif",
      "pic.gif",
      "Pics",
      "\xC3\xA9t\xC3\xA9.gif",
      "bad\xFF"
      "name.gif",
      "back\\slash.gif",
      ".hidden.gif",
      "version.1.2.gif",
      "a-very-long-name-indeed.jpeg",
      "\xE6\x97\xA5.gif",
  });
  std::map<std::string, std::string> expected = {
      {"A.GIF", "A.GIF"},
      {"a.gif", "A~1.GIF"},  // differs from A.GIF only in case, and sorts after it
      {"pic.gif", "PIC.GIF"},
      {"Pics", "PICS"},
      {"holiday photo.gif", "HOLIDA~1.GIF"},
      {"holiday snaps.gif", "HOLIDA~2.GIF"},
      {"\xC3\xA9t\xC3\xA9.gif", "T~1.GIF"},
      {"bad\xFF"
       "name.gif",
       "BADNAM~1.GIF"},
      {"back\\slash.gif", "BACK_S~1.GIF"},
      {".hidden.gif", "HIDDEN~1.GIF"},
      {"version.1.2.gif", "VERSIO~1.GIF"},
      {"a-very-long-name-indeed.jpeg", "A-VERY~1.JPE"},
      {"\xE6\x97\xA5.gif", "_~1.GIF"},
  };
  EXPECT_EQ(names, expected);
}

TEST(Aliases, AreTheSameWhateverOrderTheHostGivesTheNames) {
  std::vector<std::string> hostNames = {"b c.gif", "b d.gif", "B.GIF", "b.gif", "b e.gif", "x"};
  std::map<std::string, std::string> first = Assign(hostNames);
  std::reverse(hostNames.begin(), hostNames.end());
  EXPECT_EQ(Assign(hostNames), first);
  std::rotate(hostNames.begin(), hostNames.begin() + 2, hostNames.end());
  EXPECT_EQ(Assign(hostNames), first);
}

// Named again with what the folder gave before, each name keeps its DOS
// name while files come and go; a newcomer takes the lowest free alias.
TEST(Aliases, StayWithTheirFilesWhenOthersComeAndGo) {
  struct Case {
    std::vector<std::string> before, now;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {{"long name 1.gif", "long name 2.gif", "long name 3.gif"},
       {"long name 2.gif", "long name 3.gif", "long name 0.gif"},
       {{"long name 0.gif", "LONGNA~1.GIF"}, {"long name 2.gif", "LONGNA~2.GIF"}, {"long name 3.gif", "LONGNA~3.GIF"}}},
      // the upper-case spelling goes: the other keeps its alias
      {{"UPPER.GIF", "upper.gif"}, {"upper.gif"}, {{"upper.gif", "UPPER~1.GIF"}}},
      // a real file named like a remembered alias takes its own name
      {{"long name 1.gif"},
       {"long name 1.gif", "LONGNA~1.GIF"},
       {{"LONGNA~1.GIF", "LONGNA~1.GIF"}, {"long name 1.gif", "LONGNA~2.GIF"}}},
  };
  for (const Case& c : cases) {
    dos::FolderNames names;
    names.Assign(c.before);
    names.Assign(c.now);
    EXPECT_EQ(ByHost(names), c.expected) << c.now.front();
  }
}

// A name that comes or goes through the index is named as naming the whole
// folder again would name it, over a long run of changes among names that
// share stems (past ~9, where the base shortens and stems meet), that look
// like aliases, or that differ only in case.
TEST(Aliases, KeptUpToDateOneNameAtATimeAsIfTheFolderWereNamedAgain) {
  std::vector<std::string> pool = {"LONGNA~1.GIF", "LONGNA~2.GIF", "longna~3.gif", "LONGN~12.GIF", "ab.gif", "AB.GIF",
                                   "Ab.gif",       "abcdefg.gif",  "abcdefh.gif",  "abcdefgh.gif", "x y"};
  for (int i = 0; i < 14; ++i) pool.push_back("long name " + std::to_string(i) + ".gif");
  for (int i = 0; i < 12; ++i)
    pool.push_back("abcdef" + std::string(1, char('a' + i % 3)) + " " + std::to_string(i) + ".gif");
  dos::FolderNames names;
  std::set<std::string> present;
  uint32_t random = 12345;
  for (int step = 0; step < 3000; ++step) {
    random = random * 1103515245u + 12345u;
    const std::string& host = pool[(random >> 8) % pool.size()];
    dos::FolderNames expected = names;
    if (present.erase(host)) {
      names.Remove(host);
    } else {
      present.insert(host);
      names.Add(host);
    }
    expected.Assign({present.begin(), present.end()});
    ASSERT_EQ(ByHost(names), ByHost(expected)) << "step " << step << ": " << host;
    for (const std::string& name : present) ASSERT_EQ(*names.HostOf(ByHost(names)[name]), name);
  }
}

TEST(Aliases, NeverCollideEvenWithShortNamesThatLookLikeAliases) {
  // Real files named like aliases, a dozen long names sharing one stem, and
  // many spellings of one name in different cases.
  std::vector<std::string> hostNames = {"LONGNA~1.GIF", "longna~2.gif", "ab.gif", "AB.GIF", "Ab.gif", "aB.gif"};
  for (int i = 0; i < 12; ++i) hostNames.push_back("long name " + std::to_string(i) + ".gif");
  std::set<std::string> seen;
  for (const auto& [host, dos] : Assign(hostNames)) {
    EXPECT_TRUE(dos::IsShortName(dos)) << dos;
    EXPECT_EQ(dos, dos::UpperCase(dos));
    EXPECT_TRUE(seen.insert(dos).second) << "twice: " << dos;
  }
  std::map<std::string, std::string> names = Assign(hostNames);
  EXPECT_EQ(names["LONGNA~1.GIF"], "LONGNA~1.GIF");
  EXPECT_EQ(names["longna~2.gif"], "LONGNA~2.GIF");
  EXPECT_EQ(names["long name 0.gif"], "LONGNA~3.GIF");
  EXPECT_EQ(names["long name 9.gif"], "LONGN~14.GIF");  // ~10 and up shorten the base
}

TEST(Mask, MatchesFieldByFieldAsDosDoes) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  } cases[] = {
      {"PIC.GIF", "*.GIF", true},   {"PIC.GIFX", "*.GIF", true},  // the mask's extension is three wide
      {"PIC.JPG", "*.GIF", false},  {"PIC", "*.GIF", false},      {"PIC", "*.*", true},
      {"PIC.GIF", "*.*", true},     {"..", "*.*", true},          {".", "*.*", true},
      {"..", "*.GIF", false},       {"PIC.GIF", "P?C.GIF", true}, {"PC.GIF", "P??.GIF", true},
      {"PIC.GIF", "P?.GIF", false}, {"PIC.GIF", "PIC.GIF", true}, {"PIC.GIF", "PIX.GIF", false},
      {"PIC.GIF", "*", false},      {"PIC", "*", true},           {"PICTURES.GIF", "PIC*.G*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(dos::MatchesMask(c.name, c.mask), c.matches) << c.name << " " << c.mask;
}

TEST(PackedTime, RoundTripsInTwoSecondStepsAndClampsToItsYears) {
  std::tm local{};
  local.tm_year = 1994 - 1900;
  local.tm_mon = 6;
  local.tm_mday = 15;
  local.tm_hour = 13;
  local.tm_min = 45;
  local.tm_sec = 31;
  local.tm_isdst = -1;
  std::time_t time = std::mktime(&local);
  uint32_t packed = dos::PackDosTime(time);
  EXPECT_EQ(packed >> 16, ((1994u - 1980) << 9) | (7u << 5) | 15u);
  EXPECT_EQ(packed & 0xFFFF, (13u << 11) | (45u << 5) | 15u);
  EXPECT_EQ(dos::UnpackDosTime(packed), time - 1);
  EXPECT_EQ(dos::PackDosTime(0), 0x00210000u);  // 1970 is before DOS's first day
  EXPECT_EQ(dos::PackDosTime(std::time_t{1} << 33), 0xFF9FBF7Du);
}

}  // namespace
