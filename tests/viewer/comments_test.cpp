// ReadComment: how the bytes of comment extensions become lines.
#include "viewer/comments.h"

#include <gtest/gtest.h>

#include <utility>

#include "gif_fixtures.h"
#include "support/printers.h"
#include "viewer/viewer.h"

namespace viewer {
namespace {

using testsupport::PrintTo;

struct CommentCase {
  const char* name;
  std::vector<std::string> subBlocks;  // of one extension
  std::vector<std::string> lines;
};

std::vector<uint8_t> ExtensionBody(const std::vector<std::string>& subBlocks) {
  std::vector<uint8_t> bytes;
  for (const std::string& block : subBlocks) {
    bytes.push_back(uint8_t(block.size()));
    bytes.insert(bytes.end(), block.begin(), block.end());
  }
  bytes.push_back(0);
  bytes.push_back(0x3B);
  return bytes;
}

std::vector<std::string> Lines() {
  std::vector<std::string> lines;
  for (const CommentLine& line : CommentLines) lines.push_back(line.Text);
  return lines;
}

class ReadCommentLines : public ::testing::TestWithParam<CommentCase> {};

TEST_P(ReadCommentLines, GathersCompleteLines) {
  const std::vector<uint8_t> bytes = ExtensionBody(GetParam().subBlocks);
  test::MemorySource::Use(bytes);
  ReadComment();
  EXPECT_EQ(Lines(), GetParam().lines);
  EXPECT_EQ(test::MemorySource::Position(), bytes.size() - 1) << "reads up to and including the terminator";
}

const std::string Hundred(100, 'h');
const std::string ThreeHundred(300, 't');

INSTANTIATE_TEST_SUITE_P(
    Rules, ReadCommentLines,
    ::testing::Values(CommentCase{"ReturnAndLineFeedEndOneLine", {"First\r\nSecond\r\n"}, {"First", "Second"}},
                      CommentCase{"LineFeedsEndLines", {"First\nSecond\n"}, {"First", "Second"}},
                      CommentCase{"ReturnsEndLines", {"First\rSecond\r"}, {"First", "Second"}},
                      CommentCase{"PairSplitBetweenSubBlocks", {"First\r", "\nSecond"}, {"First", "Second"}},
                      CommentCase{"LineFeedThenReturnAreTwoEnds", {"a\n\rb"}, {"a", "", "b"}},
                      CommentCase{"TwoPairsGiveAnEmptyLine", {"a\r\n\r\nb"}, {"a", "", "b"}},
                      CommentCase{"TextWithoutAnEndIsALine", {"abc"}, {"abc"}},
                      CommentCase{"TextAfterTheLastEndIsTheLastLine", {"one\rtwo"}, {"one", "two"}},
                      CommentCase{"TrailingControlsMakeNoLine", {"one\r\t\x01"}, {"one"}},
                      CommentCase{"TwoReturnsGiveAnEmptyLine", {"a\r\rb\r"}, {"a", "", "b"}},
                      CommentCase{"StoredAsFirst80", {Hundred + "\r"}, {Hundred.substr(0, 80)}},
                      CommentCase{"GatheredAsFirst255",
                                  {ThreeHundred.substr(0, 200), ThreeHundred.substr(200) + "\r"},
                                  {ThreeHundred.substr(0, 80)}},
                      CommentCase{"LineAcrossSubBlocks", {"spl", "it\r"}, {"split"}},
                      CommentCase{"ControlCharactersVanish",
                                  {"a\tb\x01\x1F"
                                   "c\x7F\xE9\r"},
                                  {"abc\x7F\xE9"}},
                      CommentCase{"EmptyExtension", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadComment, LinesOfAllExtensionsGatherInFileOrder) {
  std::vector<uint8_t> bytes = ExtensionBody({"before\r"});
  bytes.pop_back();
  const std::vector<uint8_t> second = ExtensionBody({"after\r", "tail"});
  bytes.insert(bytes.end(), second.begin(), second.end());
  test::MemorySource::Use(bytes);
  ReadComment();
  ReadComment();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"before", "after", "tail"}));
}

// A 10 MB comment of short lines keeps the budget's first lines whole and
// drops the rest, and is still read to its terminator.
TEST(ReadComment, KeepsNoMoreLinesThanItsBudget) {
  std::vector<std::string> blocks;
  std::string block;
  for (size_t line = 0; blocks.size() * 255 < 10'000'000; ++line) {
    block += "line " + std::to_string(line) + "\r";
    if (block.size() >= 240) blocks.push_back(std::exchange(block, ""));
  }
  const std::vector<uint8_t> bytes = ExtensionBody(blocks);
  test::MemorySource::Use(bytes);
  ReadComment();
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), CommentLineBudget);
  for (size_t line = 0; line < lines.size(); ++line) ASSERT_EQ(lines[line], "line " + std::to_string(line));
  EXPECT_EQ(test::MemorySource::Position(), bytes.size() - 1);
}

}  // namespace
}  // namespace viewer
