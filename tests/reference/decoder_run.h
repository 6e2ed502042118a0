// Runs one decoder over every image of a GIF file in memory the way the
// block loop does, and records everything of it that can be observed: each
// row handed to RowStepper with its screen row, each image's result and the
// stream position after it, and how the file ended. Two decoders behave alike
// when their runs are equal.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace viewer::reference {

using DecodeProc = int16_t (*)();

enum class Ending : uint8_t {
  Trailer,    // the trailer byte was read
  Failure,    // an image's decoding did not return DecodeDone: the view aborts
  EndOfFile,  // a byte was asked for past the end of the file
};

struct ImageRun {
  int16_t result = 0;
  size_t position = 0;    // in the file, after the decoder returned or the file ended
  size_t rows = 0;        // rows handed over
  uint64_t rowsHash = 0;  // of every row's screen row and stored pixels, in order
  bool operator==(const ImageRun&) const = default;
};

struct DecoderRun {
  std::vector<ImageRun> images;
  Ending ending = Ending::Trailer;
  size_t position = 0;  // in the file, where the run ended
  bool operator==(const DecoderRun&) const = default;
};

// The file is read as BufferedByteReader reads it, in blocks of blockSize
// bytes, with HeldBytes delivering what is left of the current block;
// blockSize 0 leaves HeldBytes unset. The picture is placed on a 1024 x 768
// screen; every pixel is translated through map.
DecoderRun RunDecoder(DecodeProc decode, std::span<const uint8_t> file, const std::array<uint8_t, 256>& map,
                      size_t blockSize);

// A PaletteMap that changes every value, so that a missing or doubled
// translation shows, and the identity.
const std::array<uint8_t, 256>& ShuffledMap();
const std::array<uint8_t, 256>& IdentityMap();

// The run in words, for failure messages.
std::string Describe(const DecoderRun& run);

}  // namespace viewer::reference
