/*
 * Checks that code page 437 bytes become the right UTF-8 text, with code 0 as a space, and that
 * the font tables hold the expected glyphs.
 */
#include "machine/pc/fonts.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/pc/cp437.h"

namespace {

TEST(Cp437, MapsBytesToTheCharactersTheScreenShows) {
  std::string s;
  for (uint8_t b : {0x00, 0x41, 0x04, 0xC4, 0xFF}) pc::AppendCp437AsUtf8(s, b);
  EXPECT_EQ(s, " A\u2666\u2500\u00A0");
}

TEST(Fonts, HoldGlyphsForPrintableCharactersAndABlankCodeZero) {
  // Counts the glyph's rows with a dot set. A row is one byte, so 'A' in the 8x16 font starts at
  // 65 * 16 = 1040.
  auto rows = [](const auto& font, int height, int code) {
    int set = 0;
    for (int y = 0; y < height; ++y) set += font[code * height + y] != 0;
    return set;
  };
  EXPECT_EQ(rows(pc::Font8x16, 16, 0), 0);
  EXPECT_EQ(rows(pc::Font8x16, 16, ' '), 0);
  EXPECT_GT(rows(pc::Font8x16, 16, 'A'), 5);
  EXPECT_GT(rows(pc::Font8x14, 14, 0xDB), 13);  // full block
  EXPECT_EQ(pc::Font8x8[0xDB * 8], 0xFF);
}

}  // namespace
