// The BIOS data area at segment 0040h: the offsets of the fields the video
// BIOS keeps there, named as the BIOS listings name them. The machine's BIOS
// keeps them; the program reads them where a real program does.
#pragma once
#include <cstdint>

namespace platform::bda {

constexpr uint16_t Segment = 0x0040;

constexpr uint16_t EquipFlag = 0x10;   // word: the equipment; bits 4-5 the initial video mode
constexpr uint16_t CrtMode = 0x49;     // byte: the current video mode
constexpr uint16_t CrtCols = 0x4A;     // word: character columns
constexpr uint16_t CrtLen = 0x4C;      // word: bytes of one page
constexpr uint16_t CrtStart = 0x4E;    // word: the active page's offset in video memory
constexpr uint16_t CursorPosn = 0x50;  // 8 words: each page's cursor, the row in the high byte
constexpr uint16_t CursorMode = 0x60;  // word: the cursor's end line (low byte) and start line
constexpr uint16_t ActivePage = 0x62;  // byte
constexpr uint16_t Addr6845 = 0x63;    // word: the CRT controller's index port, 3B4h or 3D4h
constexpr uint16_t CrtModeSet = 0x65;  // byte: the CGA mode control register's value
constexpr uint16_t CrtPalette = 0x66;  // byte: the CGA colour select register's value
constexpr uint16_t Rows = 0x84;        // byte: character rows less one (EGA and later)
constexpr uint16_t Points = 0x85;      // word: scan lines of a character
constexpr uint16_t Info = 0x87;        // byte: bit 7 memory kept at the mode set, bit 0 no cursor emulation
constexpr uint16_t Info3 = 0x88;       // byte: the feature bits and the adapter's switches
constexpr uint16_t VgaFlags = 0x89;    // byte: the VGA's mode set options; bit 3 no default palette

}  // namespace platform::bda
