// The start-up screen: banner, notice and the two menu lines.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

constexpr std::string_view Version = "0.1.0";

// Rows 1 and 2 on the console: product name and version, and a notice.
void WriteBanner();
// Rows 23 and 24, column 1, through the attribute-switch writer.
void WriteMenuLines();

}  // namespace shell
