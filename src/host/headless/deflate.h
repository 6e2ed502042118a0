// Compression of a picture's rows for PNG, fast: a zlib stream (RFC 1950)
// of deflate blocks (RFC 1951), each with Huffman codes made for its own
// data (a picture's colours change from one area to the next), whose only
// matches are runs of the byte before; a block is stored where those would
// come out larger. The data is handed over a block at a time and the stream
// can be taken as it grows, so that neither need be held whole.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace host {

class ZlibWriter {
 public:
  static constexpr size_t kBlockBytes = 16384;
  // Room is kept for the stream of about expected bytes of data (or for
  // as much of it as is held before it is taken).
  explicit ZlibWriter(size_t expected);
  // The next block's data goes here, up to kBlockBytes.
  uint8_t* Block() { return &block_[1]; }
  // Compresses the count bytes put at Block(); the last block ends the
  // stream.
  void Compress(size_t count, bool last);
  // The stream's whole bytes made since they were last taken; all of it
  // once the last block is compressed.
  std::span<const uint8_t> Made() const { return stream_; }
  // Gives Made's room to the bytes that follow.
  void Taken() { stream_.clear(); }
  // The stream, once the last block is compressed.
  std::vector<uint8_t> Stream() &&;

 private:
  static constexpr size_t kSpare = 8;
  // The byte before the block, the block, and bytes to spare past it that
  // the coder may read.
  std::array<uint8_t, 1 + kBlockBytes + 3> block_{};
  bool first_ = true;
  std::vector<uint8_t> stream_;
  uint64_t pending_ = 0;  // bits of the stream's last byte begun
  int filled_ = 0;
  uint32_t adler_ = 1;  // Adler-32's start
};

}  // namespace host
