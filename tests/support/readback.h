// Reading back what a test left behind: a row of the text screen, the names
// in a host folder.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "machine/pc/pc.h"

namespace testsupport {

// count cells of row from column (both 1-based), as characters or as attributes.
std::string RowText(const pc::TextScreen& screen, int row, int column = 1, int count = 80);
std::string RowAttrs(const pc::TextScreen& screen, int row, int column = 1, int count = 80);

// The names in a host folder, sorted.
std::vector<std::string> HostNames(const std::filesystem::path& folder);

}  // namespace testsupport
