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
