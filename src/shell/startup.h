// Start-up: the chipset choice and the start-up screen.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "generated/version.h"

namespace shell {

// Settles ChipsetId from the SVGA variable (upper-cased into SvgaSetting),
// or by detection when it is empty.
void ChooseChipset();

// Rows 1 and 2 on the console: product name and version, and a notice.
void WriteBanner();
// Rows 23 and 24, column 1, through the attribute-switch writer.
void WriteMenuLines();
// The continuation of the "Video found" line for the VESA driver:
// " (" signature, version, the adapter maker's text ")".
std::string VesaDescription();

}  // namespace shell
