// The program's decoder against the reference decoder: the same rows, results,
// stream positions and endings over the fixtures and samples, the damaged
// files, every cut-off prefix of small files and many mutated files, through
// the identity and a shuffled PaletteMap, with the file read in blocks of
// several sizes.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <random>
#include <span>

#include "gif_fixtures.h"
#include "reference/decoder_run.h"
#include "reference/reference_decoder.h"
#include "viewer/lzw_decoder.h"
#include "viewer/view.h"

namespace viewer {
namespace {

using reference::DecoderRun;
using tools::WhenFull;

// How the program's decoder is given the file: in blocks of ReadBufferSize
// as a view reads it; in odd blocks, so that refills meet a block's end; one
// byte per block, so that every byte is a ByteSource call; without HeldBytes.
constexpr std::array<size_t, 4> BlockSizes = {ReadBufferSize, 61, 1, 0};

::testing::AssertionResult BehaveAlike(std::span<const uint8_t> file, std::span<const size_t> blockSizes) {
  for (const auto* map : {&reference::IdentityMap(), &reference::ShuffledMap()}) {
    const DecoderRun expected = reference::RunDecoder(reference::DecodeImage, file, *map, 0);
    for (const size_t blockSize : blockSizes) {
      const DecoderRun actual = reference::RunDecoder(DecodeImage, file, *map, blockSize);
      if (actual != expected) {
        return ::testing::AssertionFailure()
               << (map == &reference::IdentityMap() ? "identity" : "shuffled") << " map, blocks of " << blockSize
               << "\n  reference: " << reference::Describe(expected)
               << "\n  program:   " << reference::Describe(actual);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(AgainstReference, FixtureFiles) {
  for (const test::NamedFile& fixture : test::FixtureFiles()) {
    EXPECT_TRUE(BehaveAlike(tools::Encode(fixture.file), BlockSizes)) << fixture.name;
  }
}

TEST(AgainstReference, SamplesAndFuzzSeeds) {
  for (const char* folder : {"samples", "fuzz/seeds"}) {
    const std::vector<std::filesystem::path> files = FilesIn(folder);
    ASSERT_FALSE(files.empty()) << folder;
    for (const auto& path : files) EXPECT_TRUE(BehaveAlike(test::ReadFile(path), BlockSizes)) << path;
  }
}

TEST(AgainstReference, DamagedFiles) {
  const std::filesystem::path folder = test::DamagedFolder();
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  for (const auto& path : FilesIn(folder)) EXPECT_TRUE(BehaveAlike(test::ReadFile(path), BlockSizes)) << path;
}

// Small well-formed files whose damage reaches every rule of the decoder:
// noise that fills the table and clears it, so that entries of the previous
// table are left behind; long runs, whose strings are far longer than eight
// pixels and cross the row ends; noise that fills the table and goes on
// without a clear code; small codes in short sub-blocks, interlaced; several
// images; rows wider than RowBuffer.
std::vector<std::vector<uint8_t>> SmallFiles() {
  std::vector<uint8_t> runs(150 * 24);
  for (size_t i = 0; i < runs.size(); ++i) runs[i] = uint8_t(i / 500 % 3);
  tools::File runsFile = tools::OneImage(150, 24, std::vector<tools::Rgb>(4, tools::Rgb{1, 2, 3}), runs, false);
  std::get<tools::Image>(runsFile.blocks.front()).lzw = test::Lzw(2);
  std::vector<std::vector<uint8_t>> files = {
      tools::Encode(test::OneImageFile(72, 72, 256, test::Lzw(8, {255}, WhenFull::Clear))),
      tools::Encode(runsFile),
      tools::Encode(test::OneImageFile(90, 80, 4, test::Lzw(2, {255}, WhenFull::Keep))),
      tools::Encode(test::OneImageFile(53, 20, 16, test::Lzw(4, {7}), true)),
      tools::Encode(test::FixtureFiles().back().file),
      tools::Encode(test::OneImageFile(2100, 2, 8, test::Lzw(3))),
  };
  return files;
}

TEST(AgainstReference, EveryCutOffPrefix) {
  for (const std::vector<uint8_t>& file : SmallFiles()) {
    for (size_t length = 0; length < file.size(); ++length) {
      const std::span<const uint8_t> prefix(file.data(), length);
      EXPECT_TRUE(BehaveAlike(prefix, std::span(&BlockSizes[length % BlockSizes.size()], 1)))
          << length << " of " << file.size() << " bytes";
    }
  }
}

// Image data without its end code, cut after every byte and closed with the
// terminator: the data ends inside a code or with one, at every place of the
// reading, in the kept tail after a refill as well. One pixel per row, so
// that a code cut from past the data or refused at its end shows as a row.
TEST(AgainstReference, DataEndingAtEveryByte) {
  struct Case {
    uint8_t codeSize;
    std::vector<uint8_t> lengths;
  };
  constexpr uint16_t Height = 700;
  for (const Case& c : {Case{8, {255}}, Case{5, {64}}, Case{2, {61, 3}}}) {
    tools::LzwOptions lzw = test::Lzw(c.codeSize, c.lengths);
    lzw.endCode = false;
    const std::vector<uint8_t> codes =
        tools::PackCodes(tools::LzwCodes(test::TestPixels(1, Height, 1 << c.codeSize, 5), lzw));
    for (size_t length = 0; length <= codes.size(); ++length) {
      tools::Raw image{{0x2C, 0, 0, 0, 0, 1, 0, uint8_t(Height), uint8_t(Height >> 8), 0, c.codeSize}};
      const std::vector<uint8_t> blocks =
          tools::SubBlocks(std::vector<uint8_t>(codes.begin(), codes.begin() + std::ptrdiff_t(length)), c.lengths);
      image.bytes.insert(image.bytes.end(), blocks.begin(), blocks.end());
      tools::File file{.width = 1, .height = Height, .globalTable = std::vector<tools::Rgb>(256), .blocks = {image}};
      EXPECT_TRUE(BehaveAlike(tools::Encode(file), std::span(&BlockSizes[length % BlockSizes.size()], 1)))
          << "code size " << int(c.codeSize) << ", " << length << " of " << codes.size() << " bytes";
    }
  }
}

// A few random changes: bytes overwritten, bits flipped, bytes inserted or
// taken out, anywhere in the file.
std::vector<uint8_t> Mutated(std::vector<uint8_t> file, std::mt19937& random) {
  for (uint32_t edits = 1 + random() % 4; edits != 0 && file.size() > 1; --edits) {
    const auto at = std::ptrdiff_t(random() % file.size());
    switch (random() % 4) {
      case 0: file[size_t(at)] = uint8_t(random()); break;
      case 1: file[size_t(at)] ^= uint8_t(1u << (random() % 8)); break;
      case 2: file.insert(file.begin() + at, uint8_t(random())); break;
      default: file.erase(file.begin() + at); break;
    }
  }
  return file;
}

// A code stream made code by code, with the code widths the decoder reads.
class CodeStream {
 public:
  explicit CodeStream(uint8_t codeSize) : codeSize_(codeSize) { Clear(); }
  void Clear() {
    codes_.emplace_back(uint16_t(1u << codeSize_), width_);
    width_ = uint8_t(codeSize_ + 1);
    nextFree_ = (1u << codeSize_) + 2;
    first_ = true;
  }
  // The code after the first of a table adds an entry, until the table is full.
  void Add(uint16_t code) {
    codes_.emplace_back(code, width_);
    if (!first_ && nextFree_ < 4096 && ++nextFree_ > (1u << width_) - 1 && width_ < 12) ++width_;
    first_ = false;
  }
  uint32_t NextFree() const { return nextFree_; }
  std::vector<uint8_t> File(uint16_t width, uint16_t height) {
    codes_.emplace_back(uint16_t((1u << codeSize_) + 1), width_);
    tools::Raw image{
        {0x2C, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), 0, codeSize_}};
    const std::vector<uint8_t> blocks = tools::SubBlocks(tools::PackCodes(codes_), {255});
    image.bytes.insert(image.bytes.end(), blocks.begin(), blocks.end());
    return tools::Encode(
        tools::File{.width = width, .height = height, .globalTable = std::vector<tools::Rgb>(256), .blocks = {image}});
  }

 private:
  const uint8_t codeSize_;
  std::vector<std::pair<uint16_t, uint8_t>> codes_;
  uint8_t width_ = uint8_t(codeSize_ + 1);
  uint32_t nextFree_ = 0;
  bool first_ = true;
};

// Tables of nearly all roots, after each of which the decoder adds the next
// table's entries by their chains: among the roots codes of entries added so
// (strings of strings), codes one above the last entry, a table that fills
// and goes on without a clear code, and damage inside such a table: a code
// far above the last entry, a first code that is no root. Rows of 61 pixels.
std::vector<uint8_t> RootTablesFile(uint8_t codeSize, uint32_t seed) {
  std::mt19937 random(seed);
  CodeStream stream(codeSize);
  const uint32_t roots = 1u << codeSize;
  const auto addRoots = [&](uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) stream.Add(uint16_t(random() % roots));
  };
  // Nearly all roots, one code in 50 an entry or the one above the last.
  const auto addMixed = [&](uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) {
      const uint32_t r = random() % 100;
      const uint32_t nextFree = stream.NextFree();
      const uint32_t added = nextFree - (roots + 2);
      if (r < 2 && added != 0) {
        stream.Add(uint16_t(roots + 2 + random() % added));
      } else if (r < 3 && added != 0 && nextFree < 4096) {
        stream.Add(uint16_t(nextFree));
      } else {
        stream.Add(uint16_t(random() % roots));
      }
    }
  };
  addRoots(200);
  stream.Clear();
  addMixed(1500);
  stream.Clear();
  addRoots(300);
  stream.Clear();
  addMixed(4400);  // the table fills and goes on
  stream.Clear();
  addRoots(300);
  stream.Clear();
  addMixed(700);
  stream.Add(uint16_t(stream.NextFree() + 5));  // above the last entry
  addMixed(500);
  stream.Clear();
  addRoots(300);
  stream.Clear();
  stream.Add(uint16_t(roots + 7));  // no root after the clear code
  addMixed(400);
  return stream.File(61, 2000);
}

TEST(AgainstReference, TablesAddedByChains) {
  for (const uint8_t codeSize : {8, 5, 2}) {
    const std::vector<uint8_t> file = RootTablesFile(codeSize, codeSize);
    EXPECT_TRUE(BehaveAlike(file, BlockSizes)) << "code size " << int(codeSize);
    std::mt19937 random(codeSize);
    for (size_t k = 0; k < 300; ++k) {
      ASSERT_TRUE(BehaveAlike(Mutated(file, random), std::span(&BlockSizes[k % BlockSizes.size()], 1)))
          << "code size " << int(codeSize) << ", mutation " << k;
    }
  }
}

TEST(AgainstReference, MutatedFiles) {
  std::mt19937 random(12);
  for (const std::vector<uint8_t>& file : SmallFiles()) {
    for (size_t k = 0; k < 5000; ++k) {
      const std::vector<uint8_t> mutated = Mutated(file, random);
      ASSERT_TRUE(BehaveAlike(mutated, std::span(&BlockSizes[k % BlockSizes.size()], 1)))
          << "mutation " << k << " of a file of " << file.size() << " bytes";
    }
  }
}

}  // namespace
}  // namespace viewer
