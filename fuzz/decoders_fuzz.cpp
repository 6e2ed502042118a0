// libFuzzer target: the program's LZW decoder against the reference decoder
// over arbitrary bytes read as a GIF file, through the identity and a
// shuffled PaletteMap. Any difference in the rows handed over, a result, a
// stream position or the way the file ended aborts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "reference/decoder_run.h"
#include "reference/reference_decoder.h"
#include "viewer/lzw_decoder.h"
#include "viewer/view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace viewer::reference;
  // The file read in blocks as a view reads it, in odd blocks, a byte at a
  // time, or without HeldBytes: chosen by the input's length.
  static constexpr std::array<size_t, 4> blockSizes = {viewer::ReadBufferSize, 61, 1, 0};
  const std::span<const uint8_t> file(data, size);
  for (const auto* map : {&IdentityMap(), &ShuffledMap()}) {
    const DecoderRun expected = RunDecoder(DecodeImage, file, *map, 0);
    const DecoderRun actual = RunDecoder(viewer::DecodeImage, file, *map, blockSizes[size % blockSizes.size()]);
    if (actual != expected) {
      std::fprintf(stderr, "reference: %s\nprogram:   %s\n", Describe(expected).c_str(), Describe(actual).c_str());
      std::abort();
    }
  }
  return 0;
}
