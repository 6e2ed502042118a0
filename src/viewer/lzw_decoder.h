// The LZW decoder of GIF image data.
#pragma once
#include <cstdint>

namespace viewer {

// One table entry for each 12-bit code.
constexpr uint16_t LzwTableSize = 4096;

enum DecodeResult : int16_t { DecodeDone = 0, BadCodeSize = -1, NoTableMemory = -2 };

// Decodes one image's data from ByteSource (and its bulk entry HeldBytes)
// into RowBuffer, translating every pixel through PaletteMap and calling
// RowStepper for every full row. Once the image's last row has been handed
// over, the rest of its data is read up to the terminator and not decoded.
int16_t DecodeImage();

}  // namespace viewer
