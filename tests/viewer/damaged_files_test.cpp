// Damaged GIF files collected elsewhere: every one must end its view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "display/display.h"
#include "view_fixture.h"

namespace viewer {
namespace {

// The shared corpus beside the repository; GIFDESK_DAMAGED_DIR names another.
std::filesystem::path DamagedFolder() {
  const char* other = std::getenv("GIFDESK_DAMAGED_DIR");
  return other != nullptr ? std::filesystem::path(other) : std::filesystem::path("../shared/corpus/damaged");
}

class DamagedFiles : public test::ViewTest {};

TEST_F(DamagedFiles, EveryFileEndsItsView) {
  const std::filesystem::path folder = DamagedFolder();
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no damaged corpus at " << folder;
  size_t viewed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const bool result = View(bytes);
    // True leaves the picture's graphics mode on; false leaves text mode.
    EXPECT_EQ(display::GraphicsActive, result) << entry.path().filename();
    EXPECT_EQ(machine->InTextMode(), !result) << entry.path().filename();
    display::LeaveGraphicsMode();
    ++viewed;
  }
  EXPECT_GT(viewed, 0u);
}

}  // namespace
}  // namespace viewer
