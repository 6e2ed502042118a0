/*
 * Checks the path and upper-case helpers as plain string functions, with no machine behind them;
 * each path case runs both path helpers on the same input.
 */
#include "toolkit/strings.h"

#include <gtest/gtest.h>

#include "support/printers.h"

namespace toolkit::test {
namespace {

using testsupport::PrintTo;

struct PathCase {
  const char* path;
  const char* directory;
  const char* withBackslash;
};

class PathHelpersTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathHelpersTest, SplitAndEndTheDirectory) {
  EXPECT_EQ(toolkit::DirectoryOf(GetParam().path), GetParam().directory);
  EXPECT_EQ(toolkit::WithBackslash(GetParam().path), GetParam().withBackslash);
}

// WithBackslash adds one unless the path already ends in it, even to an empty path. DirectoryOf
// keeps the closing backslash or colon, so "C:A.GIF" gives "C:".
INSTANTIATE_TEST_SUITE_P(Paths, PathHelpersTest,
                         ::testing::Values(PathCase{"C:\\PICS\\A.GIF", "C:\\PICS\\", "C:\\PICS\\A.GIF\\"},
                                           PathCase{"C:\\PICS\\", "C:\\PICS\\", "C:\\PICS\\"},
                                           PathCase{"C:\\", "C:\\", "C:\\"}, PathCase{"C:A.GIF", "C:", "C:A.GIF\\"},
                                           PathCase{"A.GIF", "", "A.GIF\\"}, PathCase{"", "", "\\"}));

TEST(UpperCaseTest, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(toolkit::UpperCase("c:\\pics\\a~1.gif"), "C:\\PICS\\A~1.GIF");
  EXPECT_EQ(toolkit::UpperCase("\x82\xE9z{"), "\x82\xE9Z{");
  EXPECT_EQ(toolkit::UpperChar('a'), 'A');
  // The backquote and the brace are the ASCII neighbours of a and z, so they catch a range that is
  // off by one.
  EXPECT_EQ(toolkit::UpperChar('`'), '`');
  EXPECT_EQ(toolkit::UpperChar('{'), '{');
}

}  // namespace
}  // namespace toolkit::test
