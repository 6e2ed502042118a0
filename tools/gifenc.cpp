// gifenc: writes the sample pictures, the fuzzing seeds, or one photo-like
// picture.
//   gifenc samples DIR
//   gifenc seeds DIR
//   gifenc photo WIDTH HEIGHT [interlaced] OUT.gif
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "gif_encoder.h"

namespace {

using namespace tools;

// Builds sets of GIF files for the command line tool: sample pictures, small fuzzing seeds or one
// photo-like picture. Each is composed as a File from generated pixels and palettes, adjusted
// where a case needs special blocks or LZW options, then encoded and written to disk. The pixel
// generators return indices, so their colour count has to suit the table that the picture uses.
// Errors travel as exceptions up to main, which prints them and returns 1.
void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A picture of few colours: bands, rings and a checker field.
std::vector<uint8_t> PatternPixels(uint16_t width, uint16_t height, int colours) {
  std::vector<uint8_t> pixels(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Scaling dy by width / height makes the rings ellipses that fit the picture: at 640 x 200,
      // the bottom edge is as far from the centre as the side edge, 320.
      const int dx = x - width / 2, dy = (y - height / 2) * width / std::max<int>(height, 1);
      const int ring = int(std::sqrt(double(dx * dx + dy * dy))) / 24;
      const bool checker = ((x / 32) + (y / 16)) % 2 == 0;
      // The top quarter is vertical bands through all the colours. Below it, at 640 x 350 with 16
      // colours, x 0 and y 175 lie in ring 13 on a checker square: (13 + 1) * 1 = 14.
      const int value = y < height / 4 ? x * colours / std::max<int>(width, 1)
                                       : (ring + (checker ? 1 : 0)) * std::max(1, colours / 12);
      // The remainder keeps the index inside a table of that many colours, since ring numbers grow
      // with the picture.
      pixels[size_t(y) * width + x] = uint8_t(value % colours);
    }
  }
  return pixels;
}

std::vector<Rgb> EgaColours() {
  std::vector<Rgb> table;
  for (int i = 0; i < 16; ++i) {
    // Bit 3 lifts all three channels by 0x55; bits 2, 1 and 0 switch on red, green and blue. Entry
    // 1 is 00 00 AA and entry 9 is 55 55 FF.
    const uint8_t low = (i & 8) ? 0x55 : 0;
    const uint8_t high = uint8_t(low + 0xAA);
    table.push_back({(i & 4) ? high : low, (i & 2) ? high : low, (i & 1) ? high : low});
  }
  // The rule above would make entry 6 a dark yellow; the EGA palette has brown there.
  table[6] = {0xAA, 0x55, 0x00};
  return table;
}

std::vector<Rgb> Greys(int count) {
  std::vector<Rgb> table;
  for (int i = 0; i < count; ++i) {
    // Spreads the greys from black to white: a count of 4 gives 0, 85, 170, 255. The count must be
    // at least 2, or the division is by zero.
    const uint8_t v = uint8_t(i * 255 / (count - 1));
    table.push_back({v, v, v});
  }
  return table;
}

File Commented() {
  File file = OneImage(320, 200, PhotoPalette(), PhotoPixels(320, 200, 7));
  // OneImage has already put the image in the list, so it's taken out and put back to get a
  // comment in front of it.
  Block image = std::move(file.blocks.front());
  file.blocks.clear();
  Comment before, after;
  before.text = "gifdesk sample picture\r\nMade by the project's own encoder.\r\n";
  after.text = "Press Enter or Esc to go back to the list.\r\n";
  file.blocks.emplace_back(std::move(before));
  file.blocks.push_back(std::move(image));
  file.blocks.emplace_back(std::move(after));
  return file;
}

File SeveralImages() {
  File file;
  file.width = 640;
  file.height = 480;
  file.globalTable = Greys(256);
  // Only the middle image has its own table; an empty one leaves the image to the global greys.
  const std::vector<std::vector<Rgb>> locals = {{}, EgaColours(), {}};
  for (int i = 0; i < 3; ++i) {
    Image image;
    // Each image is centred from its own position: a cascade that stays on
    // a 640 x 480 screen, each image drawn over the one before.
    image.left = uint16_t(i * 110);
    image.top = uint16_t(i * 85);
    image.width = 180;
    image.height = 140;
    image.localTable = locals[size_t(i)];
    image.interlaced = i == 2;
    // The colour count follows the table in force, so the image with the 16-colour table gets no
    // index above 15.
    image.pixels = PatternPixels(image.width, image.height, image.localTable.empty() ? 256 : 16);
    file.blocks.push_back(std::move(image));
  }
  return file;
}

// A ball going round over a still background: the background a frame of its
// own, each ball a small frame at its place with a transparent corner area,
// given back to what was under it (disposal 3); every fourth ball in colours
// of its own table. It loops for ever.
File Bouncing(uint16_t size, int frames) {
  File file;
  file.width = uint16_t(size * 4 / 3);
  file.height = size;
  file.globalTable = EgaColours();
  file.blocks.emplace_back(LoopingExtension(0));
  Image back;
  back.width = file.width;
  back.height = file.height;
  back.pixels = PatternPixels(back.width, back.height, 8);
  // Disposal 1 leaves the background standing, so that each ball is drawn over it and disposal 3
  // has it to return to.
  file.blocks.emplace_back(GraphicControlExtension({1, 20, -1}));
  file.blocks.emplace_back(std::move(back));
  const int ball = size / 5, radius = ball / 2;
  for (int k = 0; k < frames; ++k) {
    const double angle = 6.2832 * k / frames;
    Image image;
    // Dividing by 2.5 keeps the swing below half the free space, so the position can't go
    // negative. For size 180 the ball is 36 wide and the first frame has left = 102 + 81 = 183,
    // ending at 219 of 240.
    image.left = uint16_t((file.width - ball) / 2 + int((file.width - ball) / 2.5 * std::cos(angle)));
    image.top = uint16_t((file.height - ball) / 2 + int((file.height - ball) / 2.5 * std::sin(angle)));
    image.width = image.height = uint16_t(ball);
    const bool own = k % 4 == 3;
    // Entry 0 is the transparent index, so its black isn't seen; the ball uses entries 1 and 2.
    if (own) image.localTable = {{0, 0, 0}, {255, 170, 0}, {255, 255, 85}, {170, 85, 0}};
    for (int y = 0; y < ball; ++y) {
      for (int x = 0; x < ball; ++x) {
        const int dx = x - radius, dy = y - radius, d = dx * dx + dy * dy;
        const int shade = d < radius * radius / 4 ? 2 : 1;
        // Index 0 lies outside the circle. Inside, the global table gives 13 at the rim and 14
        // within half the radius, so no ball pixel turns transparent.
        image.pixels.push_back(uint8_t(d >= radius * radius ? 0 : own ? shade : 12 + shade));
      }
    }
    // A graphic control extension applies to the image that follows it, so the two have to be
    // added in this order.
    file.blocks.emplace_back(GraphicControlExtension({3, 8, 0}));
    file.blocks.emplace_back(std::move(image));
  }
  return file;
}

void WriteSamples(const std::filesystem::path& dir) {
  // Creates dir as well, being the parent of "more".
  std::filesystem::create_directories(dir / "more");
  Write(dir / "vga320.gif", Encode(OneImage(320, 200, PhotoPalette(), PhotoPixels(320, 200, 1))));
  Write(dir / "inter640.gif", PhotoFile(640, 480, true, 2));
  Write(dir / "photo800.gif", PhotoFile(800, 600, false, 3));
  Write(dir / "photo1k.gif", PhotoFile(1024, 768, false, 4));
  Write(dir / "ega640.gif", Encode(OneImage(640, 350, EgaColours(), PatternPixels(640, 350, 16))));
  Write(dir / "cga640.gif", Encode(OneImage(640, 200, Greys(2), PatternPixels(640, 200, 2))));
  Write(dir / "comment.gif", Encode(Commented()));
  Write(dir / "several.gif", Encode(SeveralImages()));
  Write(dir / "spin.gif", Encode(Bouncing(180, 24)));
  File old = OneImage(300, 200, Greys(16), PatternPixels(300, 200, 16));
  // GIF87a has no extension blocks, and OneImage adds none.
  old.version = "87a";
  Write(dir / "more" / "old300.gif", Encode(old));
  Write(dir / "more" / "wide378.gif", Encode(OneImage(378, 240, EgaColours(), PatternPixels(378, 240, 16))));
  Write(dir / "more" / "small.gif", Encode(OneImage(100, 50, PhotoPalette(), PhotoPixels(100, 50, 5))));
}

// Small files that reach every kind of block and LZW case, as fuzzing seeds.
void WriteSeeds(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  File plain = OneImage(16, 8, EgaColours(), PatternPixels(16, 8, 16));
  Write(dir / "plain.gif", Encode(plain));
  // 13 rows are enough to give each of the four interlace passes some rows.
  Write(dir / "interlaced.gif", Encode(OneImage(9, 13, Greys(4), PatternPixels(9, 13, 4), true)));
  File blocks = OneImage(24, 6, Greys(2), PatternPixels(24, 6, 2));
  // Finish with this reference before blocks are added below: growing the vector may move the
  // image and leave it dangling.
  auto& image = std::get<Image>(blocks.blocks[0]);
  // 2 is the smallest code size GIF allows, even for two colours; the codes then start at 3 bits.
  image.lzw.codeSize = 2;
  image.lzw.subBlockLengths = {1, 3};
  Comment comment;
  comment.text = "seed\r\nline two\r";
  // The 15 characters make three sub-blocks, and the first cut falls between \r and \n, so a
  // reader has to join line ends across blocks.
  comment.subBlockLengths = {5};
  blocks.blocks.emplace_back(std::move(comment));
  // The explicit length is needed because the data hold zero bytes, at which a plain literal would
  // end.
  blocks.blocks.emplace_back(Extension{0xFF, {"NETSCAPE2.0", std::string("\x01\x00\x00", 3)}});
  // Neither byte starts a GIF block, so a reader meets stray data before the trailer.
  blocks.blocks.emplace_back(Raw{{0x00, 0x17}});
  Write(dir / "blocks.gif", Encode(blocks));
  File several = SeveralImages();
  for (Block& block : several.blocks) {
    auto& each = std::get<Image>(block);
    each.width = 12;
    each.height = 5;
    each.left = uint16_t(each.left / 20);
    each.top = uint16_t(each.top / 20);
    // PutImage insists on width * height pixels: 12 * 5 = 60. The positions shrink to 0, 5, 11
    // across and 0, 4, 8 down.
    each.pixels.resize(60);
  }
  Write(dir / "several.gif", Encode(several));
  File full = OneImage(80, 60, PhotoPalette(), PhotoPixels(80, 60, 9));
  // Code size 8 leaves room for 4096 - 258 = 3838 strings; once they are used up, Keep sends no
  // further clear code.
  std::get<Image>(full.blocks[0]).lzw.whenFull = WhenFull::Keep;
  Write(dir / "fulltable.gif", Encode(full));
  File animation = Bouncing(12, 4);
  // Relies on Bouncing putting its looping extension first; std::get throws if another kind of
  // block stands there.
  std::get<Extension>(animation.blocks[0]) = LoopingExtension(2);
  animation.blocks.emplace_back(GraphicControlExtension({2, 0, 1}));
  // All 12 pixels have index 1, which the control block before it makes transparent, so the frame
  // shows nothing. With 3 rows the second interlace pass is empty.
  animation.blocks.emplace_back(Image{1, 1, 4, 3, std::vector<uint8_t>(12, 1), {}, true, {}});
  Write(dir / "animation.gif", Encode(animation));
}

int Usage() {
  std::cerr
      << "usage: gifenc samples DIR\n       gifenc seeds DIR\n       gifenc photo WIDTH HEIGHT [interlaced] OUT.gif\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "samples" && argc == 3) {
      WriteSamples(argv[2]);
      return 0;
    }
    if (command == "seeds" && argc == 3) {
      WriteSeeds(argv[2]);
      return 0;
    }
    // The output path is the last argument in both forms, and a sixth argument is accepted only
    // with the word "interlaced" before it.
    if (command == "photo" && (argc == 5 || (argc == 6 && std::string(argv[4]) == "interlaced"))) {
      // std::stoi throws on text that isn't a number, which ends in the handler below with exit
      // code 1, not in the usage text with 2.
      const auto width = uint16_t(std::stoi(argv[2]));
      const auto height = uint16_t(std::stoi(argv[3]));
      Write(argv[argc - 1], PhotoFile(width, height, argc == 6, 1));
      return 0;
    }
    return Usage();
  } catch (const std::exception& e) {
    std::cerr << "gifenc: " << e.what() << "\n";
    return 1;
  }
}
