/*
 * Plays a GIF held in memory through one decoder and collects what the decoder makes observable.
 * RunDecoder resets the viewer and display, points the hooks ByteSource, HeldBytes and RowStepper
 * at local functions, and lets ReadFile walk the blocks up to the trailer, a failed image or the
 * end of the data. The hooks take no context argument, so they share one file-level state, which
 * allows one run at a time.
 */
#include "reference/decoder_run.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "display/display.h"
#include "display/picture.h"
#include "viewer/gif_stream.h"
#include "viewer/placement.h"
#include "viewer/view.h"
#include "viewer/viewer.h"

namespace viewer::reference {

namespace {

// Thrown by the byte source when a byte past the end is asked for.
struct FileEnded {};

// The file being read and the run being recorded.
struct RunState {
  std::span<const uint8_t> file;
  size_t position = 0;
  // Bytes from position up to here count as held; when the two are equal, the next NextByte opens
  // a new block.
  size_t blockEnd = 0;  // the end of the block last read
  size_t blockSize = 0;
  bool decoding = false;  // inside an image's decoding
  DecoderRun run;
};
RunState state;

// Opens the next block only when a byte is wanted and the current one is used up. A block size of
// 0 counts as 1, so each byte is then a block of its own.
uint8_t NextByte() {
  if (state.position == state.blockEnd) {
    if (state.position == state.file.size()) throw FileEnded{};
    state.blockEnd = std::min(state.file.size(), state.position + std::max<size_t>(state.blockSize, 1));
  }
  return state.file[state.position++];
}

// Gives at most what the current block still holds and never opens another: at position 10 of a
// block ending at 16, a request for 10 bytes yields 6, and at 16 it yields 0.
uint16_t HeldFileBytes(uint8_t* to, uint16_t count) {
  const size_t taken = std::min<size_t>(count, state.blockEnd - state.position);
  std::memcpy(to, state.file.data() + state.position, taken);
  state.position += taken;
  return uint16_t(taken);
}

// FNV-1a, 64 bits.
uint64_t Hash(uint64_t hash, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3u;
  return hash;
}

// Hashes the screen row before the pixels, so the same pixels on another row give another hash.
// RowCursor must be read before AdvanceRow moves it on.
void RecordRow() {
  ImageRun& image = state.run.images.back();
  const uint8_t screenRow[2] = {uint8_t(RowCursor.Row), uint8_t(RowCursor.Row >> 8)};
  image.rowsHash = Hash(image.rowsHash, screenRow, sizeof screenRow);
  image.rowsHash =
      Hash(image.rowsHash, display::RowBuffer.data(), std::min(ImageDescriptor.ImageWidth, display::RowBufferSize));
  ++image.rows;
  AdvanceRow();
}

void SkipSubBlocks() {
  SubBlock scratch;
  while (ReadSubBlock(scratch)) {
  }
}

// The block loop's reading of the file; returns how it ended.
Ending ReadFile(DecodeProc decode) {
  ReadSignature();
  ReadScreenDescriptor();
  for (;;) {
    switch (ByteSource()) {
      case 0x2C: {
        ReadImageDescriptor();
        PlaceImage();
        // Pushed before decoding, because RecordRow and the end-of-file handler both write to the
        // last image.
        state.run.images.push_back({0, 0, 0, 0xCBF29CE484222325u});
        state.decoding = true;
        const int16_t result = decode();
        state.decoding = false;
        state.run.images.back().result = result;
        state.run.images.back().position = state.position;
        if (result != 0) return Ending::Failure;
        break;
      }
      case 0x21:
        ByteSource();
        SkipSubBlocks();
        break;
      case 0x3B: return Ending::Trailer;
      // Any other byte is passed over, and the loop tries the next one as a block start.
      default: break;
    }
  }
}

}  // namespace

DecoderRun RunDecoder(DecodeProc decode, std::span<const uint8_t> file, const std::array<uint8_t, 256>& map,
                      size_t blockSize) {
  ResetViewerState();
  display::ResetDisplayState();
  display::DisplayState.ScreenWidth = 1024;
  display::DisplayState.ScreenHeight = 768;
  display::PaletteMap = map;
  state = {file, 0, 0, blockSize, false, {}};
  ByteSource = NextByte;
  HeldBytes = blockSize != 0 ? HeldFileBytes : nullptr;
  RowStepper = RecordRow;
  try {
    state.run.ending = ReadFile(decode);
  } catch (const FileEnded&) {
    state.run.ending = Ending::EndOfFile;
    // Still set only when the exception came out of decode; an end between images leaves the last
    // image's position as it was.
    if (state.decoding) state.run.images.back().position = state.position;
  }
  state.run.position = state.position;
  DecoderRun run = std::move(state.run);
  // Drops the span, which points into the caller's bytes.
  state = {};
  ResetViewerState();
  return run;
}

const std::array<uint8_t, 256>& ShuffledMap() {
  static const std::array<uint8_t, 256> map = [] {
    std::array<uint8_t, 256> values{};
    // Modulo 256 this is a permutation without fixed points: 0 becomes 3, and 3 becomes 24, so
    // translating twice shows too.
    for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t(i * 7 + 3);
    return values;
  }();
  return map;
}

const std::array<uint8_t, 256>& IdentityMap() {
  static const std::array<uint8_t, 256> map = [] {
    std::array<uint8_t, 256> values{};
    std::iota(values.begin(), values.end(), uint8_t(0));
    return values;
  }();
  return map;
}

std::string Describe(const DecoderRun& run) {
  // Indexed by Ending, so the order must follow the enum.
  static constexpr const char* endings[] = {"trailer", "failure", "end of file"};
  std::string text = std::string(endings[size_t(run.ending)]) + " at " + std::to_string(run.position) + ";";
  for (const ImageRun& image : run.images) {
    text += " [result " + std::to_string(image.result) + ", at " + std::to_string(image.position) + ", " +
            std::to_string(image.rows) + " rows, hash " + std::to_string(image.rowsHash) + "]";
  }
  return text;
}

}  // namespace viewer::reference
