// Whole views through ViewGifFile on the plain adapters: the scan-out must
// show giflib's decoding of the file, placed on the screen and coloured as
// the mode and the adapter show each colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "display_fixture.h"
#include "gif_encoder.h"
#include "machine/dos/drives.h"
#include "platform/dos.h"
#include "support/giflib_decode.h"
#include "support/printers.h"
#include "viewer/viewer.h"

namespace display {
namespace {

using test::DisplayTest;
using test::Pack;
using tools::Rgb;

// How each mode shows a colour-map entry.
uint32_t DacColor(const Rgb& c) {  // 256 colours: 6 bits per component in the DAC
  auto eight = [](uint8_t v) { return (v >> 2 << 2) | (v >> 6); };
  return Pack(eight(c[0]), eight(c[1]), eight(c[2]));
}
uint32_t EgaColor(const Rgb& c) {  // 16 colours, 350 and 480 lines: the EGA colour's four levels
  return Pack(c[0] / 64 * 0x55, c[1] / 64 * 0x55, c[2] / 64 * 0x55);
}
// 16 colours in 200 lines on an EGA: the palette value shows the CGA way
// (bits 0 to 2 RGB, bit 4 intensity).
uint32_t EgaColorIn200Lines(const Rgb& c) {
  const uint8_t e = uint8_t((c[0] / 64 & 1 ? 0x20 : 0) | (c[0] / 64 & 2 ? 0x04 : 0) | (c[1] / 64 & 1 ? 0x10 : 0) |
                            (c[1] / 64 & 2 ? 0x02 : 0) | (c[2] / 64 & 1 ? 0x08 : 0) | (c[2] / 64 & 2 ? 0x01 : 0));
  return test::ShownIn200Lines(e);
}

struct PictureCase {
  const char* what;
  const char* adapter;
  uint16_t screenWidth, screenHeight;  // logical screen
  uint16_t imageWidth, imageHeight;
  int colors;  // of the global table
  bool interlaced;
  bool localTable;  // the image brings its own table of `colors` entries
  uint8_t mode;
  uint32_t (*shown)(const Rgb&);
  // CGA modes: the colours of pixel values 0 to 3.
  std::vector<uint32_t> cgaColors = {};
};

// Colours whose EGA reductions are distinct for the first 16 entries and
// repeat after them, so that a map of any size reduces without loss.
std::vector<Rgb> TestTable(int count, uint32_t seed) {
  std::vector<Rgb> table;
  for (int i = 0; i < count; ++i) {
    const int k = i % 16;
    const uint8_t jitter = uint8_t((seed + i * 13) % 60);
    table.push_back(
        {uint8_t((k & 3) * 64 + jitter), uint8_t((k >> 2) * 64 + jitter), uint8_t(((k + seed) % 4) * 64 + 3)});
  }
  return table;
}

class PicturesTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() /
              ("gifdesk-display-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    dos::UnmapAllDrives();
    std::filesystem::remove_all(folder_);
    DisplayTest::TearDown();
  }
  // Writes the file and views it from drive C:.
  viewer::ViewEnding View(const std::vector<uint8_t>& bytes) {
    std::ofstream(folder_ / "PIC.GIF", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    dos::UnmapAllDrives();
    dos::MapDrive('C', folder_);
    return viewer::ViewGifFile("C:\\PIC.GIF");
  }

 private:
  std::filesystem::path folder_;
};

TEST_F(PicturesTest, ScanOutShowsTheDecodedPicture) {
  const uint32_t black = 0, lightCyan = 0x55FFFF, lightRed = 0xFF5555, white = 0xFFFFFF;
  const PictureCase cases[] = {
      {"13h, 256 colours", "vga", 320, 200, 320, 200, 256, false, false, 0x13, DacColor},
      {"13h, centred and interlaced", "vga", 320, 200, 300, 181, 64, true, false, 0x13, DacColor},
      {"13h, local table", "vga", 320, 200, 320, 200, 2, false, true, 0x13, DacColor},
      {"12h, 16 colours", "vga", 640, 480, 640, 480, 16, false, false, 0x12, EgaColor},
      {"10h, 256 colours reduced", "vga", 640, 350, 600, 350, 256, false, false, 0x10, EgaColor},
      {"10h on an EGA", "ega", 640, 350, 640, 350, 16, true, false, 0x10, EgaColor},
      {"10h on an EGA, local table", "ega", 640, 300, 640, 300, 16, false, true, 0x10, EgaColor},
      // an EGA has no 12h: taller pictures show their top 350 lines in 10h
      {"10h on an EGA, 480 lines", "ega", 640, 480, 640, 480, 16, true, false, 0x10, EgaColor},
      {"10h on an EGA, 378x240", "ega", 378, 240, 378, 240, 16, false, false, 0x10, EgaColor},
      {"0Dh on an EGA", "ega", 320, 200, 320, 200, 16, false, false, 0x0D, EgaColorIn200Lines},
      {"0Dh on an EGA, 64 colours reduced", "ega", 320, 200, 200, 150, 64, false, false, 0x0D, EgaColorIn200Lines},
      {"06h on a VGA", "vga", 640, 200, 640, 200, 2, false, false, 0x06, nullptr, {black, white}},
      {"06h on an EGA", "ega", 640, 200, 500, 100, 2, false, false, 0x06, nullptr, {black, white}},
      {"06h on a CGA", "cga", 640, 200, 640, 200, 2, false, false, 0x06, nullptr, {black, white}},
      {"05h on a CGA", "cga", 320, 200, 320, 200, 4, false, false, 0x05, nullptr, {black, lightCyan, lightRed, white}},
      {"05h on a CGA, centred",
       "cga",
       320,
       200,
       151,
       99,
       4,
       true,
       false,
       0x05,
       nullptr,
       {black, lightCyan, lightRed, white}},
  };
  for (const PictureCase& c : cases) {
    UseAdapter(c.adapter);
    tools::File file;
    file.width = c.screenWidth;
    file.height = c.screenHeight;
    const std::vector<Rgb> table = TestTable(c.colors, 5);
    tools::Image image;
    image.width = c.imageWidth;
    image.height = c.imageHeight;
    image.interlaced = c.interlaced;
    image.pixels = testsupport::TestPixels(c.imageWidth, c.imageHeight, c.colors, 3);
    if (c.localTable) {
      file.globalTable = TestTable(4, 1);  // decides the mode; the image shows its own
      image.localTable = table;
    } else {
      file.globalTable = table;
    }
    file.blocks.push_back(image);
    const std::vector<uint8_t> bytes = tools::Encode(file);

    ASSERT_EQ(View(bytes), viewer::ViewEnding::Trailer) << c.what;
    EXPECT_EQ(Machine().BiosMode(), c.mode) << c.what;
    const pc::Frame frame = Machine().ScanOut();
    const auto rows = testsupport::GiflibDecode(bytes).images.at(0).rows;
    const int left = c.imageWidth < frame.width ? frame.width / 2 - c.imageWidth / 2 : 0;
    const int top = c.imageHeight < frame.height ? frame.height / 2 - c.imageHeight / 2 : 0;
    int wrong = 0;
    for (int y = 0; y < c.imageHeight && y + top < frame.height; ++y) {
      for (int x = 0; x < c.imageWidth && x + left < frame.width; ++x) {
        const uint8_t index = rows[y][x];
        const uint32_t expected = c.shown ? c.shown(table[index]) : c.cgaColors[index];
        const uint32_t got = frame.pixels[size_t(y + top) * frame.width + x + left];
        if (got != expected && wrong++ < 3) {
          ADD_FAILURE() << c.what << ": pixel " << x << "," << y << " index " << int(index) << " shows " << std::hex
                        << got << ", expected " << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << c.what;
  }
}

TEST_F(PicturesTest, AdaptersWithoutAModeGetTheMessageAndTwoBeeps) {
  for (const char* adapter : {"mda", "mcga"}) {
    UseAdapter(adapter);
    tools::File file;
    file.width = 320;
    file.height = 200;
    file.globalTable = TestTable(16, 2);
    tools::Image image;
    image.width = 320;
    image.height = 200;
    image.pixels = testsupport::TestPixels(320, 200, 16, 4);
    file.blocks.push_back(image);
    const uint8_t mode = Machine().BiosMode();
    EXPECT_EQ(View(tools::Encode(file)), viewer::ViewEnding::Aborted) << adapter;
    EXPECT_EQ(Machine().BiosMode(), mode) << adapter;
    EXPECT_TRUE(Machine().InTextMode()) << adapter;
    EXPECT_FALSE(GraphicsActive);
    EXPECT_EQ(Machine().Tones().size(), 2u) << adapter;
  }
}

}  // namespace
}  // namespace display
