// Screenshots: the scan-out as PNG and the text screen as characters and
// attributes.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "machine/pc/pc.h"

namespace host {

// Writes the frame as a PNG, compressed fast: indexed when it has at most 256
// colours, as the PC's screens have (the DAC is the palette), else 8-bit
// RGB. Throws std::runtime_error on failure.
void WritePng(const pc::Frame& frame, const std::filesystem::path& file);
// The same for colour numbers, always indexed: the frame's palette, up to
// the highest number used, is the PNG's. A number past the palette is an
// error. Rows are compressed and written as they are read, so that neither
// the picture nor its compressed data is held whole.
void WritePng(const pc::IndexedRows& rows, const std::filesystem::path& file);

// The rows of characters as UTF-8, one line per row with trailing blanks
// kept, an empty line, then the same rows as attributes, two hex digits per
// cell.
std::string TextDump(const pc::TextScreen& text);

// NAME.png in folder, and NAME.txt too when the PC is in a text mode.
void WriteShot(const pc::Pc& pc, const std::filesystem::path& folder, std::string_view name);

}  // namespace host
