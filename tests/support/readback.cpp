/*
 * Turns parts of a text screen and a folder's listing into plain strings that tests can compare.
 */
#include "support/readback.h"

#include <algorithm>

namespace testsupport {
namespace {

// The member pointer picks characters or attributes. Cells lie row by row: on 80 columns, row 25
// column 1 is index 24 * 80 + 0 = 1920.
std::string RowCells(const pc::TextScreen& screen, int row, int column, int count, uint8_t pc::TextCell::*field) {
  std::string s;
  for (int c = column; c < column + count; ++c) s += char(screen.cells[(row - 1) * screen.columns + c - 1].*field);
  return s;
}

}  // namespace

std::string RowText(const pc::TextScreen& screen, int row, int column, int count) {
  return RowCells(screen, row, column, count, &pc::TextCell::character);
}

std::string RowAttrs(const pc::TextScreen& screen, int row, int column, int count) {
  return RowCells(screen, row, column, count, &pc::TextCell::attribute);
}

std::vector<std::string> HostNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so sorting keeps comparisons stable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testsupport
