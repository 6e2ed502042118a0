/*
 * Gives each viewer test a simulated PC with a fresh temporary folder as its drive C:, and makes
 * pictures to show there. SetUp must run before View, which writes its bytes into that folder and
 * opens them by their DOS path. Beeps and the colour conversion let a test check what was heard
 * and shown.
 */
#include "view_fixture.h"

#include <stdlib.h>

#include <fstream>

#include "display/display.h"
#include "gif_fixtures.h"
#include "platform/dos.h"
#include "support/viewer_pc.h"
#include "toolkit/screen.h"
#include "viewer/viewer.h"

namespace viewer::test {

ViewTest::ViewTest(const std::string& adapter) : machine(adapter) {}

void ViewTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "gifdesk-viewer-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, so it needs the string's own buffer.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root = pattern;
  testsupport::PrepareViewerPc(root);
}

void ViewTest::TearDown() {
  testsupport::ResetProgramAndMachine();  // closes the picture before its folder goes
  // With an error code, a failed removal does not throw out of the teardown.
  std::error_code error;
  std::filesystem::remove_all(root, error);
}

ViewEnding ViewTest::View(const std::vector<uint8_t>& bytes, uint32_t playOnMs, PictureKeys keys) {
  std::ofstream(root / "PIC.GIF", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return ViewGifFile("C:\\PIC.GIF", playOnMs, keys);
}

std::vector<uint16_t> ViewTest::Beeps() {
  std::vector<uint16_t> hertz;
  for (const pc::ToneRecord& tone : machine->Tones()) {
    EXPECT_EQ(tone.lengthMs, 100u);
    hertz.push_back(tone.hertz);
  }
  return hertz;
}

uint32_t ScreenColour(const tools::Rgb& rgb) {
  uint32_t colour = 0;
  for (uint8_t c : rgb) {
    const uint32_t v = c >> 2;
    // Six bits are kept and widened again by repeating their top two: 200 becomes 50, then 200 | 3
    // = 203, and 255 stays 255.
    colour = colour << 8 | (v << 2 | v >> 4);
  }
  return colour;
}

tools::File SmallPicture(uint16_t width, uint16_t height, bool interlaced) {
  tools::File file;
  file.width = 320;
  file.height = 200;
  // Red rises by 16 a step, so the 16 colours still differ after ScreenColour drops the low two
  // bits.
  for (int i = 0; i < 16; ++i) file.globalTable.push_back({uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 8 + 7)});
  tools::Image image;
  image.width = width;
  image.height = height;
  image.interlaced = interlaced;
  image.pixels = TestPixels(width, height, 16, 21);
  image.lzw.codeSize = 4;
  file.blocks.push_back(std::move(image));
  return file;
}

}  // namespace viewer::test
