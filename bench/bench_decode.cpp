// DecodeImage and the reference decoder against giflib's DGifGetLine on the
// same pictures of each kind, all from memory: ours into RowBuffer with a row
// writer that does nothing, giflib's into a line buffer. The kinds: photos,
// whose strings are long; noise and ordered dither, about one pixel per code;
// small pictures, where the set-up of each image counts; an animation of many
// small frames; a picture wider than RowBuffer; and a 1x1 picture whose data
// goes on for 4 G pixels, which is skipped after its one row.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <array>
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

struct ImageAt {
  size_t data;  // offset of the code-size byte
  uint16_t width, height;
};

struct Picture {
  std::string name;
  std::vector<uint8_t> bytes;
  std::vector<ImageAt> images;
  double pixels = 0;  // of all its images
};

// Steps over a run of data sub-blocks from at; returns the offset after its terminator.
size_t SkipSubBlocks(const std::vector<uint8_t>& bytes, size_t at) {
  while (bytes[at] != 0) at += size_t(bytes[at]) + 1;
  return at + 1;
}

// Where a well-formed file's images and their data are.
std::vector<ImageAt> ImagesOf(const std::vector<uint8_t>& bytes) {
  const auto tableSize = [](uint8_t flags) { return flags & 0x80 ? size_t(3) << ((flags & 7) + 1) : 0; };
  std::vector<ImageAt> images;
  size_t at = 13 + tableSize(bytes[10]);
  while (bytes[at] != 0x3B) {
    if (bytes[at] == 0x21) {
      at = SkipSubBlocks(bytes, at + 2);
      continue;
    }
    const uint16_t width = uint16_t(bytes[at + 5] | bytes[at + 6] << 8);
    const uint16_t height = uint16_t(bytes[at + 7] | bytes[at + 8] << 8);
    at += 10 + tableSize(bytes[at + 9]);
    images.push_back({at, width, height});
    at = SkipSubBlocks(bytes, at + 1);
  }
  return images;
}

// Every value alike likely: one pixel per code.
std::vector<uint8_t> NoisePixels(uint16_t width, uint16_t height) {
  std::vector<uint8_t> pixels(size_t(width) * height);
  uint32_t state = 12345;
  for (uint8_t& pixel : pixels) {
    state = state * 1664525u + 1013904223u;
    pixel = uint8_t(state >> 24);
  }
  return pixels;
}

// Smooth colours with a fine grain, as a photo's, through an 8x8 ordered
// dither onto the 8 x 8 x 4 levels of a 3-3-2 palette of 256 colours.
std::vector<uint8_t> DitheredPixels(uint16_t width, uint16_t height) {
  std::vector<uint8_t> pixels(size_t(width) * height);
  uint32_t state = 6789;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The 8x8 Bayer threshold, from the bits of x and of x ^ y interleaved.
      const int a = x & 7, b = (x ^ y) & 7;
      const int bayer = (b & 1) << 5 | (a & 1) << 4 | (b & 2) << 2 | (a & 2) << 1 | (b & 4) >> 1 | (a & 4) >> 2;
      const std::array<int, 3> colour = {x * 255 / width, y * 255 / height, 255 - (x + y) * 255 / (width + height)};
      const std::array<int, 3> bits = {3, 3, 2};
      uint8_t index = 0;
      for (size_t k = 0; k < 3; ++k) {
        state = state * 1664525u + 1013904223u;
        const int levels = 1 << bits[k];
        const int grain = int(state >> 22) - 512;
        const int level = (colour[k] * (levels - 1) + grain + bayer * 4) / 256;
        index = uint8_t(index << bits[k] | std::clamp(level, 0, levels - 1));
      }
      pixels[size_t(y) * width + size_t(x)] = index;
    }
  }
  return pixels;
}

// An animation of frames of width x height, with a graphic control before each.
tools::File Frames(uint16_t count, uint16_t width, uint16_t height) {
  tools::File file;
  file.width = 320;
  file.height = 200;
  file.globalTable = tools::PhotoPalette();
  file.blocks.emplace_back(tools::LoopingExtension(0));
  for (uint16_t k = 0; k < count; ++k) {
    file.blocks.emplace_back(tools::GraphicControlExtension({1, 4, -1}));
    tools::Image image;
    image.left = uint16_t(k * 9 % (320 - width));
    image.top = uint16_t(k * 5 % (200 - height));
    image.width = width;
    image.height = height;
    image.pixels = tools::PhotoPixels(width, height, k + 1u);
    file.blocks.emplace_back(std::move(image));
  }
  return file;
}

// A 1x1 picture whose data goes on for 1.6 MB: a run that fills the table,
// then its longest string, 3,839 pixels a code, to 4 G pixels in all.
tools::File ExpandingData() {
  std::vector<std::pair<uint16_t, uint8_t>> codes = {{256, 9}, {0, 9}};
  uint8_t width = 9;
  for (uint16_t code = 258; code < 4096; ++code) {
    codes.emplace_back(code, width);
    if (code + 1u > (1u << width) - 1 && width < 12) ++width;
  }
  codes.insert(codes.end(), 1'070'000, {4095, 12});
  codes.emplace_back(257, 12);
  tools::Raw image{{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 8}};
  const std::vector<uint8_t> data = tools::SubBlocks(tools::PackCodes(codes), {255});
  image.bytes.insert(image.bytes.end(), data.begin(), data.end());
  tools::File file;
  file.width = file.height = 1;
  file.globalTable = tools::PhotoPalette();
  file.blocks.emplace_back(std::move(image));
  return file;
}

const std::vector<Picture>& Pictures() {
  static const std::vector<Picture> pictures = [] {
    std::vector<Picture> list;
    const auto add = [&](const char* name, const tools::File& file) {
      Picture picture{name, tools::Encode(file), {}};
      picture.images = ImagesOf(picture.bytes);
      for (const ImageAt& image : picture.images) picture.pixels += double(image.width) * image.height;
      list.push_back(std::move(picture));
    };
    const auto photo = [](uint16_t w, uint16_t h, bool interlaced, uint32_t seed) {
      return tools::OneImage(w, h, tools::PhotoPalette(), tools::PhotoPixels(w, h, seed), interlaced);
    };
    // The samples of these names, made by the same encoder calls.
    add("photo1k.gif", photo(1024, 768, false, 4));
    add("photo800.gif", photo(800, 600, false, 3));
    add("inter640.gif", photo(640, 480, true, 2));
    add("noise640.gif", tools::OneImage(640, 480, tools::PhotoPalette(), NoisePixels(640, 480)));
    add("dither640.gif", tools::OneImage(640, 480, std::vector<tools::Rgb>(256), DitheredPixels(640, 480)));
    add("small16x16.gif", photo(16, 16, false, 5));
    add("small48x48.gif", photo(48, 48, false, 6));
    add("small120x80.gif", photo(120, 80, false, 7));
    add("small160x120.gif", photo(160, 120, false, 8));
    add("frames25x64x48.gif", Frames(25, 64, 48));
    add("wide4000.gif", photo(4000, 300, false, 9));
    add("expanding1x1.gif", ExpandingData());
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

// Every image of a picture decoded from memory by decode (DecodeImage or the reference).
void Decode(benchmark::State& state, const Picture* picture, int16_t (*decode)()) {
  std::iota(display::PaletteMap.begin(), display::PaletteMap.end(), uint8_t(0));
  viewer::ByteSource = NextByte;
  viewer::HeldBytes = HeldMemory;
  viewer::RowStepper = IgnoreRow;
  for (auto _ : state) {
    for (const ImageAt& image : picture->images) {
      viewer::ImageDescriptor = {0, 0, image.width, image.height};
      sourceByte = picture->bytes.data() + image.data;
      if (decode() != viewer::DecodeDone) state.SkipWithError("decode failed");
    }
    benchmark::DoNotOptimize(display::RowBuffer.data());
  }
  state.counters["pixels_per_second"] =
      benchmark::Counter(picture->pixels, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bits_per_pixel"] = double(picture->bytes.size() * 8) / picture->pixels;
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

// giflib's reading of one image's lines; false when it fails.
bool GiflibImage(GifFileType* gif, std::vector<GifPixelType>& line) {
  if (DGifGetImageDesc(gif) != GIF_OK) return false;
  const int width = gif->Image.Width;
  line.resize(size_t(width));
  for (int row = 0; row < gif->Image.Height; ++row) {
    if (DGifGetLine(gif, line.data(), width) != GIF_OK) return false;
    benchmark::DoNotOptimize(line.data());
  }
  return true;
}

bool GiflibSkipExtension(GifFileType* gif) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
  }
  return true;
}

void BM_GiflibDecode(benchmark::State& state, const Picture* picture) {
  std::vector<GifPixelType> line;
  for (auto _ : state) {
    MemoryFile file{&picture->bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&file, ReadMemory, &error);
    bool read = gif != nullptr;
    for (GifRecordType type = UNDEFINED_RECORD_TYPE; read && type != TERMINATE_RECORD_TYPE;) {
      read = DGifGetRecordType(gif, &type) == GIF_OK && (type == IMAGE_DESC_RECORD_TYPE  ? GiflibImage(gif, line)
                                                         : type == EXTENSION_RECORD_TYPE ? GiflibSkipExtension(gif)
                                                                                         : true);
    }
    if (!read) state.SkipWithError("giflib could not read the picture");
    if (gif != nullptr) DGifCloseFile(gif, &error);
  }
  state.counters["pixels_per_second"] =
      benchmark::Counter(picture->pixels, benchmark::Counter::kIsIterationInvariantRate);
}

const bool registered = [] {
  for (const Picture& picture : Pictures()) {
    benchmark::RegisterBenchmark(("BM_DecodeImage/" + picture.name).c_str(), BM_DecodeImage, &picture);
    benchmark::RegisterBenchmark(("BM_ReferenceDecode/" + picture.name).c_str(), BM_ReferenceDecode, &picture);
    benchmark::RegisterBenchmark(("BM_GiflibDecode/" + picture.name).c_str(), BM_GiflibDecode, &picture);
  }
  return true;
}();

}  // namespace
