// A small GIF encoder for fixtures, benchmarks and the sample pictures. It
// writes GIF87a/GIF89a with a chosen code size, sub-block lengths, interlace,
// clear-code policy, several images with local colour tables, comments and
// other extensions, and can leave out the parts a damaged file lacks.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tools {

using Rgb = std::array<uint8_t, 3>;

enum class WhenFull {
  Clear,  // a clear code as soon as all 4096 entries are taken
  Keep,   // go on with 12-bit codes and the full table
};

struct LzwOptions {
  uint8_t codeSize = 8;                       // the minimum code size, 2 to 8
  std::vector<uint8_t> subBlockLengths{255};  // cycled; each 1 to 255
  bool clearAtStart = true;
  WhenFull whenFull = WhenFull::Clear;
  bool endCode = true;
  bool terminator = true;
};

struct Image {
  uint16_t left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height, top row first
  std::vector<Rgb> localTable;  // empty: none; else 2, 4, ... 256 entries
  bool interlaced = false;
  LzwOptions lzw;
};

struct Comment {
  std::string text;
  std::vector<uint8_t> subBlockLengths{255};
};

struct Extension {
  uint8_t label = 0xFF;
  std::vector<std::string> subBlocks;
};

// Bytes written as they are, between blocks.
struct Raw {
  std::vector<uint8_t> bytes;
};

using Block = std::variant<Image, Comment, Extension, Raw>;

struct File {
  std::string version = "89a";
  uint16_t width = 0, height = 0;
  std::vector<Rgb> globalTable;  // empty: none
  uint8_t background = 0;
  uint8_t aspect = 0;
  std::vector<Block> blocks;
  bool trailer = true;
};

std::vector<uint8_t> Encode(const File& file);

// The graphic control extension that goes before an image: how the image is
// disposed of (0 to 3, up to 7 as a damaged file has it), its delay in
// hundredths of a second and its transparent colour index, if any.
struct GraphicControl {
  uint8_t disposal = 0;
  uint16_t delay = 0;
  int transparent = -1;  // -1: none
};
Extension GraphicControlExtension(const GraphicControl& control);
// The looping application extension: identifier "NETSCAPE2.0" or
// "ANIMEXTS1.0", and the loop count (0: for ever).
Extension LoopingExtension(uint16_t loops, const std::string& identifier = "NETSCAPE2.0");

// The LZW codes of pixels, each with its width, as the encoder emits them.
std::vector<std::pair<uint16_t, uint8_t>> LzwCodes(const std::vector<uint8_t>& pixels, const LzwOptions& options);
// Codes packed least significant bit first.
std::vector<uint8_t> PackCodes(const std::vector<std::pair<uint16_t, uint8_t>>& codes);
// Data cut into sub-blocks of the given (cycled) lengths, with or without the
// terminator.
std::vector<uint8_t> SubBlocks(const std::vector<uint8_t>& data, const std::vector<uint8_t>& lengths,
                               bool terminator = true);
// The image data as it follows an image descriptor: code size byte and sub-blocks.
std::vector<uint8_t> ImageData(const std::vector<uint8_t>& pixels, const LzwOptions& options);
// The rows of an image in the order they are stored: interlaced or plain.
std::vector<uint16_t> StoredRowOrder(uint16_t height, bool interlaced);

// A palette of 256 colours (a 6x7x6 colour cube and four greys) and the
// nearest of its entries to a colour.
std::vector<Rgb> PhotoPalette();
uint8_t PhotoIndex(int red, int green, int blue);
// A photo-like picture: smooth gradients, noise and shapes, so that the LZW
// data behave as a photo's do. Deterministic for a seed.
std::vector<uint8_t> PhotoPixels(uint16_t width, uint16_t height, uint32_t seed);
// A file of one image that fills its logical screen, under a global table.
File OneImage(uint16_t width, uint16_t height, std::vector<Rgb> table, std::vector<uint8_t> pixels,
              bool interlaced = false);
// A whole one-image file of such a picture.
std::vector<uint8_t> PhotoFile(uint16_t width, uint16_t height, bool interlaced, uint32_t seed);

}  // namespace tools
