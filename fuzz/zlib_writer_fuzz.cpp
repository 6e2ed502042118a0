// libFuzzer target: the PNG writer's compression over arbitrary data. The
// first byte sets the length of the blocks the data is handed over in (1 to
// the largest, so that runs go on across blocks of every length); the rest
// is the data. Its stream inflates, through zlib's own inflate, to the data,
// and is never much larger than the data stored.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/headless/deflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size == 0) return 0;
  const size_t blockBytes = input[0] == 0 ? host::ZlibWriter::kBlockBytes
                                          : std::min(host::ZlibWriter::kBlockBytes, size_t(input[0]) * input[0]);
  const uint8_t* const data = input + 1;
  const size_t length = size - 1;
  host::ZlibWriter writer(length);
  size_t at = 0;
  do {
    const size_t count = std::min(blockBytes, length - at);
    std::copy_n(data + at, count, writer.Block());
    at += count;
    writer.Compress(count, at == length);
  } while (at != length);
  const std::vector<uint8_t> stream = std::move(writer).Stream();
  // A block takes at most 42 bits more than its data (stored); the stream's
  // header and Adler-32 6 bytes.
  const size_t blocks = length / blockBytes + 1;
  if (stream.size() > 2 + length + (42 * blocks + 7) / 8 + 4) std::abort();
  std::vector<uint8_t> inflated(length + 1);
  uLongf inflatedLength = inflated.size();
  if (uncompress(inflated.data(), &inflatedLength, stream.data(), stream.size()) != Z_OK) std::abort();
  if (inflatedLength != length || !std::equal(data, data + length, inflated.begin())) std::abort();
  return 0;
}
