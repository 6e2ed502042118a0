// The reference decoder, which the program's decoder must match in every
// observable respect: the rows handed to RowStepper, the result, and the bytes
// taken from ByteSource. Built for the tests, the fuzz targets and the
// benchmarks only.
#pragma once
#include <cstdint>

namespace viewer::reference {

// Decodes one image's data from ByteSource (one call per byte) into
// RowBuffer, translating every pixel through PaletteMap and calling
// RowStepper for every full row up to the image's last, after which the
// rest of the data is read undecoded; returns a DecodeResult.
int16_t DecodeImage();

}  // namespace viewer::reference
