// Compression of a picture's rows for PNG, fast: a zlib stream (RFC 1950)
// of one deflate block (RFC 1951) whose Huffman codes are made for the data
// and whose only matches are runs of the byte before; stored blocks where
// those would come out larger.
#pragma once
#include <cstdint>
#include <span>

namespace host {

// The most bytes ZlibStream writes for data of size bytes.
size_t ZlibStreamBound(size_t size);
// Writes the data's stream to out, which has room for ZlibStreamBound of
// its size; returns the stream's length.
size_t ZlibStream(std::span<const uint8_t> data, uint8_t* out);

}  // namespace host
