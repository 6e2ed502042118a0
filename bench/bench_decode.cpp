// DecodeImage and the reference decoder against giflib's DGifGetLine on the
// same photo-like pictures, all from memory: ours into RowBuffer with a row
// writer that does nothing, giflib's into a line buffer.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/picture.h"
#include "gif_encoder.h"
#include "reference/reference_decoder.h"
#include "viewer/gif_stream.h"
#include "viewer/lzw_decoder.h"
#include "viewer/view.h"

namespace {

// Times three GIF decoders on the same pictures held in memory and reports pixels per second for
// each. The pictures are built once, and an initializer at the end registers every picture with
// all three benchmarks before main runs. The two viewer decoders take no arguments, so Decode
// gives them their input through global hooks that share one read pointer. giflib opens the whole
// file from its first byte instead, so its times also cover parsing the header and closing the
// file.
struct Picture {
  const char* name;
  std::vector<uint8_t> bytes;
  size_t imageData;  // offset of the code-size byte
  uint16_t width, height;
};

// The samples of the same names, made by the same encoder calls.
const std::vector<Picture>& Pictures() {
  // Built on the first call and never changed afterwards, so the registered benchmarks can keep
  // pointers to its elements.
  static const std::vector<Picture> pictures = [] {
    std::vector<Picture> list;
    // The offset holds only for this layout: 13 + 768 + 10 = 791. An extension block before the
    // image or a smaller palette would move the code-size byte.
    const auto add = [&](const char* name, uint16_t w, uint16_t h, bool interlaced, uint32_t seed) {
      std::vector<uint8_t> bytes = tools::PhotoFile(w, h, interlaced, seed);
      // Header, 256-entry global table, image introducer and descriptor.
      list.push_back({name, std::move(bytes), 13 + 768 + 10, w, h});
    };
    add("photo1k.gif", 1024, 768, false, 4);
    add("photo800.gif", 800, 600, false, 3);
    add("inter640.gif", 640, 480, true, 2);
    return list;
  }();
  return pictures;
}

// Both hooks below advance this one pointer, so single bytes and blocks come from the same stream
// in order.
const uint8_t* sourceByte = nullptr;
uint8_t NextByte() { return *sourceByte++; }
uint16_t HeldMemory(uint8_t* to, uint16_t count) {
  std::memcpy(to, sourceByte, count);
  sourceByte += count;
  return count;
}
void IgnoreRow() {}

// One image's decoding from memory by decode (DecodeImage or the reference).
void Decode(benchmark::State& state, const Picture* picture, int16_t (*decode)()) {
  std::iota(display::PaletteMap.begin(), display::PaletteMap.end(), uint8_t(0));
  // Set by hand because decoding starts at the code-size byte, past the descriptor in the file.
  viewer::ImageDescriptor = {0, 0, picture->width, picture->height};
  viewer::ByteSource = NextByte;
  viewer::HeldBytes = HeldMemory;
  viewer::RowStepper = IgnoreRow;
  for (auto _ : state) {
    // Each decode uses up the stream, so every iteration must rewind it.
    sourceByte = picture->bytes.data() + picture->imageData;
    if (decode() != viewer::DecodeDone) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(display::RowBuffer.data());
  }
  const double pixels = double(picture->width) * picture->height;
  state.counters["pixels_per_second"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecodeImage(benchmark::State& state, const Picture* picture) { Decode(state, picture, viewer::DecodeImage); }
void BM_ReferenceDecode(benchmark::State& state, const Picture* picture) {
  Decode(state, picture, viewer::reference::DecodeImage);
}

struct MemoryFile {
  const std::vector<uint8_t>* bytes;
  size_t position;
};

int ReadMemory(GifFileType* gif, GifByteType* to, int count) {
  auto* file = static_cast<MemoryFile*>(gif->UserData);
  // Clamped to what is left: with 100 bytes remaining, a request for 256 gets 100, and the next
  // one gets 0.
  const size_t n = std::min<size_t>(size_t(count), file->bytes->size() - file->position);
  std::memcpy(to, file->bytes->data() + file->position, n);
  file->position += n;
  return int(n);
}

void BM_GiflibDecode(benchmark::State& state, const Picture* picture) {
  std::vector<GifPixelType> line(picture->width);
  for (auto _ : state) {
    MemoryFile file{&picture->bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&file, ReadMemory, &error);
    GifRecordType type;
    if (gif == nullptr || DGifGetRecordType(gif, &type) != GIF_OK || type != IMAGE_DESC_RECORD_TYPE ||
        DGifGetImageDesc(gif) != GIF_OK) {
      state.SkipWithError("giflib could not open the picture");
      break;
    }
    // Rows arrive in the order stored, so an interlaced picture is not put back in order here.
    for (int row = 0; row < picture->height; ++row) {
      if (DGifGetLine(gif, line.data(), picture->width) != GIF_OK) state.SkipWithError("giflib decode failed");
      benchmark::DoNotOptimize(line.data());
    }
    DGifCloseFile(gif, &error);
  }
  const double pixels = double(picture->width) * picture->height;
  state.counters["pixels_per_second"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
}

const bool registered = [] {
  for (const Picture& picture : Pictures()) {
    benchmark::RegisterBenchmark((std::string("BM_DecodeImage/") + picture.name).c_str(), BM_DecodeImage, &picture);
    benchmark::RegisterBenchmark((std::string("BM_ReferenceDecode/") + picture.name).c_str(), BM_ReferenceDecode,
                                 &picture);
    benchmark::RegisterBenchmark((std::string("BM_GiflibDecode/") + picture.name).c_str(), BM_GiflibDecode, &picture);
  }
  return true;
}();

}  // namespace
