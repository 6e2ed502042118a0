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

// One row of the test table: the text of an extension as it is cut into sub-blocks, and the lines
// expected from it. Expected text is in stored form, so a character beyond ASCII stands there as
// its one byte in code page 437.
struct CommentCase {
  const char* name;
  // At most 255 bytes each, since ExtensionBody writes the length as a single byte.
  std::vector<std::string> subBlocks;  // of one extension
  std::vector<std::string> lines;
};

// Frames the texts as they stand in a file behind the extension's label: a length byte before each
// text, then a zero terminator. {"spl", "it\r"} becomes 3 's' 'p' 'l' 3 'i' 't' '\r' 0 0x3B. With
// no sub-blocks only 0 and 0x3B remain.
std::vector<uint8_t> ExtensionBody(const std::vector<std::string>& subBlocks) {
  std::vector<uint8_t> bytes;
  for (const std::string& block : subBlocks) {
    bytes.push_back(uint8_t(block.size()));
    bytes.insert(bytes.end(), block.begin(), block.end());
  }
  bytes.push_back(0);
  // Belongs to the file and not to the extension. It must stay unread, so a reader that takes one
  // byte too many shows in the position.
  bytes.push_back(0x3B);
  return bytes;
}

// Copies the text out of the global CommentLines so that a whole list can be compared at once.
// ReadComment appends to that list, so the expected lines hold only if it was empty when the test
// began.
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

// 100 bytes lie above the 80 that a stored line keeps but below the 255 that are gathered; 300
// bytes exceed both and need two sub-blocks.
const std::string Hundred(100, 'h');
const std::string ThreeHundred(300, 't');
std::string Repeated(const std::string& text, size_t times) {
  std::string out;
  while (times-- > 0) out += text;
  return out;
}
// Behind 40 letters these make 140 bytes but only 90 characters. The expected line has 40 of them
// as \x84, so the cut to 80 counts converted characters; cutting the bytes first would leave 20.
const std::string Umlauts = Repeated("\xC3\xA4", 50);  // 50 characters in 100 bytes

// In Utf8CutByTheGathering the line has 2 + 200 + 52 + 2 = 256 bytes, so the limit of 255 splits
// the last character in two. The half character must not make the line count as something other
// than UTF-8: its first character is still expected as \x84.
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
                      CommentCase{"EmptyExtension", {}, {}},
                      // UTF-8, as today's tools write comments: each character
                      // in code page 437, '?' for one it has not; any line that
                      // is no UTF-8 keeps its bytes.
                      CommentCase{"Utf8InCodePage437",
                                  {"Caf\xC3\xA9 \xC3\xBC", "ber \xE2\x80\x93 \xE6\x97\xA5 \xC2\xA9\r"},
                                  {"Caf\x82 \x81"
                                   "ber ? ? ?"}},
                      CommentCase{"Utf8LongerThan80Bytes",
                                  {std::string(40, 'a') + Umlauts + "\r"},
                                  {std::string(40, 'a') + std::string(40, '\x84')}},
                      CommentCase{"Utf8CutByTheGathering",
                                  {"\xC3\xA4" + std::string(200, 'a'), std::string(52, 'a') + "\xC3\xA4\r"},
                                  {"\x84" + std::string(79, 'a')}},
                      CommentCase{
                          "Cp437StaysAsItIs", {"\xC9\xCD\xBB \x82\xE9\r\xC3\r"}, {"\xC9\xCD\xBB \x82\xE9", "\xC3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadComment, LinesOfAllExtensionsGatherInFileOrder) {
  std::vector<uint8_t> bytes = ExtensionBody({"before\r"});
  // Drops the 0x3B, so that the second extension's first length byte follows the first one's
  // terminator directly.
  bytes.pop_back();
  const std::vector<uint8_t> second = ExtensionBody({"after\r", "tail"});
  bytes.insert(bytes.end(), second.begin(), second.end());
  test::MemorySource::Use(bytes);
  ReadComment();
  // Works only because the first call stopped right behind its own terminator. "tail" has no line
  // end and is completed by the end of its extension.
  ReadComment();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"before", "after", "tail"}));
}

// A 10 MB comment of short lines keeps the budget's first lines whole and
// drops the rest, and is still read to its terminator.
TEST(ReadComment, KeepsNoMoreLinesThanItsBudget) {
  std::vector<std::string> blocks;
  std::string block;
  // Counts each block as a full 255 bytes, which gives 39,216 blocks. The condition can only
  // change on a push, so the loop ends with an empty block and no text is lost.
  for (size_t line = 0; blocks.size() * 255 < 10'000'000; ++line) {
    block += "line " + std::to_string(line) + "\r";
    // A block has at most 239 bytes before the last line is added, and a line with a six-digit
    // number takes 12, so 251 is the most and the length byte does not overflow. The exchange
    // hands the text over and starts the next block empty.
    if (block.size() >= 240) blocks.push_back(std::exchange(block, ""));
  }
  const std::vector<uint8_t> bytes = ExtensionBody(blocks);
  test::MemorySource::Use(bytes);
  ReadComment();
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), CommentLineBudget);
  // The number in each line proves that the first lines were kept, in order and without gaps.
  for (size_t line = 0; line < lines.size(); ++line) ASSERT_EQ(lines[line], "line " + std::to_string(line));
  EXPECT_EQ(test::MemorySource::Position(), bytes.size() - 1);
}

}  // namespace
}  // namespace viewer
