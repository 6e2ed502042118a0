// A picture larger than the screen in a single view: the moving keys show
// the part of the decoded picture at the origin they reach, Z the whole
// picture reduced against an independent box filter; a picture that fits
// takes no key.
#include "viewer/viewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "display/display.h"
#include "gif_encoder.h"
#include "support/giflib_decode.h"
#include "view_fixture.h"
#include "viewer/animation.h"
#include "viewer/fit.h"

namespace viewer {
namespace {

using testsupport::GiflibDecode;
using testsupport::GiflibFile;

// Key words as the BIOS returns them: the scan code in the high byte and the character in the low
// one. The moving keys have no character, so their low byte is 0; Z is the lower-case letter, scan
// code 0x2C with 0x7A.
constexpr uint16_t Up = 0x4800, Down = 0x5000, Left = 0x4B00, Right = 0x4D00;
constexpr uint16_t PgUp = 0x4900, PgDn = 0x5100, Home = 0x4700, End = 0x4F00, Z = 0x2C7A;

// A picture of blocks in 16 colours that the EGA shows exactly, so that a
// 16-colour screen keeps them.
std::vector<uint8_t> EgaColourPicture(uint16_t width, uint16_t height) {
  std::vector<uint8_t> pixels(size_t(width) * height);
  // Blocks are 50 pixels wide and 40 high. The index grows by 1 from block to block across and by
  // 3 down, modulo 16, so neighbours always differ and a view shifted by a single pixel shows up
  // at the block edges. Pixel (120, 90) gets 2 + 2 * 3 = 8.
  for (size_t y = 0; y < height; ++y)
    for (size_t x = 0; x < width; ++x) pixels[y * width + x] = uint8_t((x / 50 + y / 40 * 3) % 16);
  std::vector<tools::Rgb> table;
  // Bits 2, 1 and 0 of the index switch red, green and blue to 170. The loop after this one adds
  // 85 to the upper eight, which gives the levels 85 and 255 without overflowing a byte: entry 12
  // becomes (255, 85, 85).
  for (int c = 0; c < 16; ++c)
    table.push_back({uint8_t(c & 4 ? 170 : 0), uint8_t(c & 2 ? 170 : 0), uint8_t(c & 1 ? 170 : 0)});
  for (int c = 8; c < 16; ++c)
    for (uint8_t& level : table[size_t(c)]) level = uint8_t(level + 85);
  return tools::Encode(tools::OneImage(width, height, table, pixels));
}

// The decoded picture as the screen's colours, pixel (x, y) at y * width + x.
struct Picture {
  // Size of the logical screen, not of the image. The indexing by y * width + x holds only because
  // the files viewed here have a first image that covers the whole logical screen.
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::vector<uint32_t> palette;  // the screen colours of the table
};

// Decodes with giflib instead of the viewer's own decoder, so that an error in the latter cannot
// cancel out in the comparison. The palette keeps the order of the file's table, which lets the
// tests take palette[0] as the colour around a picture. A file without an image throws at
// images.at(0).
Picture Decoded(const std::vector<uint8_t>& bytes) {
  const GiflibFile file = GiflibDecode(bytes);
  Picture picture{file.width, file.height, {}, {}};
  for (const auto& rgb : file.colors) picture.palette.push_back(test::ScreenColour(rgb));
  for (const auto& row : file.images.at(0).rows)
    for (uint8_t value : row) picture.pixels.push_back(picture.palette[value]);
  return picture;
}

// Shares its name with the viewer's state object and hides it in the tests below, which is why
// they write viewer::Viewport when they mean the state.
class Viewport : public test::ViewTest {
 protected:
  explicit Viewport(const std::string& adapter) : ViewTest(adapter) {}
  // Differs from View in passing MoveAndFit, without which the viewer does not make a large
  // picture movable. The file stays on the drive after the call, because a later move may have to
  // read it again.
  ViewEnding ViewMovable(const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the viewer opens the file.
    std::ofstream(root / "PIC.GIF", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return ViewGifFile("C:\\PIC.GIF", PlayUntilKey, PictureKeys::MoveAndFit);
  }
  // The screen against the picture from (x, y) on: the count of pixels that differ.
  size_t DifferencesFromCrop(const Picture& picture, int x, int y) {
    const pc::Frame frame = machine->ScanOut();
    size_t differ = 0;
    // The crop has to lie inside the picture, as nothing here checks the bounds: on a 1024 x 768
    // screen a 1600 x 1200 picture allows x up to 576 and y up to 432. Each comparison adds 0 or
    // 1, so a failure reports one count instead of a message per pixel.
    for (int row = 0; row < frame.height; ++row)
      for (int column = 0; column < frame.width; ++column)
        differ += frame.pixels[size_t(row) * frame.width + column] !=
                  picture.pixels[size_t(y + row) * picture.width + size_t(x + column)];
    return differ;
  }
};

// ---- Moving ---------------------------------------------------------------------

struct MoveCase {
  // Becomes part of the test's name, so it must be unique in its suite and hold only letters and
  // digits.
  const char* name;
  const char* adapter;
  uint16_t width, height;
  // The interlaced flag counts only together with photo; EgaColourPicture takes no such choice.
  bool photo, interlaced;
  std::vector<uint16_t> keys;
  int x, y;  // the origin they reach
};

// The adapter must be known when the emulated PC is built, so it is read from the parameter in the
// constructor; googletest has set the parameter by then.
class Moving : public Viewport, public ::testing::WithParamInterface<MoveCase> {
 protected:
  Moving() : Viewport(GetParam().adapter) {}
  // The case's picture, viewed; the picture as decoded.
  Picture ViewTheCase() {
    const MoveCase& c = GetParam();
    const std::vector<uint8_t> bytes =
        c.photo ? tools::PhotoFile(c.width, c.height, c.interlaced, 3) : EgaColourPicture(c.width, c.height);
    // EXPECT and not ASSERT, because the fatal macros return without a value and cannot be used in
    // a function that returns a Picture.
    EXPECT_EQ(ViewMovable(bytes), ViewEnding::Trailer);
    return Decoded(bytes);
  }
  // The keys pressed, the origin they reach and the screen from there.
  void ExpectTheKeysOrigin(const Picture& picture) {
    const MoveCase& c = GetParam();
    // A key that is not taken ends this helper only, not the test that called it.
    for (uint16_t key : c.keys) ASSERT_TRUE(MovePicture(key));
    // The state and the screen are checked separately: the origin could be right while the drawing
    // is not, or the other way round.
    EXPECT_EQ(viewer::Viewport.OriginX, c.x);
    EXPECT_EQ(viewer::Viewport.OriginY, c.y);
    EXPECT_EQ(DifferencesFromCrop(picture, c.x, c.y), 0u);
  }
};

TEST_P(Moving, TheScreenShowsThePictureFromTheOriginTheKeysReach) {
  const Picture picture = ViewTheCase();
  EXPECT_EQ(DifferencesFromCrop(picture, 0, 0), 0u) << "full size from the top left corner first";
  ExpectTheKeysOrigin(picture);
  EXPECT_TRUE(display::GraphicsActive);
}

// 1600 x 1200 on 1024 x 768 reaches (576, 432); 1000 x 700 on 640 x 480
// reaches (360, 220). An eighth of the screen is 128 x 96 and 80 x 60.
INSTANTIATE_TEST_SUITE_P(
    Keys, Moving,
    ::testing::Values(
        MoveCase{"Right", "tseng4000", 1600, 1200, true, false, {Right}, 128, 0},
        MoveCase{"RightRightLeft", "tseng4000", 1600, 1200, true, false, {Right, Right, Left}, 128, 0},
        MoveCase{"Down", "tseng4000", 1600, 1200, true, false, {Down}, 0, 96},
        MoveCase{"PgDnStopsAtTheBottom", "tseng4000", 1600, 1200, true, false, {PgDn}, 0, 432},
        MoveCase{"PgDnPgUp", "tseng4000", 1600, 1200, true, false, {PgDn, PgUp}, 0, 0},
        MoveCase{"End", "tseng4000", 1600, 1200, true, false, {End}, 576, 432},
        MoveCase{"EndThenPastTheEdges", "tseng4000", 1600, 1200, true, false, {End, Right, Down}, 576, 432},
        MoveCase{"EndHome", "tseng4000", 1600, 1200, true, false, {End, Home}, 0, 0},
        MoveCase{"UpAndLeftAtTheCorner", "tseng4000", 1600, 1200, true, false, {Up, Left}, 0, 0},
        MoveCase{"FittedAndBackKeepsTheOrigin", "tseng4000", 1600, 1200, true, false, {Right, Z, Down, Z}, 128, 0},
        MoveCase{"Interlaced", "tseng4000", 1600, 1200, true, true, {Down, Right, Right}, 256, 96},
        MoveCase{"WiderThan2048", "tseng4000", 3000, 800, true, false, {End}, 1976, 32},
        MoveCase{"Planar", "vga", 1000, 700, false, false, {Right, Down}, 80, 60},
        MoveCase{"PlanarEnd", "vga", 1000, 700, false, false, {End}, 360, 220},
        MoveCase{"PlanarPgDn", "vga", 1000, 700, false, false, {PgDn}, 0, 220}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Panning in video memory ------------------------------------------------

class LargePicture : public Viewport {
 protected:
  LargePicture() : Viewport("tseng4000") {}
};

// A suite of its own that borrows the helpers of Moving. The tests and cases of Moving do not run
// for it, only those instantiated under this name.
class Panning : public Moving {};

// The picture is drawn once on the virtual screen; with its file gone, every
// later step is the start address's alone.
TEST_P(Panning, AfterTheFirstStepTheStartAddressAloneMovesTheView) {
  const Picture picture = ViewTheCase();
  // Already decided by the view itself, before any key; OnVirtual follows only with the first
  // step.
  ASSERT_TRUE(viewer::Viewport.Pannable);
  // This Down comes before the case's own keys, so the origins in the table include it. For
  // PackedEndLeftUp the path is (0, 32), then End (176, 32), Left (48, 32) and Up (48, 0).
  ASSERT_TRUE(MovePicture(Down));
  EXPECT_TRUE(viewer::Viewport.OnVirtual);
  // The row is taken from the state because the first step differs by case: 800 rows on 768 stop
  // at 32, while 600 rows on 480 move the full 60.
  EXPECT_EQ(DifferencesFromCrop(picture, 0, viewer::Viewport.OriginY), 0u);
  // From here on a step that needed the file would fail and clear Movable, which the last check
  // would notice.
  std::filesystem::remove(root / "PIC.GIF");
  ExpectTheKeysOrigin(picture);
  EXPECT_TRUE(viewer::Viewport.Movable) << "not drawn again";
}

// 1200 x 800 on 1024 x 768 (256 colours, 1 MB) reaches (176, 32); 800 x 600
// on 640 x 480 (16 colours, a 64 KB plane) reaches (160, 120).
INSTANTIATE_TEST_SUITE_P(
    Keys, Panning,
    ::testing::Values(MoveCase{"PackedRightEnd", "tseng4000", 1200, 800, true, false, {Right, End}, 176, 32},
                      MoveCase{"PackedEndLeftUp", "tseng4000", 1200, 800, true, false, {End, Left, Up}, 48, 0},
                      MoveCase{"PackedVesa", "vbe", 1200, 800, true, false, {Right, PgDn}, 128, 32},
                      MoveCase{"PlanarRightEnd", "vga", 800, 600, false, false, {Right, End}, 160, 120},
                      MoveCase{"PlanarHome", "vga", 800, 600, false, false, {End, Home}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LargePicture, AnOriginOffTheStartStepsIsDrawnAgainShiftedAndThenPannedFromThere) {
  // 1202 x 800 reaches 178 across, not a multiple of the 4-pixel start step.
  const std::vector<uint8_t> bytes = tools::PhotoFile(1202, 800, false, 3);
  const Picture picture = Decoded(bytes);
  ASSERT_EQ(ViewMovable(bytes), ViewEnding::Trailer);
  // Across, 178 and 50 both leave 2 when divided by 4, and 0 leaves nothing. The sequence
  // therefore has a step that keeps the remainder (End to Left) and steps that change it (Left to
  // Home, Home to End). The row is checked through the pixels alone.
  for (const auto& [key, x, y] : {std::tuple{End, 178, 32}, {Left, 50, 32}, {Home, 0, 0}, {End, 178, 32}}) {
    ASSERT_TRUE(MovePicture(key));
    EXPECT_EQ(viewer::Viewport.OriginX, x);
    EXPECT_EQ(DifferencesFromCrop(picture, x, y), 0u) << x << ", " << y;
  }
}

class ShortPicture : public Viewport {
 protected:
  ShortPicture() : Viewport("vga") {}
};

// 1000 x 420 on vga 12h is centred 30 rows down: the virtual screen holds
// the screen's height, so that its last rows are panned too.
TEST_F(ShortPicture, IsPannedWhereItIsCentredWithAllItsRows) {
  const std::vector<uint8_t> bytes = EgaColourPicture(1000, 420);
  const Picture picture = Decoded(bytes);
  ASSERT_EQ(ViewMovable(bytes), ViewEnding::Trailer);
  ASSERT_TRUE(viewer::Viewport.Pannable);
  // The 1000 pixels reach 1000 - 640 = 360 across, and Left goes back an eighth of the screen, 80,
  // to 280.
  for (const auto& [key, x] : {std::pair{End, 360}, {Left, 280}}) {
    ASSERT_TRUE(MovePicture(key));
    ASSERT_EQ(viewer::Viewport.OriginX, x);
    const pc::Frame frame = machine->ScanOut();
    size_t differ = 0;
    for (int row = 0; row < frame.height; ++row) {
      for (int column = 0; column < frame.width; ++column) {
        // Screen rows 30 to 449 hold picture rows 0 to 419; the 30 rows above and below must show
        // colour 0. DifferencesFromCrop would not do here, since it would read past the picture's
        // last row.
        const int y = row - 30;
        const uint32_t wanted = y >= 0 && y < picture.height
                                    ? picture.pixels[size_t(y) * picture.width + size_t(x + column)]
                                    : picture.palette[0];
        differ += frame.pixels[size_t(row) * frame.width + size_t(column)] != wanted;
      }
    }
    EXPECT_EQ(differ, 0u) << x;
  }
}

// Needs no emulated PC: the plan is made from the display state set below. The pitch is in bytes
// and comes out somewhat larger than the picture's row, 1208 for 1200 packed pixels and 102 for
// the 100 bytes of 800 planar ones. 1208 * 800 = 966,400 fits in 1 MB, and 102 * 600 = 61,200 in a
// 64 KB plane.
TEST(VirtualScreen, FitsTheMemoryTheOffsetAndTheStartAddress) {
  struct Case {
    display::RowWriter writer;
    uint16_t screenWidth, screenHeight;
    uint32_t width, height;
    bool fits;
    uint16_t pitch;
  };
  display::VideoMemoryKB = 1024;
  for (const Case& c : {Case{display::WriteRowBanked, 1024, 768, 1200, 800, true, 1208},
                        Case{display::WriteRowBanked, 1024, 768, 1600, 1200, false, 0},  // 1.9 MB
                        Case{display::WriteRowBanked, 640, 480, 2040, 400, false, 0},    // CR13 past 255
                        Case{display::WriteRowBanked, 640, 480, 2030, 400, true, 2040},
                        Case{display::WriteRowBanked, 640, 400, 1000, 500, true, 1008},
                        Case{display::WriteRowPlanar, 640, 480, 800, 600, true, 102},
                        Case{display::WriteRowPlanar, 640, 480, 1000, 700, false, 0},  // 88 KB a plane
                        Case{display::WriteRowBiosPixel, 800, 600, 900, 650, false, 0},
                        Case{display::WriteRowCga2, 640, 200, 700, 300, false, 0}}) {
    display::DisplayState.ActiveRowWriter = c.writer;
    display::DisplayState.ScreenWidth = c.screenWidth;
    display::DisplayState.ScreenHeight = c.screenHeight;
    display::VirtualScreenRecord screen;
    EXPECT_EQ(display::PlanVirtualScreen(c.width, c.height, screen), c.fits) << c.width << "x" << c.height;
    // The pitch has a meaning only for a screen that fits; the 0 in the other cases is never
    // compared.
    if (c.fits) {
      EXPECT_EQ(screen.Pitch, c.pitch) << c.width << "x" << c.height;
    }
  }
}

// ---- Fitting --------------------------------------------------------------------

struct FitCase {
  const char* name;
  const char* adapter;
  uint16_t width, height;
  bool photo;
  // Given by the side that limits the reduction: 900 x 1600 on 768 rows becomes 900 * 768 / 1600 =
  // 432 wide, and 1000 x 700 on 640 columns becomes 700 * 640 / 1000 = 448 high.
  int fitWidth, fitHeight;  // on the screen, centred
  double floorDb;           // a few dB below what the colour matching of averages gives
};

class Fitting : public Viewport, public ::testing::WithParamInterface<FitCase> {
 protected:
  Fitting() : Viewport(GetParam().adapter) {}
};

// The picture reduced to fitWidth x fitHeight by averaging each screen
// pixel's span of picture pixels, in the nearest colour of the palette.
std::vector<uint32_t> BoxFiltered(const Picture& picture, int fitWidth, int fitHeight) {
  std::vector<uint32_t> out;
  for (int j = 0; j < fitHeight; ++j) {
    // Each span ends where the next begins, so in a reduction every picture row counts once. From
    // 700 rows to 448, row 0 takes picture row 0 and row 1 takes rows 1 and 2. The max keeps at
    // least one row in a span, so that the average never divides by 0.
    const int y0 = j * picture.height / fitHeight, y1 = std::max(y0 + 1, (j + 1) * picture.height / fitHeight);
    for (int i = 0; i < fitWidth; ++i) {
      const int x0 = i * picture.width / fitWidth, x1 = std::max(x0 + 1, (i + 1) * picture.width / fitWidth);
      double sum[3] = {0, 0, 0};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          for (int k = 0; k < 3; ++k) sum[k] += (picture.pixels[size_t(y) * picture.width + x] >> (16 - 8 * k)) & 0xFF;
      const double n = double(x1 - x0) * (y1 - y0);
      uint32_t best = 0;
      // Above any possible distance, which is at most 3 * 255 * 255 = 195,075, so the first
      // palette entry is always accepted.
      double bestDistance = 1e30;
      for (uint32_t colour : picture.palette) {
        double distance = 0;
        for (int k = 0; k < 3; ++k) distance += std::pow(sum[k] / n - ((colour >> (16 - 8 * k)) & 0xFF), 2);
        // The strict comparison keeps the earlier palette entry when two are equally near.
        if (distance < bestDistance) bestDistance = distance, best = colour;
      }
      out.push_back(best);
    }
  }
  return out;
}

// Peak signal-to-noise ratio in dB over the three channels; higher means more alike. Both vectors
// must have the same length and must not be empty, as b is indexed by the size of a and the mean
// divides by it.
double Psnr(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  double squares = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int k = 0; k < 3; ++k) squares += std::pow(double((a[i] >> (8 * k)) & 0xFF) - ((b[i] >> (8 * k)) & 0xFF), 2);
  const double mean = squares / (3.0 * double(a.size()));
  // Equal pictures would divide by 0, so they get 99, which is above every floor in the table. A
  // floor of 40 dB allows a mean square error of about 6.5, one of 27 dB about 130.
  return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

TEST_P(Fitting, ZShowsTheWholePictureAsABoxFilterReducesItAndZAgainFullSize) {
  const FitCase& c = GetParam();
  const std::vector<uint8_t> bytes =
      c.photo ? tools::PhotoFile(c.width, c.height, false, 5) : EgaColourPicture(c.width, c.height);
  const Picture picture = Decoded(bytes);
  ASSERT_EQ(ViewMovable(bytes), ViewEnding::Trailer);
  // Kept for the end of the test, where the second Z has to bring back exactly this screen.
  const pc::Frame fullSize = machine->ScanOut();
  ASSERT_TRUE(MovePicture(Z));
  EXPECT_TRUE(viewer::Viewport.Fitted);
  const pc::Frame frame = machine->ScanOut();
  const int left = (frame.width - c.fitWidth) / 2, top = (frame.height - c.fitHeight) / 2;
  // Collected row by row from the centred area, the order in which BoxFiltered puts out its
  // pixels, because Psnr compares by position.
  std::vector<uint32_t> shown;
  for (int y = top; y < top + c.fitHeight; ++y)
    for (int x = left; x < left + c.fitWidth; ++x) shown.push_back(frame.pixels[size_t(y) * frame.width + x]);
  // A floor and not equality, since the viewer may choose another nearby palette colour than the
  // exact search does.
  EXPECT_GE(Psnr(shown, BoxFiltered(picture, c.fitWidth, c.fitHeight)), c.floorDb);
  // Outside the reduced picture the screen is as the mode set left it.
  size_t outsideNotCleared = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const bool inside = y >= top && y < top + c.fitHeight && x >= left && x < left + c.fitWidth;
      // Pixels inside the reduced picture add 0 whatever their colour; outside, only colour 0 of
      // the picture is accepted.
      outsideNotCleared += !inside && frame.pixels[size_t(y) * frame.width + x] != picture.palette[0];
    }
  }
  EXPECT_EQ(outsideNotCleared, 0u);
  ASSERT_TRUE(MovePicture(Z));
  EXPECT_EQ(machine->ScanOut().pixels, fullSize.pixels);
}

INSTANTIATE_TEST_SUITE_P(Pictures, Fitting,
                         ::testing::Values(FitCase{"FourByThree", "tseng4000", 1600, 1200, true, 1024, 768, 36},
                                           FitCase{"Wide", "tseng4000", 2400, 600, true, 800, 200, 27},
                                           FitCase{"Tall", "tseng4000", 900, 1600, true, 432, 768, 40},
                                           FitCase{"SixteenColours", "vga", 1000, 700, false, 640, 448, 31}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FittedSize, KeepsThePicturesShapeOnTheFourByThreeScreen) {
  struct Case {
    uint16_t width, height, screenWidth, screenHeight, fitWidth, fitHeight;
  };
  // The sizes follow the 4:3 shape of the screen and not its pixel counts: 1000 x 400 is 2.5 times
  // as wide as high, so at the full 640 columns it takes 400 * (4 / 3) / 2.5 = 213 rows. The
  // pictures one pixel thick would round to 0 and must stay at 1, and their other side of 65535
  // makes products that need more than 16 bits.
  for (const Case& c :
       {Case{4000, 3000, 1024, 768, 1024, 768}, Case{2000, 500, 1024, 768, 1024, 256},
        Case{500, 2000, 640, 480, 120, 480}, Case{1000, 400, 640, 400, 640, 213}, Case{700, 300, 640, 350, 640, 200},
        Case{65535, 1, 1024, 768, 1024, 1}, Case{1, 65535, 320, 200, 1, 200}}) {
    const FitSize size = FittedSize(c.width, c.height, c.screenWidth, c.screenHeight);
    EXPECT_EQ(size.Width, c.fitWidth) << c.width << "x" << c.height << " on " << c.screenWidth << "x" << c.screenHeight;
    EXPECT_EQ(size.Height, c.fitHeight) << c.width << "x" << c.height << " on " << c.screenWidth << "x"
                                        << c.screenHeight;
  }
}

// ---- Pictures that fit ---------------------------------------------------------

class FittingPicture : public Viewport {
 protected:
  FittingPicture() : Viewport("tseng4000") {}
};

TEST_F(FittingPicture, TakesNoKeyAndIsNotDrawnAgain) {
  const std::vector<uint8_t> bytes = tools::PhotoFile(800, 600, false, 9);
  ASSERT_EQ(ViewMovable(bytes), ViewEnding::Trailer);
  EXPECT_FALSE(viewer::Viewport.Movable);
  const pc::Frame before = machine->ScanOut();
  // Each key is pushed and read back singly: for a picture that fits, even the moving keys and Z
  // come back to the caller instead of being used up.
  for (uint16_t key : {Z, Right, End}) {
    machine->PushKey(key);
    EXPECT_EQ(ReadPictureKey(), key);
  }
  EXPECT_EQ(machine->ScanOut().pixels, before.pixels);
}

TEST_F(LargePicture, ReadPictureKeyTakesTheMovingKeysAndReturnsTheFirstOther) {
  ASSERT_EQ(ViewMovable(tools::PhotoFile(1600, 1200, false, 3)), ViewEnding::Trailer);
  // All keys wait in the queue before the one call that follows. Right and Down lead to (128, 96),
  // the two Z fit the picture and return to that origin, and the space is the first key handed
  // back. The cast gives the list a single element type.
  for (uint16_t key : {Right, Down, Z, Z, uint16_t(0x3920)}) machine->PushKey(key);
  EXPECT_EQ(ReadPictureKey(), 0x3920);
  EXPECT_EQ(viewer::Viewport.OriginX, 128);
  EXPECT_EQ(viewer::Viewport.OriginY, 96);
  EXPECT_FALSE(viewer::Viewport.Fitted);
}

TEST_F(LargePicture, AFileGoneBeforeItIsDrawnAgainEndsTheMovingAndKeepsTheScreen) {
  ASSERT_EQ(ViewMovable(tools::PhotoFile(1600, 1200, false, 3)), ViewEnding::Trailer);
  const pc::Frame before = machine->ScanOut();
  std::filesystem::remove(root / "PIC.GIF");
  // The step needs the file, since 1600 x 1200 is too large to be panned in 1 MB of video memory.
  // The key still counts as taken although nothing could be drawn; only Movable shows that the
  // moving is over, and the next Down is returned like any other key.
  EXPECT_TRUE(MovePicture(Right));
  EXPECT_FALSE(viewer::Viewport.Movable);
  EXPECT_EQ(machine->ScanOut().pixels, before.pixels);
  machine->PushKey(Down);
  EXPECT_EQ(ReadPictureKey(), Down);
}

// A delay met after a still picture's image (as damaged and odd files hold)
// must not make it an animation when it is drawn again at another origin.
TEST_F(LargePicture, DrawnAgainAStillStaysAStillWhateverFollowsItsImage) {
  const uint16_t width = 1600, height = 1200;
  // One index throughout and a table of equal colours: this test looks at the state after each
  // step, not at the pixels.
  tools::File file = tools::OneImage(width, height, std::vector<tools::Rgb>(256, tools::Rgb{9, 99, 199}),
                                     std::vector<uint8_t>(size_t(width) * height, 7));
  file.blocks.push_back(tools::GraphicControlExtension({0, 10, -1}));
  ASSERT_EQ(ViewMovable(tools::Encode(file)), ViewEnding::Trailer);
  // Three different origins, (576, 432), (448, 432) and (0, 0), so that each key has the file read
  // again, including the block after the image.
  for (uint16_t key : {End, Left, Home}) {
    ASSERT_TRUE(MovePicture(key));
    EXPECT_FALSE(viewer::Animation.Playing);
    EXPECT_TRUE(viewer::Viewport.Movable);
  }
}

TEST_F(LargePicture, TaggedViewingsKeysAreLeftAlone) {
  // View passes EndView by default, so the same picture that moves in the other tests stays fixed
  // here and Right is returned to the caller.
  ASSERT_EQ(View(tools::PhotoFile(1600, 1200, false, 3)), ViewEnding::Trailer);
  EXPECT_FALSE(viewer::Viewport.Movable);
  machine->PushKey(Right);
  EXPECT_EQ(ReadPictureKey(), Right);
}

}  // namespace
}  // namespace viewer
