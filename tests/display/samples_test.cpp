// The sample pictures viewed through ViewGifFile on the plain adapters. The
// scan-out must show giflib's decoding of every image, placed as the viewer
// places it, clipped at the screen's edges, each pixel in the colour that the
// mode shows for the palette the display built (the palette building itself
// is tested on its own).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "display_fixture.h"
#include "gif_encoder.h"
#include "machine/dos/drives.h"
#include "platform/dos.h"
#include "support/giflib_decode.h"
#include "viewer/viewer.h"

namespace display {
namespace {

using test::DisplayTest;
using test::Pack;

using testsupport::GiflibFile;
using testsupport::GiflibImage;

GiflibFile GiflibDecodeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return testsupport::GiflibDecode({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

// Where an image's top-left corner goes on the screen.
std::pair<int, int> Placement(const GiflibFile& file, const GiflibImage& image, int screenWidth, int screenHeight) {
  int left = image.left, top = image.top;
  if (file.width == 300 && file.height == 200) {
    left += 10;
  } else if (file.width == 378 && file.height == 240) {
    left += 131;
    top += screenHeight / 2 - 120;
  } else {
    if (image.width < screenWidth) left += screenWidth / 2 - image.width / 2;
    if (image.height < screenHeight) top += screenHeight / 2 - image.height / 2;
  }
  return {left, top};
}

int Level(uint8_t ega, uint8_t low, uint8_t high) { return ((ega & low) ? 0x55 : 0) + ((ega & high) ? 0xAA : 0); }

// The colour that the screen shows for a pixel value in each mode.
uint32_t Shown(uint8_t mode, bool egaBoard, uint8_t value) {
  switch (mode) {
    case 0x13: {
      auto eight = [](uint8_t v) { return (v << 2) | (v >> 4); };
      const auto& dac = DacPalette[value];
      return Pack(eight(dac[0]), eight(dac[1]), eight(dac[2]));
    }
    case 0x0D:
      if (egaBoard) {  // the 200-line monitor shows the value the CGA way
        return test::ShownIn200Lines(EgaPalette[value]);
      }
      [[fallthrough]];
    case 0x10:
    case 0x12: {
      const uint8_t e = EgaPalette[value];
      return Pack(Level(e, 0x20, 0x04), Level(e, 0x10, 0x02), Level(e, 0x08, 0x01));
    }
    case 0x06: return value & 1 ? 0xFFFFFF : 0;
    default: {  // 05h on a CGA: black, light cyan, light red, white
      const uint32_t colors[] = {0x000000, 0x55FFFF, 0xFF5555, 0xFFFFFF};
      return colors[value & 3];
    }
  }
}

bool IsPlanar(uint8_t mode) { return mode == 0x0D || mode == 0x10 || mode == 0x12; }
int CgaPixelsPerByte(uint8_t mode) { return mode == 0x05 ? 4 : mode == 0x06 ? 8 : 0; }

// The pixel values of the screen after the view, computed from giflib's
// images: planar writes XOR with the screen, the CGA writers put whole bytes
// (pixels of the row's first and last byte outside it become 0), the others
// replace. Columns from the screen's right edge on are not drawn. A value that
// came from an image whose colour table is not the one built last is marked
// unknown (-1): the palette is one for the whole screen.
std::vector<int> ScreenValues(const GiflibFile& file, uint8_t mode, int width, int height) {
  std::vector<int> screen(size_t(width) * height, 0);
  size_t lastTable = 0;
  for (size_t k = 0; k < file.images.size(); ++k) {
    if (file.images[k].localTable) lastTable = k;
  }
  const bool oneTable = lastTable == 0 && !file.images[0].localTable;
  for (size_t k = 0; k < file.images.size(); ++k) {
    const GiflibImage& image = file.images[k];
    const bool known = oneTable || k >= lastTable;
    const auto [left, top] = Placement(file, image, width, height);
    const int right = std::min(left + image.width, width);
    // The row cursor: unsigned rows against a signed bottom, the four
    // interlace passes, then plain order; a row at or below the screen's
    // bottom is not drawn.
    constexpr int step[] = {0, 8, 8, 4, 2, 1}, start[] = {0, 0, 4, 2, 1, 0};
    const int bottom = int16_t(top + image.height);
    int pass = image.interlaced ? 1 : 5;
    uint16_t cursor = uint16_t(top);
    const std::vector<uint16_t> order = tools::StoredRowOrder(uint16_t(image.height), image.interlaced);
    for (uint16_t stored : order) {
      const std::vector<uint8_t>& data = image.rows[stored];
      if (cursor < height && left < right) {
        int* row = &screen[size_t(cursor) * width];
        if (const int ppb = CgaPixelsPerByte(mode)) {
          for (int sx = left / ppb * ppb; sx < (right - 1) / ppb * ppb + ppb; ++sx) row[sx] = 0;
        }
        for (int sx = left; sx < right; ++sx) {
          const int value = known ? PaletteMap[data[sx - left]] : -1;
          if (IsPlanar(mode)) row[sx] = row[sx] < 0 || value < 0 ? -1 : row[sx] ^ value;
          else row[sx] = value;
        }
      }
      cursor = uint16_t(cursor + step[pass]);
      while (int(cursor) >= bottom) {
        if (pass < 5) ++pass;
        cursor = uint16_t(start[pass] + top);
        if (pass == 5) break;
      }
    }
  }
  return screen;
}

bool HasComments(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == 0x21 && uint8_t(bytes[i + 1]) == 0xFE) return true;
  }
  return false;
}

class SamplesTest : public DisplayTest {};

// Files with comments end on the comment screen, not on the picture; they are
// left out here, and so are animations.
TEST_F(SamplesTest, EverySampleOnEveryPlainAdapter) {
  std::vector<std::filesystem::path> samples;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("samples")) {
    if (entry.path().extension() == ".gif" && !HasComments(entry.path())) samples.push_back(entry.path());
  }
  ASSERT_FALSE(samples.empty());
  std::sort(samples.begin(), samples.end());
  for (const char* adapter : {"vga", "ega", "cga"}) {
    for (const std::filesystem::path& sample : samples) {
      const std::string what = std::string(adapter) + " " + sample.filename().string();
      const GiflibFile file = GiflibDecodeFile(sample);
      UseAdapter(adapter);
      dos::UnmapAllDrives();
      dos::MapDrive('C', sample.parent_path());
      std::string name = sample.filename().string();
      std::transform(name.begin(), name.end(), name.begin(), ::toupper);
      const bool viewed = viewer::ViewGifFile("C:\\" + name) == viewer::ViewEnding::Trailer;
      dos::UnmapAllDrives();
      // Animations are checked frame by frame with the viewer's tests.
      if (viewer::PlayedThroughWait()) continue;
      if (Machine().InTextMode() || !viewed) {
        // The emulated EGA has no 640x480 mode (12h): such pictures stay unseen there.
        EXPECT_TRUE(std::string(adapter) == "ega" && (file.height > 350 || (file.width == 378 && file.height == 240)))
            << what;
        continue;
      }
      const uint8_t mode = Machine().BiosMode();
      const pc::Frame frame = Machine().ScanOut();
      const std::vector<int> values = ScreenValues(file, mode, frame.width, frame.height);
      int wrong = 0, checked = 0;
      for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] < 0) continue;
        ++checked;
        const uint32_t want = Shown(mode, std::string(adapter) == "ega", uint8_t(values[i]));
        if (frame.pixels[i] != want && wrong++ < 3) {
          ADD_FAILURE() << what << " mode " << std::hex << int(mode) << ": pixel " << std::dec << i % frame.width << ","
                        << i / frame.width << " shows " << std::hex << frame.pixels[i] << ", expected " << want;
        }
      }
      EXPECT_EQ(wrong, 0) << what;
      EXPECT_GT(checked, frame.width * frame.height / 4) << what;
    }
  }
}

}  // namespace
}  // namespace display
