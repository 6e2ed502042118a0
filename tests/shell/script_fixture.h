// The whole program run headless on a key script, as `gifdesk --keys` runs
// it, over a temporary drive C:; the text shots are read back by name.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/headless.h"
#include "machine/pc/cp437.h"
#include "program_fixture.h"

namespace shell::test {

class ScriptTest : public ProgramTest {
 protected:
  ScriptTest() : shots_(drive_.Root().string() + "-shots") { std::filesystem::create_directories(shots_); }
  ~ScriptTest() override { std::filesystem::remove_all(shots_); }

  void RunScript(std::string_view script) {
    host::HeadlessHost headless(script, shots_);
    headless.Attach(pc_);
    EXPECT_EQ(shell::RunProgram(), 0);
    EXPECT_TRUE(headless.ScriptDone());
    pc_.SetHost(&host_);
  }

  // Row (1-based) of a shot's text dump as it is written, in UTF-8; and back
  // in code page 437, one byte a column ('?' for the glyphs of the control
  // characters, such as the tag's diamond).
  std::string ShotLine(const std::string& shot, int row) const {
    std::ifstream in(shots_ / (shot + ".txt"));
    std::string line;
    for (int n = 0; n < row && std::getline(in, line);) ++n;
    return line;
  }
  std::string ShotRow(const std::string& shot, int row) const { return pc::Utf8ToCp437(ShotLine(shot, row), '?'); }
  // Entry n of the browser's list in a shot: its 18 columns.
  std::string ShotEntry(const std::string& shot, int n) const {
    return ShotRow(shot, 6 + (n - 1) % 16).substr(1 + 18 * size_t((n - 1) / 16), 18);
  }
  // The attribute of a shot's cell; the dump's attribute rows follow its 25
  // character rows and a blank line, two hexadecimal digits a cell.
  uint8_t ShotAttr(const std::string& shot, int row, int column) const {
    std::ifstream in(shots_ / (shot + ".txt"));
    std::string line;
    for (int n = 0; n < 26 + row && std::getline(in, line);) ++n;
    return uint8_t(std::stoi(line.substr(2 * size_t(column - 1), 2), nullptr, 16));
  }
  uint8_t ShotEntryAttr(const std::string& shot, int n) const {
    return ShotAttr(shot, 6 + (n - 1) % 16, 2 + 18 * ((n - 1) / 16));
  }
  int ErrorTones() const {
    int n = 0;
    for (const pc::ToneRecord& tone : pc_.Tones()) n += tone.hertz == 700 && tone.lengthMs == 100;
    return n;
  }

  std::filesystem::path shots_;
};

}  // namespace shell::test
