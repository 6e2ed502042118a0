// The tests' main: every test starts from the program and machine as a fresh
// process has them, and leaves them so (closing what it left open).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "machine/dos/trash.h"
#include "support/reset.h"

namespace {

class ResetAroundEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { testsupport::ResetProgramAndMachine(); }
  void OnTestEnd(const ::testing::TestInfo&) override { testsupport::ResetProgramAndMachine(); }
};

}  // namespace

// Files the tests delete go to a trash of their own, never the user's: the
// desktop's data folder is a fresh temporary folder for the whole process.
// GIO reads it and HOME once, at its first look at a trash: that look is
// taken here, before any test sets HOME to a folder of its own.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("gifdesk-tests-data-" + std::to_string(getpid()));
  std::filesystem::create_directories(data);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  dos::TrashUsable(data.string());
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAroundEachTest);
  const int status = RUN_ALL_TESTS();
  std::filesystem::remove_all(data);
  return status;
}
