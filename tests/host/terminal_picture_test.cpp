// Pictures in the terminal: the 4:3 box, each protocol's output, and the
// choice of protocol from the environment and the terminal's answers.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "host/terminal/picture_painter.h"
#include "host/terminal/terminal_probe.h"
#include "support/printers.h"
#include "terminal_vterm.h"

namespace {

using host::Graphics;
using host::PictureBox;
using host::PictureOptions;
using host::PicturePainter;
using host::TerminalGeometry;

// Checks the rules of the box and not fixed numbers, so the rounding may change as long as the box
// stays inside, centred, 4:3 and as large as it can be.
TEST(PictureBox, FillsTheTerminalWithA4To3BoxCentred) {
  const TerminalGeometry sizes[] = {
      {80, 25, 10, 20}, {80, 25, 8, 16}, {200, 50, 9, 18}, {80, 60, 10, 20}, {300, 100, 7, 15}, {81, 25, 1, 1},
  };
  for (const TerminalGeometry& t : sizes) {
    for (const Graphics g : {Graphics::Kitty, Graphics::Symbols, Graphics::Sixels, Graphics::Iterm2}) {
      const PictureBox b = host::PictureBoxFor(t, g);
      SCOPED_TRACE(testing::Message() << t.columns << "x" << t.rows << " cells of " << t.cellWidth << "x"
                                      << t.cellHeight << ", protocol " << int(g));
      // Pictures that move the cursor below them keep the last row free.
      const int rows = g == Graphics::Sixels || g == Graphics::Iterm2 ? t.rows - 1 : t.rows;
      EXPECT_GE(b.left, 0);
      EXPECT_GE(b.top, 0);
      EXPECT_LE(b.left + b.columns, t.columns);
      EXPECT_LE(b.top + b.rows, rows);
      // The margins on the two sides differ by at most one cell. A box of 67 columns in 80 leaves
      // 13, and with left at 6 the sum is 12 + 67 - 80 = -1.
      EXPECT_LE(std::abs(2 * b.left + b.columns - t.columns), 1);
      EXPECT_LE(std::abs(2 * b.top + b.rows - rows), 1);
      // 4:3 to within a cell, and as large as one side allows.
      const long width = long(b.columns) * t.cellWidth, height = long(b.rows) * t.cellHeight;
      // Being off by one column moves width * 3 by three cell widths, and by one row moves height
      // * 4 by four cell heights. Cells of 10x20 therefore allow 30 + 80 = 110.
      EXPECT_LE(std::abs(width * 3 - height * 4), 4L * t.cellHeight + 3L * t.cellWidth);
      // Sixel pictures keep within xterm's largest, 1000x1000 pixels.
      const bool sixel = g == Graphics::Sixels;
      if (sixel) {
        EXPECT_LE(width, 1000);
        EXPECT_LE(height, 1000);
      }
      // True when one more column or row would pass the 1000 pixels. With cells 9 wide, 111
      // columns are 999 pixels and 112 would be 1008, so such a box may stop short of both edges
      // of the terminal.
      const bool capped = sixel && ((b.columns + 1) * t.cellWidth > 1000 || (b.rows + 1) * t.cellHeight > 1000);
      EXPECT_TRUE(b.columns >= t.columns - 1 || b.rows >= rows - 1 || capped);
    }
  }
}

// The payload of every kitty graphics command, and the keys of the first.
struct KittyImage {
  // Taken from the first command alone: the chunks that continue a picture carry keys of their
  // own, which would overwrite these.
  std::map<std::string, std::string> keys;
  std::string data;
  size_t commands = 0;
  // Length of the longest payload in Base64 characters, for the check against the protocol's
  // limit.
  size_t longestChunk = 0;
};

// Joins the payloads of the commands in their order, since a picture is cut into chunks whose
// Base64 only makes sense as a whole. A command without a payload, such as a placement after an
// edit, adds nothing to the data.
KittyImage ParseKitty(const std::string& out) {
  KittyImage image;
  for (size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
    const size_t end = out.find("\x1b\\", at);
    // The 3 skips Esc, _ and G, so the body runs from the first key up to the terminator.
    const std::string body = out.substr(at + 3, end - at - 3);
    const size_t semicolon = body.find(';');
    const std::string control = body.substr(0, semicolon);
    // Without a semicolon the whole body is keys. Adding 1 to npos would wrap to 0 and take the
    // keys for the payload, hence the test.
    const std::string payload = semicolon == std::string::npos ? "" : body.substr(semicolon + 1);
    if (image.commands++ == 0) {
      for (size_t i = 0; i < control.size();) {
        // The last pair has no comma after it; the minimum then ends it at the end of the keys,
        // and the step past the comma ends the loop.
        const size_t comma = std::min(control.find(',', i), control.size());
        const std::string pair = control.substr(i, comma - i);
        image.keys[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
        i = comma + 1;
      }
    }
    image.data += payload;
    image.longestChunk = std::max(image.longestChunk, payload.size());
  }
  return image;
}

// Collects six bits per digit and gives out a byte whenever eight are there. For TW the digits are
// 19 and 22, so bits is 19 * 64 + 22 = 1238 with 12 bits counted; 1238 >> 4 is 77, the letter M,
// and four bits stay for the next byte. The input may hold nothing but the digits and =, so no
// line breaks.
std::string Base64Decode(const std::string& s) {
  static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : s) {
    if (c == '=') break;
    // Old bits are never cleared: they are shifted out at the top of the unsigned value, and the
    // mask below keeps them out of the byte.
    bits = bits << 6 | uint32_t(digits.find(c));
    if ((count += 6) >= 8) {
      count -= 8;
      out += char(bits >> count & 0xFF);
    }
  }
  return out;
}

// Undoes tmux's passthrough: takes away each Esc P tmux; wrapper with its terminator and turns the
// doubled Escs inside back into single ones. Text outside the wrappers is copied as it stands.
std::string Unwrapped(const std::string& s) {
  std::string out;
  for (size_t at = 0; at < s.size();) {
    const size_t start = s.find("\x1bPtmux;", at);
    if (start == std::string::npos) {
      out += s.substr(at);
      break;
    }
    out += s.substr(at, start - at);
    // Seven characters: Esc, P, the four letters of tmux and the semicolon.
    size_t i = start + 7;
    for (; i < s.size(); ++i) {
      if (s[i] == '\x1b' && s[i + 1] == '\x1b') {
        out += '\x1b';
        ++i;
      } else if (s[i] == '\x1b' && s[i + 1] == '\\') {
        break;
      } else {
        out += s[i];
      }
    }
    at = i + 2;
  }
  return out;
}

// A picture of few colours (as every frame of the PC is): 200 of a wave
// palette, in stripes and a checker.
pc::Frame PalettePicture(int width, int height, int phase = 0) {
  pc::Frame f;
  f.width = width;
  f.height = height;
  f.pixels.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Stripes three pixels wide that move on by 7 with each row, plus 50 on every other 8x8
      // square. The remainder keeps the number below 200.
      const uint32_t i = uint32_t((x + phase) / 3 + y * 7 + ((x / 8 + y / 8) & 1) * 50) % 200;
      // The blue part, 255 - i, differs for each i, so the 200 numbers are 200 different colours.
      // For i = 10 the parts are 370 & 0xFF = 0x72, 110 = 0x6E and 245 = 0xF5, together 0x726EF5.
      f.pixels[size_t(y * width + x)] = (i * 37 & 0xFF) << 16 | (i * 11 & 0xFF) << 8 | (255 - i);
    }
  return f;
}

// A PNG file's pixels as 0xRRGGBB.
pc::Frame DecodePng(const std::string& png) {
  png_image image{};
  // libpng's simplified reader wants the structure zeroed and the version set before the first
  // call.
  image.version = PNG_IMAGE_VERSION;
  pc::Frame f;
  // On data that is no PNG the frame is returned as constructed, so a bad picture shows up in the
  // callers' comparisons.
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return f;
  // Set between the two calls: the first fills in the file's own format, and both the buffer size
  // and the second call go by the format found here.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // A stride of 0 means rows packed without gaps, which the loop below relies on when it steps
  // three bytes per pixel.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return f;
  f.width = int(image.width);
  f.height = int(image.height);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    f.pixels.push_back(uint32_t(rgb[i]) << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  return f;
}

// The frame's pixel that lands on (x, y) of a picture width x height.
uint32_t Nearest(const pc::Frame& frame, int width, int height, int x, int y) {
  // Integer division rounds down on both axes: in a picture 240 wide of a frame 320 wide, x = 100
  // takes column 100 * 320 / 240 = 133. When the picture has the frame's own size this is the same
  // pixel.
  return frame.pixels[size_t(y * frame.height / height) * size_t(frame.width) + size_t(x * frame.width / width)];
}

TEST(KittyPicture, AWholePictureIsOnePngOfTheFramesPixelsWrappedForTmuxAlike) {
  const pc::Frame frame = PalettePicture(64, 48);
  const TerminalGeometry terminal{100, 30, 10, 20};
  const PictureBox box = host::PictureBoxFor(terminal, Graphics::Kitty);
  // Holds the output of the first pass, without passthrough, for the second pass to compare with;
  // so false must come first in the loop.
  std::string plain;
  for (const bool passthrough : {false, true}) {
    // A new painter in each pass, as one that has already shown this frame would send nothing.
    PicturePainter painter(PictureOptions{Graphics::Kitty, host::ColourDepth::TrueColour, passthrough});
    const std::string raw = painter.Paint(frame, terminal);
    const std::string out = passthrough ? Unwrapped(raw) : raw;
    const KittyImage image = ParseKitty(out);
    // Transmit and display in one command, with f=100 for PNG data.
    EXPECT_EQ(image.keys.at("a"), "T");
    EXPECT_EQ(image.keys.at("f"), "100");
    EXPECT_EQ(image.keys.at("c"), std::to_string(box.columns));
    EXPECT_EQ(image.keys.at("r"), std::to_string(box.rows));
    EXPECT_EQ(image.keys.at("q"), "2");  // no answers into the keyboard input
    // The kitty protocol allows at most 4096 bytes of payload in one chunk.
    EXPECT_LE(image.longestChunk, 4096u);
    const pc::Frame shown = DecodePng(Base64Decode(image.data));
    ASSERT_EQ(shown.width, 64);
    ASSERT_EQ(shown.height, 48);
    EXPECT_EQ(shown.pixels, frame.pixels);
    if (passthrough) {
      EXPECT_EQ(out, plain);
      // The search runs over the raw output, where it finds the second Esc of a doubled pair, so
      // the character before it has to be an Esc too.
      for (size_t i = raw.find("\x1b_G"); i != std::string::npos; i = raw.find("\x1b_G", i + 1))
        EXPECT_EQ(raw[i - 1], '\x1b') << "a command reached tmux unwrapped";
    }
    plain = out;
  }
}

// A picture larger than the box is sent at the box's pixels; one smaller,
// at its own.
TEST(KittyPicture, IsSentNoLargerThanTheBoxShowsIt) {
  // The terminal is 640x384 pixels. In a box of 64 by 24 cells, 512x384 pixels, the 1024x768 frame
  // is reduced to 512x384, 320x200 stays as it is, and 640x350 becomes 512x350.
  const TerminalGeometry terminal{80, 24, 8, 16};
  const PictureBox box = host::PictureBoxFor(terminal, Graphics::Kitty);
  for (const auto& [width, height] : {std::pair{1024, 768}, {320, 200}, {640, 350}}) {
    const pc::Frame frame = PalettePicture(width, height);
    PicturePainter painter(PictureOptions{Graphics::Kitty, host::ColourDepth::TrueColour, false});
    const pc::Frame shown = DecodePng(Base64Decode(ParseKitty(painter.Paint(frame, terminal)).data));
    // Width and height are limited separately; the terminal stretches the picture to the box, so
    // its pixels need not keep the 4:3 shape.
    const int w = std::min(width, box.columns * 8), h = std::min(height, box.rows * 16);
    ASSERT_EQ(shown.width, w) << width << "x" << height;
    ASSERT_EQ(shown.height, h) << width << "x" << height;
    for (int y = 0; y < h; y += 7)
      for (int x = 0; x < w; x += 5)
        ASSERT_EQ(shown.pixels[size_t(y * w + x)], Nearest(frame, w, h, x, y)) << x << "," << y;
  }
}

// After the first picture a change is an edit of the image shown, by the
// rectangle that changed; nothing changed, nothing is sent. A new box gets
// a whole picture under the other id, and the old image goes after it.
TEST(KittyPicture, ChangesEditTheImageShownAndANewPictureNeverLeavesNone) {
  const TerminalGeometry terminal{100, 30, 10, 20};
  PicturePainter painter(PictureOptions{Graphics::Kitty, host::ColourDepth::TrueColour, false});
  pc::Frame frame = PalettePicture(64, 48);
  // The first picture goes out under id 1, and with no image before it there is nothing to delete.
  const std::string first = painter.Paint(frame, terminal);
  EXPECT_EQ(ParseKitty(first).keys.at("i"), "1");
  EXPECT_EQ(first.find("a=d"), std::string::npos);
  EXPECT_EQ(painter.Paint(frame, terminal), "");
  for (int y = 10; y < 20; ++y)
    for (int x = 30; x < 35; ++x) frame.pixels[size_t(y * 64 + x)] = frame.pixels[0];
  // A single pixel apart from the block. The block covers columns 30 to 34 and rows 10 to 19, so
  // the one rectangle around both runs from column 30 to 40, which gives the 11x10 pixels checked
  // below.
  frame.pixels[size_t(12 * 64 + 40)] = frame.pixels[1];
  const std::string edited = painter.Paint(frame, terminal);
  const KittyImage edit = ParseKitty(edited);
  EXPECT_EQ(edit.keys.at("a"), "f");
  EXPECT_EQ(edit.keys.at("i"), "1");
  // In an edit command r is the number of the frame to change, not a count of rows as in a
  // placement, while x and y are the rectangle's corner in pixels of the image.
  EXPECT_EQ(edit.keys.at("r"), "1");
  EXPECT_EQ(edit.keys.at("x"), "30");
  EXPECT_EQ(edit.keys.at("y"), "10");
  // The placement again, at the box, after the edit: the terminal draws the edit then.
  const PictureBox box = host::PictureBoxFor(terminal, Graphics::Kitty);
  // The cursor position counts from 1, hence the + 1 on the box's corner. The placement has the
  // same image and placement ids as before, so it replaces the one shown, and C=1 keeps the cursor
  // where it is.
  const std::string again = "\x1b[" + std::to_string(box.top + 1) + ";" + std::to_string(box.left + 1) +
                            "H\x1b_Ga=p,i=1,p=1,q=2,C=1,c=" + std::to_string(box.columns) +
                            ",r=" + std::to_string(box.rows) + "\x1b\\";
  // Guards the subtraction on the next line, which would wrap round if the output were the shorter
  // one.
  ASSERT_GE(edited.size(), again.size());
  EXPECT_EQ(edited.substr(edited.size() - again.size()), again);
  const pc::Frame rect = DecodePng(Base64Decode(edit.data));
  ASSERT_EQ(rect.width, 11);
  ASSERT_EQ(rect.height, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 11; ++x)
      ASSERT_EQ(rect.pixels[size_t(y * 11 + x)], frame.pixels[size_t((y + 10) * 64 + x + 30)]) << x << "," << y;
  // The same frame with another terminal size: the box changes, so an edit cannot do and a whole
  // picture goes out under id 2.
  const std::string moved = painter.Paint(frame, TerminalGeometry{120, 40, 10, 20});
  EXPECT_EQ(ParseKitty(moved).keys.at("i"), "2");
  const size_t deleted = moved.find("\x1b_Ga=d,d=I,q=2,i=1\x1b\\");
  ASSERT_NE(deleted, std::string::npos);
  // m=0 marks the last chunk of the new picture. Deleting the old image earlier would leave the
  // terminal without a picture for a moment. Without such a chunk rfind gives npos, and the check
  // fails as well.
  EXPECT_GT(deleted, moved.rfind("m=0;")) << "the old image goes only after the new one is placed";
  painter.Clear();
  EXPECT_EQ(ParseKitty(painter.Paint(frame, terminal)).keys.at("a"), "T");
}

// A sixel image read back: its colour registers and the pixels each band
// sets, by register.
struct SixelImage {
  std::map<int, std::array<int, 3>> registers;  // percent of red, green, blue
  int width = 0, height = 0;                    // from the raster attributes
  std::vector<int> pixels;                      // register, -1 where none is set
};

// Plays the sixel data the way a terminal does, with a current register, column and band, and
// checks on the way that no pixel falls outside the image and none is set twice. Pixels that are
// never set stay -1 for the caller to find.
SixelImage DecodeSixel(const std::string& s) {
  SixelImage image;
  // The q ends the introducer of the DCS string; the raster attributes, with the size in pixels,
  // must follow directly.
  size_t i = s.find('q') + 1;
  EXPECT_EQ(s[i], '"');
  int a = 0, b = 0;
  EXPECT_EQ(std::sscanf(s.c_str() + i, "\"1;1;%d;%d", &image.width, &image.height), 2);
  (void)a;
  (void)b;
  image.pixels.assign(size_t(image.width) * size_t(image.height), -1);
  while (i < s.size() && s[i] != '#') ++i;
  // band is the pixel row at the top of the current strip of six.
  int colour = 0, x = 0, band = 0;
  // Reads digits and leaves i on the first character after them; where there are none it gives 0.
  const auto number = [&] {
    int n = 0;
    while (i < s.size() && std::isdigit(uint8_t(s[i]))) n = n * 10 + (s[i++] - '0');
    return n;
  };
  while (i < s.size() && s[i] != '\x1b') {
    const char c = s[i];
    if (c == '#') {
      ++i;
      colour = number();
      // A # with a number alone selects a register. With more parameters it also defines it: 2
      // stands for RGB, followed by the three parts in percent.
      if (s[i] == ';') {
        ++i;
        EXPECT_EQ(number(), 2);
        std::array<int, 3> rgb{};
        for (int& v : rgb) {
          ++i;
          v = number();
        }
        image.registers[colour] = rgb;
      }
      // number has already moved i past the command, so the ++i below would lose a character.
      continue;
    }
    ++i;
    if (c == '$') {
      // Back to the first column of the same band, so that another colour can fill in its own
      // pixels there.
      x = 0;
    } else if (c == '-') {
      x = 0;
      band += 6;
    } else {
      int count = 1;
      char sixel = c;
      // A repeat: !5~ is five columns of the character ~.
      if (c == '!') {
        count = number();
        sixel = s[i++];
      }
      // A sixel character is 63 plus six bits, the lowest for the top pixel: ~ is 126, so all six
      // are set, and ? is 63, which sets none and just moves on a column.
      for (int k = 0; k < count; ++k, ++x)
        for (int bit = 0; bit < 6; ++bit)
          if ((sixel - 63) >> bit & 1) {
            EXPECT_TRUE(x < image.width && band + bit < image.height) << "a sixel off the image";
            EXPECT_EQ(image.pixels[size_t((band + bit) * image.width + x)], -1) << "a pixel set twice";
            image.pixels[size_t((band + bit) * image.width + x)] = colour;
          }
    }
  }
  return image;
}

// Sixel registers hold percentages, so colours are compared after the same rounding to the
// nearest: 0xAA is 170, and (17000 + 127) / 255 gives 67.
std::array<int, 3> Percent(uint32_t rgb) {
  return {int((rgb >> 16 & 0xFF) * 100 + 127) / 255, int((rgb >> 8 & 0xFF) * 100 + 127) / 255,
          int((rgb & 0xFF) * 100 + 127) / 255};
}

// Each sixel image of the output, at the cell row where it starts.
std::map<int, SixelImage> SixelImages(const std::string& out) {
  std::map<int, SixelImage> images;
  for (size_t at = out.find("\x1bP"); at != std::string::npos; at = out.find("\x1bP", at + 1)) {
    // The last control sequence before the image has to be the cursor move that places it;
    // anything else there makes the scan fail.
    const size_t move = out.rfind("\x1b[", at);
    int row = 0, column = 0;
    EXPECT_EQ(std::sscanf(out.c_str() + move, "\x1b[%d;%dH", &row, &column), 2);
    // The cursor row counts from 1 and the key from 0. The + 2 takes in the terminator, whose Esc
    // is where DecodeSixel stops.
    images[row - 1] = DecodeSixel(out.substr(at, out.find("\x1b\\", at) + 2 - at));
  }
  return images;
}

// Every pixel of the box in the frame's colour, through the registers; a
// change redraws only the cell rows it touches.
TEST(SixelPicture, EveryPixelOfTheBoxInItsColourAndChangesByCellRows) {
  // Cells 12 pixels high are two sixel bands exactly, so each cell row starts on a band of its
  // own.
  const TerminalGeometry terminal{40, 12, 6, 12};
  const PictureBox box = host::PictureBoxFor(terminal, Graphics::Sixels);
  const int width = box.columns * 6, height = box.rows * 12;
  pc::Frame frame = PalettePicture(320, 200);
  PicturePainter painter(PictureOptions{Graphics::Sixels, host::ColourDepth::TrueColour, false});
  // Takes the frame by reference, so after the edit below it compares with the changed pixels. An
  // image of some rows only is looked up further down the box, from the pixel row firstRow * 12.
  const auto expectShown = [&](const SixelImage& image, int firstRow) {
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < width; ++x) {
        const int r = image.pixels[size_t(y * width + x)];
        // A register of -1 would be a hole, where the terminal shows what was there before.
        ASSERT_GE(r, 0) << x << "," << y;
        ASSERT_EQ(image.registers.at(r), Percent(Nearest(frame, width, height, x, firstRow * 12 + y))) << x << "," << y;
      }
  };
  const std::map<int, SixelImage> whole = SixelImages(painter.Paint(frame, terminal));
  ASSERT_EQ(whole.size(), 1u);
  ASSERT_EQ(whole.begin()->first, box.top);
  EXPECT_EQ(whole.begin()->second.width, width);
  EXPECT_EQ(whole.begin()->second.height, height);
  expectShown(whole.begin()->second, 0);
  EXPECT_EQ(painter.Paint(frame, terminal), "");
  // Rows of the frame shown on the box's cell rows 2, 5 and 6.
  for (const int y : {2 * 12 * 200 / height, 5 * 12 * 200 / height, 6 * 12 * 200 / height})
    for (int x = 0; x < 320; ++x) frame.pixels[size_t(y * 320 + x)] = 0x123456;
  const std::map<int, SixelImage> changed = SixelImages(painter.Paint(frame, terminal));
  // Three cell rows changed but two images come: rows 5 and 6 touch and are sent as one, 24 pixels
  // high, while row 2 stands alone with 12.
  ASSERT_EQ(changed.size(), 2u);
  ASSERT_EQ(changed.count(box.top + 2), 1u);
  ASSERT_EQ(changed.count(box.top + 5), 1u);
  EXPECT_EQ(changed.at(box.top + 2).height, 12);
  EXPECT_EQ(changed.at(box.top + 5).height, 24);
  expectShown(changed.at(box.top + 2), 2);
  expectShown(changed.at(box.top + 5), 5);
}

TEST(Iterm2Picture, IsTheWholePictureAsPngAtTheBox) {
  const TerminalGeometry terminal{100, 30, 10, 20};
  const PictureBox box = host::PictureBoxFor(terminal, Graphics::Iterm2);
  const pc::Frame frame = PalettePicture(320, 200);
  PicturePainter painter(PictureOptions{Graphics::Iterm2, host::ColourDepth::TrueColour, false});
  const std::string out = painter.Paint(frame, terminal);
  const std::string at = "\x1b[" + std::to_string(box.top + 1) + ";" + std::to_string(box.left + 1) + "H";
  const std::string start = "\x1b]1337;File=inline=1;size=";
  ASSERT_NE(out.find(at + start), std::string::npos);
  // The keys contain no colon, so the first one in the output ends them, and the BEL ends the
  // whole command.
  const size_t colon = out.find(':'), end = out.find('\a');
  ASSERT_NE(end, std::string::npos);
  const std::string keys = out.substr(out.find(start) + start.size(), colon - out.find(start) - start.size());
  const std::string png = Base64Decode(out.substr(colon + 1, end - colon - 1));
  // The size is the number of bytes of the PNG itself, not of its Base64 text. Width and height
  // are in cells, and with the aspect ratio not preserved the picture fills the box exactly.
  EXPECT_EQ(keys, std::to_string(png.size()) + ";width=" + std::to_string(box.columns) +
                      ";height=" + std::to_string(box.rows) + ";preserveAspectRatio=0");
  EXPECT_EQ(DecodePng(png).pixels, frame.pixels);
  EXPECT_EQ(painter.Paint(frame, terminal), "");
}

// Symbols land inside the box, every row at the box's left column, in the
// picture's colours; the rest of the terminal stays blank.
TEST(SymbolPicture, SymbolsFillTheBoxRowByRow) {
  // One colour throughout, so whichever symbols are chosen, a cell of the box has to show it.
  pc::Frame frame;
  frame.width = 320;
  frame.height = 200;
  frame.pixels.assign(320 * 200, 0xAA0000);
  const TerminalGeometry terminal{100, 30, 10, 20};
  const PictureBox box = host::PictureBoxFor(terminal, Graphics::Symbols);
  PicturePainter painter(PictureOptions{Graphics::Symbols, host::ColourDepth::TrueColour, false});
  host::test::EmulatedTerminal term(100, 30);
  term.Write("\x1b[?7l");  // as the terminal screen runs it: no wrap at the right edge
  term.Write(painter.Paint(frame, terminal));
  for (int row = 0; row < 30; ++row) {
    for (int column = 0; column < 100; ++column) {
      const bool inside =
          row >= box.top && row < box.top + box.rows && column >= box.left && column < box.left + box.columns;
      const VTermScreenCell cell = term.Cell(row, column);
      // A cell counts as red by its background, or by its foreground if it holds a character; in a
      // blank cell the foreground is not visible.
      const bool red = term.Rgb(cell.bg) == 0xAA0000 || (cell.chars[0] && term.Rgb(cell.fg) == 0xAA0000);
      // Compares both ways: a cell of the box that is not red fails, and so does a red cell
      // outside it.
      ASSERT_EQ(red, inside) << "row " << row << " column " << column;
    }
  }
}

// Each cell shows two pixels, the top one as the upper half block's colour
// over the bottom one's; a change writes only the cell rows it touches.
TEST(SymbolPicture, TwoPixelsToACellAndChangesByCellRows) {
  const TerminalGeometry terminal{40, 12, 10, 20};
  const PictureBox box = host::PictureBoxFor(terminal, Graphics::Symbols);
  pc::Frame frame = PalettePicture(160, 100);
  PicturePainter painter(PictureOptions{Graphics::Symbols, host::ColourDepth::TrueColour, false});
  host::test::EmulatedTerminal term(40, 12);
  term.Write("\x1b[?7l");
  // Reads the emulated screen, not the output, so it holds whatever order and escape sequences the
  // painter picks. The picture is looked up at one pixel per column and two per row of cells.
  const auto expectShown = [&] {
    for (int row = 0; row < box.rows; ++row)
      for (int column = 0; column < box.columns; ++column) {
        const VTermScreenCell cell = term.Cell(box.top + row, box.left + column);
        const uint32_t top = Nearest(frame, box.columns, box.rows * 2, column, row * 2);
        const uint32_t bottom = Nearest(frame, box.columns, box.rows * 2, column, row * 2 + 1);
        ASSERT_EQ(term.Rgb(cell.bg), bottom) << row << "," << column;
        // When both pixels have the same colour the background alone shows them, and the character
        // in the cell is left open.
        if (top != bottom) {
          ASSERT_EQ(cell.chars[0], U'\u2580') << row << "," << column;
          ASSERT_EQ(term.Rgb(cell.fg), top) << row << "," << column;
        }
      }
  };
  term.Write(painter.Paint(frame, terminal));
  expectShown();
  EXPECT_EQ(painter.Paint(frame, terminal), "");
  // The upper pixel of cell row 3 is picture row 6. With a box of 12 rows, 24 pixels high, that is
  // frame row 600 / 24 = 25.
  const int y = 3 * 2 * 100 / (box.rows * 2);  // shown on cell row 3
  // Not a colour of the palette picture: blue 0x56 would need number 169, whose red is 0x6D. So
  // every pixel of the row really changes.
  for (int x = 0; x < 160; ++x) frame.pixels[size_t(y * 160 + x)] = 0x123456;
  const std::string change = painter.Paint(frame, terminal);
  // The + 4 is cell row 3 counted from 1, as the cursor sequence does.
  EXPECT_NE(change.find("\x1b[" + std::to_string(box.top + 4) + ";"), std::string::npos);
  for (int row = 0; row < terminal.rows; ++row)
    if (row != box.top + 3) {
      // The rows searched for are 1 to 12, and Esc [ stands directly before the number, so row 1
      // does not match 11, and a colour sequence starting with 38 or 48 matches none.
      EXPECT_EQ(change.find("\x1b[" + std::to_string(row + 1) + ";"), std::string::npos) << row;
    }
  // Written over the first picture on the same screen, so the check also covers the cells that the
  // change left alone.
  term.Write(change);
  expectShown();
}

using testsupport::PrintTo;

struct Choice {
  const char* what;
  host::TerminalEnvironment environment;
  host::TerminalReplies replies;
  Graphics graphics;
  bool passthrough;
};

// The defaults describe a plain xterm outside tmux with nothing forced, so a row names just what
// differs. The value of TERM follows from the tmux flag, as tmux sets its own, and the outer
// terminal is known only by client.
host::TerminalEnvironment Env(std::string forced = "", bool tmux = false, bool passthrough = false,
                              std::string client = "", std::string program = "") {
  host::TerminalEnvironment e;
  e.term = tmux ? "tmux-256color" : "xterm-256color";
  e.forced = std::move(forced);
  e.tmux = tmux;
  e.tmuxPassthrough = passthrough;
  e.tmuxClientTerm = std::move(client);
  e.termProgram = std::move(program);
  return e;
}

// A terminal that did answer, whatever it can do. The row with no answer at all uses empty
// replies, where deviceAttributes is not set.
host::TerminalReplies Answers(bool kitty, bool sixel) {
  host::TerminalReplies r;
  r.deviceAttributes = true;
  r.kittyGraphics = kitty;
  r.sixel = sixel;
  return r;
}

class PictureChoice : public testing::TestWithParam<Choice> {};

TEST_P(PictureChoice, FollowsTheTerminalsAnswers) {
  const Choice& c = GetParam();
  const PictureOptions o = host::ChoosePicture(c.environment, c.replies);
  EXPECT_EQ(o.graphics, c.graphics) << c.what;
  EXPECT_EQ(o.passthrough, c.passthrough) << c.what;
}

// The rows fix the order of choice: a forced name beats the answers, kitty goes before sixel, and
// symbols are what is left. Inside tmux kitty graphics need passthrough, with the client's
// terminal named or kitty forced, and passthrough is set in the result for those rows alone.
INSTANTIATE_TEST_SUITE_P(
    Terminals, PictureChoice,
    testing::Values(Choice{"kitty answers", Env(), Answers(true, false), Graphics::Kitty, false},
                    Choice{"sixel listed", Env(), Answers(false, true), Graphics::Sixels, false},
                    Choice{"both: kitty", Env(), Answers(true, true), Graphics::Kitty, false},
                    Choice{"iTerm2 by name", Env("", false, false, "", "iTerm.app"), Answers(false, false),
                           Graphics::Iterm2, false},
                    Choice{"nothing", Env(), Answers(false, false), Graphics::Symbols, false},
                    Choice{"no answer at all", Env(), host::TerminalReplies{}, Graphics::Symbols, false},
                    Choice{"forced over answers", Env("sixels"), Answers(true, false), Graphics::Sixels, false},
                    Choice{"forced symbols", Env("symbols"), Answers(true, true), Graphics::Symbols, false},
                    Choice{"tmux with sixel", Env("", true), Answers(false, true), Graphics::Sixels, false},
                    Choice{"tmux passing to kitty", Env("", true, true, "xterm-kitty"), Answers(false, false),
                           Graphics::Kitty, true},
                    Choice{"tmux not passing", Env("", true, false, "xterm-kitty"), Answers(false, false),
                           Graphics::Symbols, false},
                    Choice{"tmux forced kitty, passing", Env("kitty", true, true), Answers(false, false),
                           Graphics::Kitty, true}));

// The name is matched with its case, and a wrong one throws even though the answers here would
// allow kitty: a setting by hand is not silently replaced by a guess.
TEST(PictureChoice, AForcedNameThatIsNoneOfTheFourIsRefused) {
  EXPECT_THROW(host::ChoosePicture(Env("png"), Answers(true, true)), std::invalid_argument);
  EXPECT_THROW(host::ChoosePicture(Env("Kitty"), Answers(true, true)), std::invalid_argument);
}

TEST(ProbeQueries, AskForKittyGraphicsOnlyWhereAnAnswerCanCome) {
  const std::string plain = host::ProbeQueries(Env());
  EXPECT_NE(plain.find("\x1b_G"), std::string::npos);
  // Terminals answer queries in order, so once the reply to this last one is in, no earlier answer
  // is still to come. The 3 is the length of Esc [ c.
  EXPECT_EQ(plain.rfind("\x1b[c"), plain.size() - 3);  // the device attributes last
  // With a protocol forced the answer would decide nothing, and inside tmux without passthrough
  // the question would not reach the outer terminal.
  EXPECT_EQ(host::ProbeQueries(Env("sixels")).find("\x1b_G"), std::string::npos);
  EXPECT_EQ(host::ProbeQueries(Env("", true)).find("\x1b_G"), std::string::npos);
}

}  // namespace
