// A fresh temporary folder mapped as drive C: for each test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine/dos/drives.h"
#include "platform/dos.h"

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates a host file (and its folders) under the root with these bytes.
  void WriteHostFile(const std::filesystem::path& relative, const std::string& bytes);
  void MakeHostFolder(const std::filesystem::path& relative);
  std::string ReadHostFile(const std::filesystem::path& relative);

  // Every entry FindFirst/FindNext give for a mask and attribute set.
  std::vector<dos::SearchRec> Search(const std::string& pathMask, uint8_t attributes);
  std::vector<std::string> SearchNames(const std::string& pathMask, uint8_t attributes);

  std::filesystem::path root;
};

// A case run with the kernel's walk beneath a folder and with the program's
// own, which kernels without it get.
class BothWalks : public DosTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override;
  void TearDown() override;
};
