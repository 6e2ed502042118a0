// The PNG writer's compression: every stream inflates, through zlib's own
// inflate, to its data, whatever its runs, however skewed its bytes and
// however long its blocks, and none is much larger than the data stored.
#include "host/headless/deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The data's stream, handed over in blocks of blockBytes; held whole, or
// taken after each block and put together.
std::vector<uint8_t> Stream(const std::vector<uint8_t>& data, size_t blockBytes = host::ZlibWriter::kBlockBytes,
                            bool taken = false) {
  host::ZlibWriter writer(taken ? 0 : data.size());
  std::vector<uint8_t> stream;
  size_t at = 0;
  do {
    const size_t count = std::min(blockBytes, data.size() - at);
    std::copy_n(data.begin() + ptrdiff_t(at), count, writer.Block());
    at += count;
    writer.Compress(count, at == data.size());
    if (taken) {
      stream.insert(stream.end(), writer.Made().begin(), writer.Made().end());
      writer.Taken();
    }
  } while (at != data.size());
  return taken ? stream : std::move(writer).Stream();
}

std::vector<uint8_t> Inflated(const std::vector<uint8_t>& stream, size_t size) {
  std::vector<uint8_t> data(size + 1);  // a byte more, so that a longer result shows
  uLongf length = data.size();
  if (uncompress(data.data(), &length, stream.data(), stream.size()) != Z_OK) return {0xEE};
  data.resize(length);
  return data;
}

// Each byte of the list repeated its count of times, one stretch after
// another.
std::vector<uint8_t> Stretches(std::initializer_list<std::pair<uint8_t, size_t>> stretches) {
  std::vector<uint8_t> data;
  for (const auto& [byte, count] : stretches) data.insert(data.end(), count, byte);
  return data;
}

// Runs of each length around the bounds of the length codes, the longest
// length (258) and past it, each of a byte other than the one before.
std::vector<uint8_t> RunsOfEveryBound() {
  std::vector<uint8_t> data;
  uint8_t byte = 0;
  for (size_t length = 1; length <= 520; ++length) data.insert(data.end(), length, byte++);
  return data;
}

std::vector<uint8_t> Noise(size_t size, uint32_t values, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> data(size);
  for (uint8_t& byte : data) byte = uint8_t(random() % values);
  return data;
}

// Byte i as often as the i-th Fibonacci number, shuffled: a Huffman tree of
// these counts is 19 deep, deeper than deflate's codes may be.
std::vector<uint8_t> FibonacciCounts() {
  std::vector<uint8_t> data;
  for (size_t i = 0, a = 1, b = 1; i < 19; ++i, b = a + b, a = b - a) data.insert(data.end(), a, uint8_t(i));
  std::shuffle(data.begin(), data.end(), std::mt19937(7));
  return data;
}

TEST(Deflate, StreamsInflateToTheirData) {
  struct Case {
    std::string name;
    std::vector<uint8_t> data;
  };
  const std::vector<Case> cases = {
      {"nothing", {}},
      {"one byte", {7}},
      {"a run from the second byte on", Stretches({{9, 300}})},
      {"runs of every length code's bounds", RunsOfEveryBound()},
      {"a run across blocks", Stretches({{1, 10}, {0, 100'000}, {2, 1}})},
      {"one byte throughout", Stretches({{0xFF, 70'000}})},
      {"noise of every byte", Noise(100'000, 256, 1)},
      {"noise of 16 bytes", Noise(100'000, 16, 2)},
      {"noise of two bytes", Noise(50'000, 2, 3)},
      {"counts too skewed for 15-bit codes", FibonacciCounts()},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> stream = Stream(c.data);
    EXPECT_EQ(Inflated(stream, c.data.size()), c.data) << c.name;
    EXPECT_LE(stream.size(), c.data.size() + c.data.size() / 1000 + 16) << c.name;
    // Blocks of other lengths: a run goes on from the block before.
    for (const size_t blockBytes : {size_t{1}, size_t{7}, size_t{1000}}) {
      EXPECT_EQ(Inflated(Stream(c.data, blockBytes), c.data.size()), c.data) << c.name << ", blocks of " << blockBytes;
      // Taken as it is made, a block's last bits stay for the next.
      EXPECT_EQ(Stream(c.data, blockBytes, true), Stream(c.data, blockBytes)) << c.name << ", taken, " << blockBytes;
    }
  }
}

// Runs come out as matches: flat data shrinks to a small part, noise of few
// values to about its entropy.
TEST(Deflate, RunsAndFewValuesCompress) {
  EXPECT_LT(Stream(Stretches({{0, 100'000}})).size(), 500u);
  EXPECT_LT(Stream(Stretches({{3, 50'000}, {4, 50'000}})).size(), 1000u);
  EXPECT_LT(Stream(Noise(100'000, 16, 4)).size(), 100'000u / 2 + 2000);  // 4 bits a byte, and code tables
}

}  // namespace
