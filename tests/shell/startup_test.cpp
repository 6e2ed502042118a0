/*
 * Checks the text that shell::VesaDescription builds from a VESA information block whose maker
 * string lies in far memory.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include "display/display.h"
#include "platform/farmem.h"
#include "support/test_pc.h"

namespace {

TEST(VesaLine, ContinuesWithSignatureVersionAndTheMakersText) {
  testsupport::TestPc machine;
  auto& info = display::VesaInfo;
  // Words are stored low byte first: 02 01 reads as version 1.2, and 10 00 00 20 as the far
  // pointer 2000:0010.
  const uint8_t block[] = {'V', 'E', 'S', 'A', 0x02, 0x01, 0x10, 0x00, 0x00, 0x20};
  std::copy(std::begin(block), std::end(block), info.begin());
  const std::string maker = "Maker VGA BIOS";
  for (size_t i = 0; i <= maker.size(); ++i)
    platform::WriteFar(0x2000, uint16_t(0x10 + i), i < maker.size() ? maker[i] : 0);
  EXPECT_EQ(shell::VesaDescription(), " (VESA 1.2 Maker VGA BIOS)");
}

}  // namespace
