/*
 * Runs the whole browser from a key script on a headless host, then checks the screens it left
 * behind. Each shot: token in the script writes the screen to a text file, read back once the
 * program has returned.
 */
#include "host/headless/headless.h"

#include <gtest/gtest.h>

#include <fstream>

#include "program_fixture.h"

namespace shell::test {
namespace {

// The first 25 lines of a text dump: the rows as characters.
std::vector<std::string> ShotRows(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> rows;
  for (std::string line; rows.size() < 25 && std::getline(in, line);) rows.push_back(line);
  return rows;
}

TEST_F(ProgramTest, AHeadlessKeyScriptWalksTheBrowser) {
  drive_.File("pics/one.gif", 10);
  drive_.File("pics/two.gif", 3000);
  drive_.File("top.gif", 10);
  // The dumps go beside the drive's folder, not in it, where the browser would list their folder.
  std::filesystem::path shots = drive_.Root().parent_path() / (drive_.Root().filename().string() + "-shots");
  std::filesystem::create_directories(shots);
  // Up goes from TOP to PICS; inside, the block starts on ONE and ends on TWO, and Home Enter
  // leaves through <..>.
  host::HeadlessHost headless("Up Enter shot:inside Ctrl-K b Down Ctrl-K Ctrl-K shot:block Home Enter shot:back Esc",
                              shots);
  headless.Attach(pc_);
  EXPECT_EQ(shell::RunProgram(), 0);
  EXPECT_TRUE(headless.ScriptDone());
  auto inside = ShotRows(shots / "inside.txt");
  auto block = ShotRows(shots / "block.txt");
  auto back = ShotRows(shots / "back.txt");
  // A dump that was not written reads as no rows, so the sizes are checked before any row is
  // indexed.
  ASSERT_EQ(inside.size(), 25u);
  ASSERT_EQ(block.size(), 25u);
  ASSERT_EQ(back.size(), 25u);
  EXPECT_NE(inside[4].find(" C:\\PICS\\*.GIF "), std::string::npos);
  EXPECT_TRUE(inside[5].starts_with("║  <..> ")) << inside[5];
  EXPECT_TRUE(inside[6].starts_with("║  ONE  ")) << inside[6];
  // The block from ONE to TWO is tagged with the diamond marker.
  EXPECT_TRUE(block[6].starts_with("║ ♦ONE")) << block[6];
  EXPECT_TRUE(block[7].starts_with("║ ♦TWO")) << block[7];
  EXPECT_NE(back[4].find(" C:\\*.GIF "), std::string::npos);
  EXPECT_TRUE(back[5].starts_with("║  <PICS>")) << back[5];
  std::filesystem::remove_all(shots);
}

}  // namespace
}  // namespace shell::test
