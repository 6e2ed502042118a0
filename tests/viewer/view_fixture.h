// A fresh emulated PC with a temporary folder as drive C: for viewing files
// end to end through ViewGifFile.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gif_encoder.h"
#include "machine/pc/pc.h"
#include "support/printers.h"
#include "support/test_pc.h"
#include "viewer/viewer.h"

namespace viewer::test {

class ViewTest : public ::testing::Test {
 protected:
  explicit ViewTest(const std::string& adapter = "vga");
  void SetUp() override;
  void TearDown() override;

  // Writes bytes as C:\PIC.GIF and views it.
  ViewEnding View(const std::vector<uint8_t>& bytes, uint32_t playOnMs = PlayUntilKey,
                  PictureKeys keys = PictureKeys::EndView);
  // The frequencies of the tones sounded so far, each checked to last 100 ms.
  std::vector<uint16_t> Beeps();
  testsupport::TestPc machine;
  std::filesystem::path root;
};

// A colour table entry as the screen shows it, through the 6-bit DAC.
uint32_t ScreenColour(const tools::Rgb& rgb);

// A small one-image file on a 320 x 200 logical screen.
tools::File SmallPicture(uint16_t width = 40, uint16_t height = 24, bool interlaced = false);

}  // namespace viewer::test
