/*
 * Table-driven checks of two browser functions: FormatEntry, which turns a directory entry into
 * its list text and colour row, and ExcludeEntry, which decides whether an entry is left out of
 * the list for a given directory. Each table row becomes a test of its own.
 */
#include "shell/browser.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/printers.h"

namespace {

using shell::ExcludeEntry;
using shell::FormatEntry;
using toolkit::DirEntry;

using testsupport::PrintTo;

struct FormatCase {
  DirEntry entry;
  const char* text;
  uint8_t colorRow;
};

// The text is the name in 10 columns, the size in 4 and a k. 2500 bytes round up to 3k; 10238976
// is exactly 9999 * 1024 and still fits, while one byte more would need 10000 and gives asterisks.
// An entry with bit 0x10 set, whatever other bits it has, keeps its full name in angle brackets
// and takes colour row 1.
class FormatEntryTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatEntryTest, GivesTheTextAndColourRow) {
  // No case expects 9, so a call that leaves the colour row unset fails.
  uint8_t colorRow = 9;
  EXPECT_EQ(FormatEntry(GetParam().entry, colorRow), GetParam().text);
  EXPECT_EQ(colorRow, GetParam().colorRow);
}

// Sizes in kilobytes rounded up, right-aligned in 4 columns; never the extension.
INSTANTIATE_TEST_SUITE_P(Entries, FormatEntryTest,
                         ::testing::Values(FormatCase{{0x20, 0, 2500, "PIC.GIF"}, "PIC          3k", 0},
                                           FormatCase{{0x20, 0, 1, "A.GIF"}, "A            1k", 0},
                                           FormatCase{{0x20, 0, 1024, "A.GIF"}, "A            1k", 0},
                                           FormatCase{{0x20, 0, 1025, "A.GIF"}, "A            2k", 0},
                                           FormatCase{{0x20, 0, 10238976, "BIG.GIF"}, "BIG       9999k", 0},
                                           FormatCase{{0x20, 0, 10238977, "BIG.GIF"}, "BIG       ****k", 0},
                                           FormatCase{{0x20, 0, INT32_MAX, "HUGE.GIF"}, "HUGE      ****k", 0},
                                           FormatCase{{0x01, 0, 50000, "LONGNAME.GIF"}, "LONGNAME    49k", 0},
                                           FormatCase{{0x10, 0, 0, "PICS.OLD"}, "<PICS.OLD>", 1},
                                           FormatCase{{0x12, 0, 0, ".."}, "<..>", 1},
                                           FormatCase{{0x30, 0, 0, "ART"}, "<ART>", 1}));

struct ExcludeCase {
  const char* what;
  // Attribute bits come first, the size third and the name last.
  DirEntry entry;
  const char* directory;
  bool excluded;
};

class ExcludeEntryTest : public ::testing::TestWithParam<ExcludeCase> {};

TEST_P(ExcludeEntryTest, LeavesOutWhatTheBrowserDoesNotList) {
  EXPECT_EQ(ExcludeEntry(GetParam().entry, GetParam().directory), GetParam().excluded) << GetParam().what;
}

// The volume label has a size of 100, so it is its attribute and not the empty-file rule that
// excludes it. Size 0 excludes a file but not a directory, and the parent entry goes only in a
// root.
INSTANTIATE_TEST_SUITE_P(
    Entries, ExcludeEntryTest,
    ::testing::Values(ExcludeCase{"the dot", {0x10, 0, 0, "."}, "C:\\PICS\\", true},
                      ExcludeCase{"a volume label", {0x08, 0, 100, "DISK"}, "C:\\", true},
                      ExcludeCase{"parent in a root", {0x10, 0, 0, ".."}, "C:\\", true},
                      ExcludeCase{"parent in a sub-directory", {0x10, 0, 0, ".."}, "C:\\PICS\\", false},
                      ExcludeCase{"an empty file", {0x20, 0, 0, "EMPTY.GIF"}, "C:\\", true},
                      ExcludeCase{"a one-byte file", {0x20, 0, 1, "ONE.GIF"}, "C:\\", false},
                      ExcludeCase{"a directory of size 0", {0x10, 0, 0, "SUB"}, "C:\\", false},
                      ExcludeCase{"a hidden system read-only file", {0x27, 0, 5, "SYS.GIF"}, "C:\\", false}));

}  // namespace
