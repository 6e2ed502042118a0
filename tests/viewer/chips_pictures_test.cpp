// Pictures of the four SVGA sizes viewed end to end on every emulated board
// whose chipset has an SVGA mode table, each in the mode the program's
// step-down rules give that board, compared pixel by pixel with a picture
// computed independently: giflib's indices, the centred placement, and the
// colours as the mode shows them (the DAC for 256 colours, the EGA colour of
// each table entry for 16).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "gif_fixtures.h"
#include "support/printers.h"
#include "view_fixture.h"

namespace viewer::test {
namespace {

struct Screen {
  uint16_t width, height, colors;
};

using testsupport::PrintTo;

struct PictureCase {
  const char* adapter;
  uint16_t pictureWidth, pictureHeight;
  Screen screen;  // the mode the board draws the picture in
};

constexpr Screen k640x400{640, 400, 256}, k640x480{640, 480, 256}, k800x600{800, 600, 256}, k800x600x16{800, 600, 16},
    k1024x768{1024, 768, 256}, k1024x768x16{1024, 768, 16};

struct Board {
  const char* adapter;
  Screen for640x480, for800x600, for1024x768;
};

// F4h where the table has it; the VESA table lacks both 800x600 entries and
// steps down to F2h. F6h where the table has it, else F5h (16 colours, drawn
// through the BIOS pixel service); the Everex, whose bank sequence reaches
// 256 KB, has F1h, F3h and F5h only; a 512 KB board's VESA BIOS does not
// list 1024x768x256, so F5h there too.
const Board kBoards[] = {
    {"everex", k640x400, k800x600x16, k1024x768x16}, {"acumos", k640x480, k800x600, k1024x768x16},
    {"paradise", k640x480, k800x600, k1024x768x16},  {"trident8800", k640x480, k800x600, k1024x768x16},
    {"trident8900", k640x480, k800x600, k1024x768},  {"tseng3000", k640x480, k800x600, k1024x768x16},
    {"tseng4000", k640x480, k800x600, k1024x768},    {"vgawonder", k640x480, k800x600, k1024x768x16},
    {"aheada", k640x480, k800x600, k1024x768x16},    {"aheadb", k640x480, k800x600, k1024x768},
    {"oak", k640x480, k800x600, k1024x768},          {"video7", k640x480, k800x600, k1024x768},
    {"ct", k640x480, k800x600, k1024x768x16},        {"genoa", k640x480, k800x600, k1024x768x16},
    {"ncr", k640x480, k800x600, k1024x768x16},       {"vbe", k640x480, k640x480, k1024x768},
    {"vbe4k", k640x480, k640x480, k1024x768},        {"tseng3000+vbe4k", k640x480, k640x480, k1024x768x16},
    {"genoa+vbe", k640x480, k640x480, k1024x768x16},
};

std::vector<PictureCase> Cases() {
  std::vector<PictureCase> cases;
  for (const Board& b : kBoards) {
    cases.push_back({b.adapter, 640, 400, k640x400});
    cases.push_back({b.adapter, 640, 480, b.for640x480});
    cases.push_back({b.adapter, 800, 600, b.for800x600});
    cases.push_back({b.adapter, 1024, 768, b.for1024x768});
  }
  return cases;
}

std::vector<tools::Rgb> Table(uint16_t colors) {
  std::vector<tools::Rgb> table;
  for (int i = 0; i < colors; ++i) {
    if (colors == 16) table.push_back({uint8_t(i * 17), uint8_t((i * 7 % 16) * 17), uint8_t((15 - i) * 17)});
    else table.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 37)});
  }
  return table;
}

// A 16-colour mode shows each entry as its EGA colour: every component's
// level (value / 64) as one of the four EGA intensities.
uint32_t ShownColour(const tools::Rgb& rgb, uint16_t colors) {
  if (colors == 256) return ScreenColour(rgb);
  uint32_t colour = 0;
  for (uint8_t c : rgb) colour = colour << 8 | uint32_t(0x55 * (c >> 6));
  return colour;
}

class ChipPictures : public ViewTest, public ::testing::WithParamInterface<PictureCase> {
 protected:
  ChipPictures() : ViewTest(GetParam().adapter) {}
};

// The image is a little narrower than its logical screen, so that it is
// centred with a column offset, and a quarter of its height, centred too:
// enough rows for every size to cross a 64 KB window end at least once.
TEST_P(ChipPictures, DrawnPixelExact) {
  const PictureCase& c = GetParam();
  tools::File file;
  file.width = c.pictureWidth;
  file.height = c.pictureHeight;
  file.globalTable = Table(c.screen.colors);
  tools::Image image;
  image.width = uint16_t(c.pictureWidth - 7);
  image.height = uint16_t(c.pictureHeight / 4 + 3);
  image.pixels = TestPixels(image.width, image.height, c.screen.colors, c.pictureWidth);
  image.lzw.codeSize = c.screen.colors == 16 ? 4 : 8;
  file.blocks.push_back(image);
  const std::vector<uint8_t> bytes = tools::Encode(file);
  const std::vector<GiflibImage> decoded = GiflibDecode(bytes).images;
  ASSERT_EQ(decoded.size(), 1u);

  ASSERT_EQ(View(bytes), ViewEnding::Trailer);
  EXPECT_EQ(display::DisplayState.ScreenWidth, c.screen.width);
  EXPECT_EQ(display::DisplayState.ScreenHeight, c.screen.height);
  EXPECT_EQ(display::DisplayState.ColorCount, c.screen.colors);
  const pc::Frame frame = machine->ScanOut();
  ASSERT_EQ(frame.width, c.screen.width);
  ASSERT_EQ(frame.height, c.screen.height);

  // Where the rows land: centred where the image is narrower or lower than
  // the screen, each row cut at the screen's right edge, rows below the
  // screen left out.
  const uint32_t width = c.screen.width, height = c.screen.height;
  const uint32_t left = image.width < width ? width / 2 - image.width / 2 : 0;
  const uint32_t top = image.height < height ? height / 2 - image.height / 2 : 0;
  std::vector<uint8_t> screen(width * height, 0);
  for (uint32_t r = 0; r < image.height && top + r < height; ++r)
    for (uint32_t k = 0; k < image.width && left + k < width; ++k)
      screen[(top + r) * width + left + k] = decoded[0].rows[r][k];

  size_t wrong = 0;
  for (uint32_t i = 0; i < screen.size() && wrong < 5; ++i) {
    const uint32_t want = ShownColour(file.globalTable[screen[i]], c.screen.colors);
    if (frame.pixels[i] == want) continue;
    ++wrong;
    ADD_FAILURE() << c.adapter << " " << c.pictureWidth << "x" << c.pictureHeight << ": pixel (" << i % width << ", "
                  << i / width << ") is " << std::hex << frame.pixels[i] << ", not " << want;
  }
}

std::string CaseName(const ::testing::TestParamInfo<PictureCase>& info) {
  std::string name = info.param.adapter;
  for (char& ch : name)
    if (ch == '+') ch = '_';
  return name + "_" + std::to_string(info.param.pictureWidth) + "x" + std::to_string(info.param.pictureHeight);
}

INSTANTIATE_TEST_SUITE_P(Boards, ChipPictures, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace viewer::test
