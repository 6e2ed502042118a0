// The tests' main: every test starts from the program and machine as a fresh
// process has them, and leaves them so (closing what it left open).
#include <gtest/gtest.h>

#include "support/reset.h"

namespace {

class ResetAroundEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { testsupport::ResetProgramAndMachine(); }
  void OnTestEnd(const ::testing::TestInfo&) override { testsupport::ResetProgramAndMachine(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAroundEachTest);
  return RUN_ALL_TESTS();
}
