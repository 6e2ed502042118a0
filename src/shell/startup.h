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

// Row 1 on the console: product name and version; row 2 the browser's
// further commands (rename, new folder, order, search, information, read
// again, help) through the attribute-switch writer.
void WriteBanner();
// Rows 23 and 24, column 1, through the attribute-switch writer.
void WriteMenuLines();
// The command of the menu label at a 1-based row and column (the list's
// click procedure): View, Copy, Move, Delete and Tag on row 23, the tagged
// commands on row 24, those of row 2 (each with the words after its key);
// CmdNone elsewhere.
uint8_t MenuCommandAt(uint8_t row, uint8_t column);
// The continuation of the "Video found" line for the VESA driver:
// " (" signature, version, the adapter maker's text ")".
std::string VesaDescription();

}  // namespace shell
