// The picture information: a GIF file's records read with the image data
// passed over.
#include "viewer/picture_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

#include "../toolkit/toolkit_fixture.h"
#include "gif_encoder.h"

namespace viewer {

// A record as a test failure shows it.
void PrintTo(const PictureInfoRecord& r, std::ostream* out) {
  *out << "{gif " << r.IsGif << " '" << r.Signature << "' " << r.LogicalWidth << "x" << r.LogicalHeight << " colours "
       << r.ColorCount << " images " << r.Images << " interlaced " << r.Interlaced << " comments " << r.Comments
       << " animation " << r.Animation << " loop " << r.LoopMs << " ms looping " << r.Looping << " loops "
       << r.LoopCount << " complete " << r.Complete << "}";
}

}  // namespace viewer

namespace {

using tools::Rgb;

// The entries are all alike, since the tests look only at how many colours a table holds.
std::vector<Rgb> Colors(size_t n) { return std::vector<Rgb>(n, Rgb{1, 2, 3}); }

// An empty local gives the frame no table of its own. Every pixel has index 1, so the table that
// applies needs at least two colours.
tools::Image Frame(uint16_t width, uint16_t height, std::vector<Rgb> local = {}, bool interlaced = false) {
  return tools::Image{0,          0, width, height, std::vector<uint8_t>(size_t(width) * height, 1), std::move(local),
                      interlaced, {}};
}

// An animation of three frames, 0.5 s, the shortest delay (0, taken as 0.1 s)
// and 1.2 s, looping for ever; a comment after the first.
tools::File Animation(const std::string& version) {
  tools::File file{version, 40, 30, Colors(16), 0, 0, {}, true};
  // Each control extension stands before the frame it times, in hundredths of a second: 50 + 10
  // (for the 0) + 120 make the 1800 ms expected in Cases(). Only the last frame is interlaced, so
  // a file cut before it reports Interlaced as false.
  file.blocks = {tools::LoopingExtension(0),
                 tools::GraphicControlExtension({1, 50, -1}),
                 Frame(40, 30),
                 tools::Comment{"made by hand"},
                 tools::GraphicControlExtension({1, 0, -1}),
                 Frame(8, 8),
                 tools::GraphicControlExtension({1, 120, -1}),
                 Frame(8, 8, {}, true)};
  return file;
}

struct InfoCase {
  const char* what;
  std::vector<uint8_t> bytes;
  viewer::PictureInfoRecord expected;
};

// size must not exceed the file's length, or resize would append zeros instead of cutting.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// A still picture whose image data are no LZW data at all: they are never
// decoded.
std::vector<uint8_t> UndecodableData() {
  // Only the codes are bad: at code size 2 the first code has 3 bits, and all ones give 7, while a
  // fresh table ends at the end code 5. The sub-block's length and closing zero are right, so the
  // data can be stepped over and Complete is expected.
  tools::File file{
      "87a", 16, 16, Colors(4), 0, 0, {tools::Raw{{0x2C, 0, 0, 0, 0, 16, 0, 16, 0, 0, 2, 3, 0xFF, 0xFF, 0xFF, 0}}},
      true};
  return tools::Encode(file);
}

// The expected records are filled by position, in the order in which PrintTo shows the fields.
std::vector<InfoCase> Cases() {
  // Used whole and cut twice. Eight bytes hold the signature and the width, so 40 is read and the
  // height stays 0; without the last 40 bytes two images count, and their delays give 500 + 100 =
  // 600 ms.
  const std::vector<uint8_t> animation = tools::Encode(Animation("89a"));
  tools::File localOnly{"89a", 320, 200, {}, 0, 0, {Frame(320, 200, Colors(64))}, true};
  tools::File stray{"89a", 10, 10, Colors(2), 0, 0, {}, true};
  // These bytes start no GIF block; the image behind them must still be counted.
  stray.blocks.emplace_back(tools::Raw{{0x00, 0x13}});
  stray.blocks.emplace_back(Frame(10, 10, {}, true));
  stray.blocks.emplace_back(tools::Comment{""});
  tools::File twoImages{"87a", 64, 64, Colors(256), 0, 0, {Frame(64, 64), Frame(8, 8)}, true};
  // As common tools write an animation: the first frame's few colours as the
  // global table, the later frames' own tables of more.
  tools::File ownTables{"89a", 8, 8, Colors(2), 0, 0, {}, true};
  // ColorCount is to be the largest of 2, 256 and 16, not the sum or the last. Three delays of 10
  // hundredths make 300 ms.
  ownTables.blocks = {tools::LoopingExtension(0),
                      tools::GraphicControlExtension({1, 10, -1}),
                      Frame(8, 8),
                      tools::GraphicControlExtension({1, 10, -1}),
                      Frame(8, 8, Colors(256)),
                      tools::GraphicControlExtension({1, 10, -1}),
                      Frame(8, 8, Colors(16))};
  // The PK signature is built with an explicit length, as its zero bytes would otherwise end the
  // string early.
  return {
      {"a still picture, interlaced, with a stray byte and an empty comment",
       tools::Encode(stray),
       {true, "GIF89a", 10, 10, 2, 1, true, false, false, 0, false, 0, true}},
      {"an animation, its loop's time and its loops",
       animation,
       {true, "GIF89a", 40, 30, 16, 3, true, true, true, 1800, true, 0, true}},
      {"the same frames in GIF87a are no animation",
       tools::Encode(Animation("87a")),
       {true, "GIF87a", 40, 30, 16, 3, true, true, false, 0, true, 0, true}},
      {"no global table: the first image's colours",
       tools::Encode(localOnly),
       {true, "GIF89a", 320, 200, 64, 1, false, false, false, 0, false, 0, true}},
      {"two images, one global table of 256",
       tools::Encode(twoImages),
       {true, "GIF87a", 64, 64, 256, 2, false, false, false, 0, false, 0, true}},
      {"frames with tables larger than the global one: the largest",
       tools::Encode(ownTables),
       {true, "GIF89a", 8, 8, 256, 3, false, false, true, 300, true, 0, true}},
      {"data that would not decode",
       UndecodableData(),
       {true, "GIF87a", 16, 16, 4, 1, false, false, false, 0, false, 0, true}},
      {"an animation cut in its second frame",
       Cut(animation, animation.size() - 40),
       {true, "GIF89a", 40, 30, 16, 2, false, true, true, 600, true, 0, false}},
      {"a file cut in its screen descriptor",
       Cut(animation, 8),
       {true, "GIF89a", 40, 0, 0, 0, false, false, false, 0, false, 0, false}},
      {"an image that ends in its descriptor does not count, as in the viewer's scan",
       tools::Encode(tools::File{"89a", 8, 8, Colors(2), 0, 0, {Frame(8, 8), tools::Raw{{0x2C, 0, 0, 0}}}, false}),
       {true, "GIF89a", 8, 8, 2, 1, false, false, false, 0, false, 0, false}},
      {"no GIF signature", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0}, {false, std::string("PK\3\4\0\0", 6)}},
      {"three bytes", {'G', 'I', 'F'}, {false, "GIF"}},
  };
}

class PictureInfoTest : public ::testing::TestWithParam<size_t> {
 protected:
  // Members are built in this order and destroyed in reverse, so the drive goes before the
  // machine.
  testsupport::TestPc machine_;
  toolkit::test::TempDrive drive_;
};

TEST_P(PictureInfoTest, ReadsTheRecordsWithoutDecoding) {
  // A copy, because the vector Cases() returns is gone after this statement.
  const InfoCase c = Cases()[GetParam()];
  // The unnamed stream is destroyed at the end of the statement, which closes the file before
  // ReadPictureInfo opens it.
  std::ofstream(drive_.Root() / "P.GIF", std::ios::binary)
      .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
  viewer::PictureInfoRecord info;
  info.Images = 99;  // every field is set anew
  // A cut file or one that is no GIF also returns 0; Complete and IsGif tell them apart.
  ASSERT_EQ(viewer::ReadPictureInfo("C:\\P.GIF", info), 0) << c.what;
  EXPECT_EQ(info, c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Files, PictureInfoTest, ::testing::Range(size_t(0), Cases().size()));

TEST(PictureInfo, AFileThatCannotBeOpenedGivesTheDosError) {
  testsupport::TestPc machine;
  toolkit::test::TempDrive drive;
  viewer::PictureInfoRecord info;
  // DOS error 2 is file not found; the 5 below, for a folder opened as a file, is access denied.
  EXPECT_EQ(viewer::ReadPictureInfo("C:\\NONE.GIF", info), 2);
  drive.Folder("sub.gif");
  EXPECT_EQ(viewer::ReadPictureInfo("C:\\SUB.GIF", info), 5);
}

}  // namespace
