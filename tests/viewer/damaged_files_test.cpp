// The damaged GIF files of the regression set: every one must end its view.
#include <gtest/gtest.h>

#include <filesystem>

#include "display/display.h"
#include "gif_fixtures.h"
#include "view_fixture.h"

namespace viewer {
namespace {

class DamagedFiles : public test::ViewTest {};

TEST_F(DamagedFiles, EveryFileEndsItsView) {
  const std::filesystem::path folder = test::DamagedFolder();
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  size_t viewed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const bool result = View(test::ReadFile(entry.path())) != ViewEnding::Aborted;
    // A picture shown leaves its graphics mode on; an aborted view text mode.
    EXPECT_EQ(display::GraphicsActive, result) << entry.path().filename();
    EXPECT_EQ(machine->InTextMode(), !result) << entry.path().filename();
    display::LeaveGraphicsMode();
    ++viewed;
  }
  EXPECT_GT(viewed, 0u);
}

}  // namespace
}  // namespace viewer
