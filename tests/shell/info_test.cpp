// I: what the highlighted picture is, on the status row.
#include "shell/info.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>

#include "gif_encoder.h"
#include "script_fixture.h"
#include "support/printers.h"

namespace shell::test {
namespace {

// Sets a host entry's modification time to a local date and time.
void Stamp(const std::filesystem::path& path, int year, int month, int day, int hour, int minute) {
  // The C library counts years from 1900 and months from 0, and tm_isdst -1 lets mktime work out
  // daylight saving for that date. UTIME_OMIT leaves the access time as it was.
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;
  const struct timespec times[2] = {{0, UTIME_OMIT}, {std::mktime(&local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class InfoTest : public ScriptTest {
 protected:
  void Write(const char* name, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary: it is closed at the end of this statement, so the bytes are on
    // the disk before the test goes on.
    std::ofstream(drive_.Root() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
};

TEST_F(InfoTest, IShowsThePictureTheFolderOrWhyNot) {
  tools::File animation{"89a", 320, 200, std::vector<tools::Rgb>(256), 0, 0, {}, true};
  // GIF delays are in hundredths of a second: 25 + 75 make the 1.0 s expected on the row.
  for (uint16_t delay : {25, 75}) {
    animation.blocks.emplace_back(tools::GraphicControlExtension({1, delay, -1}));
    animation.blocks.emplace_back(tools::Image{0, 0, 4, 4, std::vector<uint8_t>(16, 1), {}, true, {}});
  }
  animation.blocks.emplace_back(tools::Comment{"hello"});
  Write("anim.gif", tools::Encode(animation));
  Write("still.gif",
        tools::Encode(tools::OneImage(64, 48, std::vector<tools::Rgb>(16), std::vector<uint8_t>(64 * 48))));
  drive_.File("junk.gif", 300);
  drive_.Folder("sub");
  // Stamped only after the writing, which would set the time anew.
  Stamp(drive_.Root() / "anim.gif", 2024, 3, 1, 12, 30);
  Stamp(drive_.Root() / "sub", 1999, 12, 31, 23, 58);
  // SUB, ANIM, JUNK, STILL; the highlight starts on ANIM.
  RunScript("I shot:anim Down I shot:junk Down i shot:still Home I shot:folder Down shot:after");
  // Without the digits of the size this text has 77 characters, so a size of three digits fills
  // the 80 columns exactly and the six of " 12:30" find no room. An animation of 1000 bytes or
  // more would break the padding below, which subtracts from 80.
  const std::string anim = "320x200 256 colours, 2 frames 1.0 s, interlaced, comments, " +
                           std::to_string(std::filesystem::file_size(drive_.Root() / "anim.gif")) +
                           " bytes, 2024-03-01";  // too wide for the time of day
  EXPECT_EQ(ShotRow("anim", 25), anim + std::string(80 - anim.size(), ' '));
  EXPECT_EQ(ShotRow("junk", 25), "JUNK.GIF is not a GIF file" + std::string(54, ' '));
  // Only the start is compared, as this file keeps the time at which the test wrote it.
  EXPECT_TRUE(ShotRow("still", 25).starts_with("64x48 16 colours, ")) << ShotRow("still", 25);
  EXPECT_EQ(ShotRow("folder", 25), "SUB: folder, 1999-12-31 23:58" + std::string(51, ' '));
  EXPECT_EQ(ShotRow("after", 25), std::string(80, ' '));  // the next key took it away
  // The one tone is for JUNK; a folder is described without one.
  EXPECT_EQ(ErrorTones(), 1);
}

using testsupport::PrintTo;

// One record and file size with the text they must give; what is printed when a case fails.
struct TextCase {
  const char* what;
  viewer::PictureInfoRecord info;
  int32_t size;
  const char* text;
};

// Needs no drive or program: the records are made by hand and go straight to the formatter.
class InfoTextTest : public ::testing::TestWithParam<TextCase> {};

// 2024-03-01 12:30 as DOS packs it.
constexpr uint32_t March1st = uint32_t((2024 - 1980) << 9 | 3 << 5 | 1) << 16 | 12 << 11 | 30 << 5;

TEST_P(InfoTextTest, NamesWhatTheFileHolds) {
  const toolkit::DirEntry entry{0x20, March1st, GetParam().size, "P.GIF"};
  EXPECT_EQ(shell::PictureInfoText(entry, GetParam().info, 80), GetParam().text) << GetParam().what;
}

// The play time is in thousandths and is cut, not rounded: 3450 gives 3.4 s. Sizes go from bytes
// to KB between 9999 and 10000, and 1000000 / 1024 = 976.6 shows as 977 KB. The second case leaves
// out the record's last fields, and the unset final flag gives "ends early". In the last case only
// the time of day gives way: the text still comes back 100 characters wide for a limit of 80.
INSTANTIATE_TEST_SUITE_P(
    Files, InfoTextTest,
    ::testing::Values(TextCase{"a still picture",
                               {true, "GIF87a", 640, 480, 16, 1, false, false, false, 0, false, 0, true},
                               9999,
                               "640x480 16 colours, 9999 bytes, 2024-03-01 12:30"},
                      TextCase{"no colour table, several images, cut short",
                               {true, "GIF87a", 8, 8, 0, 3},
                               10000,
                               "8x8, 3 images, ends early, 10 KB, 2024-03-01 12:30"},
                      TextCase{"an animation, megabytes",
                               {true, "GIF89a", 800, 600, 256, 12, false, false, true, 3450, true, 0, true},
                               10240 * 1024,
                               "800x600 256 colours, 12 frames 3.4 s, 10 MB, 2024-03-01 12:30"},
                      TextCase{
                          "too wide for the time of day",
                          {true, "GIF89a", 65535, 65535, 256, 65535, true, true, true, 9999999, true, 0, false},
                          1000000,
                          "65535x65535 256 colours, 65535 frames 9999.9 s, interlaced, comments, ends early, 977 KB, "
                          "2024-03-01"}));

// The two ends of the DOS range. 0x0021 is year 0, month 1, day 1; 0xFF9F is year 127, counted
// from 1980, month 12, day 31. 0xBF7D holds hour 23, minute 59 and, in its low five bits, seconds,
// which are not shown.
TEST(DateText, GivesTheDosDateAndTime) {
  EXPECT_EQ(shell::DateText(0x00210000), "1980-01-01 00:00");
  EXPECT_EQ(shell::DateText(uint32_t(0xFF9F) << 16 | 0xBF7D), "2107-12-31 23:59");
}

}  // namespace
}  // namespace shell::test
