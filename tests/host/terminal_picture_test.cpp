// Pictures in the terminal: the 4:3 box, each protocol's output, and the
// choice of protocol from the environment and the terminal's answers.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <map>

#include "host/terminal/picture_painter.h"
#include "host/terminal/terminal_probe.h"
#include "terminal_vterm.h"

namespace {

using host::Graphics;
using host::PictureBox;
using host::PictureOptions;
using host::PicturePainter;
using host::TerminalGeometry;

pc::Frame Gradient(int width, int height) {
  pc::Frame f;
  f.width = width;
  f.height = height;
  f.pixels.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      f.pixels[size_t(y * width + x)] = uint32_t((x * 255 / width) << 16 | (y * 255 / height) << 8 | ((x ^ y) & 0xFF));
  return f;
}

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
      EXPECT_LE(std::abs(2 * b.left + b.columns - t.columns), 1);
      EXPECT_LE(std::abs(2 * b.top + b.rows - rows), 1);
      // 4:3 to within a cell, and as large as one side allows.
      const long width = long(b.columns) * t.cellWidth, height = long(b.rows) * t.cellHeight;
      EXPECT_LE(std::abs(width * 3 - height * 4), 4L * t.cellHeight + 3L * t.cellWidth);
      EXPECT_TRUE(b.columns >= t.columns - 1 || b.rows >= rows - 1);
    }
  }
}

// The payload of every kitty graphics command, and the keys of the first.
struct KittyImage {
  std::map<std::string, std::string> keys;
  std::string data;
  size_t commands = 0;
  size_t longestChunk = 0;
};

KittyImage ParseKitty(const std::string& out) {
  KittyImage image;
  for (size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
    const size_t end = out.find("\x1b\\", at);
    const std::string body = out.substr(at + 3, end - at - 3);
    const size_t semicolon = body.find(';');
    const std::string control = body.substr(0, semicolon), payload = body.substr(semicolon + 1);
    if (image.commands++ == 0) {
      for (size_t i = 0; i < control.size();) {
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

std::string Base64Decode(const std::string& s) {
  static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : s) {
    if (c == '=') break;
    bits = bits << 6 | uint32_t(digits.find(c));
    if ((count += 6) >= 8) {
      count -= 8;
      out += char(bits >> count & 0xFF);
    }
  }
  return out;
}

std::string Unwrapped(const std::string& s) {
  std::string out;
  for (size_t at = 0; at < s.size();) {
    const size_t start = s.find("\x1bPtmux;", at);
    if (start == std::string::npos) {
      out += s.substr(at);
      break;
    }
    out += s.substr(at, start - at);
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

TEST(KittyPicture, CarriesTheFramesOwnPixelsPlainOrCompressedAndWrappedForTmux) {
  const pc::Frame frame = Gradient(64, 48);
  std::string expected;
  for (const uint32_t p : frame.pixels) expected += {char(p >> 16), char(p >> 8), char(p)};
  const TerminalGeometry terminal{100, 30, 10, 20};
  std::string plainOutput;
  for (const bool compress : {false, true}) {
    for (const bool passthrough : {false, true}) {
      PicturePainter painter(PictureOptions{Graphics::Kitty, host::ColourDepth::TrueColour, compress, passthrough});
      const std::string raw = painter.Paint(frame, terminal);
      const std::string out = passthrough ? Unwrapped(raw) : raw;
      const KittyImage image = ParseKitty(out);
      const PictureBox box = host::PictureBoxFor(terminal, Graphics::Kitty);
      EXPECT_EQ(image.keys.at("s"), "64");
      EXPECT_EQ(image.keys.at("v"), "48");
      EXPECT_EQ(image.keys.at("f"), "24");
      EXPECT_EQ(image.keys.at("c"), std::to_string(box.columns));
      EXPECT_EQ(image.keys.at("r"), std::to_string(box.rows));
      EXPECT_EQ(image.keys.at("q"), "2");  // no answers into the keyboard input
      EXPECT_EQ(image.keys.count("o"), compress ? 1u : 0u);
      EXPECT_LE(image.longestChunk, 4096u);
      std::string pixels = Base64Decode(image.data);
      if (compress) {
        std::string unpacked(expected.size(), '\0');
        uLongf length = uLongf(unpacked.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &length,
                             reinterpret_cast<const Bytef*>(pixels.data()), uLong(pixels.size())),
                  Z_OK);
        EXPECT_LT(pixels.size(), expected.size());
        pixels = unpacked;
      }
      EXPECT_EQ(pixels, expected) << "compress " << compress << " passthrough " << passthrough;
      if (!compress && !passthrough) plainOutput = out;
      if (!compress && passthrough) {
        EXPECT_EQ(out, plainOutput);
      }
      if (passthrough) {  // no command reaches tmux unwrapped: each Esc in it is doubled
        for (size_t i = raw.find("\x1b_G"); i != std::string::npos; i = raw.find("\x1b_G", i + 1))
          EXPECT_EQ(raw[i - 1], '\x1b');
      }
    }
  }
}

TEST(ChafaPictures, SixelAndIterm2AreTheirOwnSequencesAtTheBox) {
  const pc::Frame frame = Gradient(320, 200);
  const TerminalGeometry terminal{100, 30, 10, 20};
  struct Case {
    Graphics graphics;
    std::string start;
  };
  for (const Case& c : {Case{Graphics::Sixels, "\x1bP"}, Case{Graphics::Iterm2, "\x1b]1337;File="}}) {
    const PictureBox box = host::PictureBoxFor(terminal, c.graphics);
    const std::string at = "\x1b[" + std::to_string(box.top + 1) + ";" + std::to_string(box.left + 1) + "H";
    PicturePainter painter(PictureOptions{c.graphics, host::ColourDepth::TrueColour, false, false});
    const std::string out = painter.Paint(frame, terminal);
    const size_t move = out.find(at), start = out.find(c.start);
    ASSERT_NE(move, std::string::npos);
    ASSERT_NE(start, std::string::npos);
    EXPECT_LT(move, start);
    EXPECT_GT(out.size(), 1000u);
  }
}

// Symbols land inside the box, every row at the box's left column, in the
// picture's colours; the rest of the terminal stays blank.
TEST(ChafaPictures, SymbolsFillTheBoxRowByRow) {
  pc::Frame frame;
  frame.width = 320;
  frame.height = 200;
  frame.pixels.assign(320 * 200, 0xAA0000);
  const TerminalGeometry terminal{100, 30, 10, 20};
  const PictureBox box = host::PictureBoxFor(terminal, Graphics::Symbols);
  PicturePainter painter(PictureOptions{Graphics::Symbols, host::ColourDepth::TrueColour, false, false});
  host::test::EmulatedTerminal term(100, 30);
  term.Write("\x1b[?7l");  // as the terminal screen runs it: no wrap at the right edge
  term.Write(painter.Paint(frame, terminal));
  for (int row = 0; row < 30; ++row) {
    for (int column = 0; column < 100; ++column) {
      const bool inside =
          row >= box.top && row < box.top + box.rows && column >= box.left && column < box.left + box.columns;
      const VTermScreenCell cell = term.Cell(row, column);
      const bool red = term.Rgb(cell.bg) == 0xAA0000 || (cell.chars[0] && term.Rgb(cell.fg) == 0xAA0000);
      ASSERT_EQ(red, inside) << "row " << row << " column " << column;
    }
  }
}

struct Choice {
  const char* what;
  host::TerminalEnvironment environment;
  host::TerminalReplies replies;
  Graphics graphics;
  bool passthrough;
  bool compress;
};

host::TerminalEnvironment Env(std::string forced = "", bool tmux = false, bool passthrough = false,
                              std::string client = "", bool ssh = false, std::string program = "") {
  host::TerminalEnvironment e;
  e.term = tmux ? "tmux-256color" : "xterm-256color";
  e.forced = std::move(forced);
  e.tmux = tmux;
  e.tmuxPassthrough = passthrough;
  e.tmuxClientTerm = std::move(client);
  e.ssh = ssh;
  e.termProgram = std::move(program);
  return e;
}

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
  EXPECT_EQ(o.compress, c.compress) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, PictureChoice,
    testing::Values(Choice{"kitty answers", Env(), Answers(true, false), Graphics::Kitty, false, false},
                    Choice{"sixel listed", Env(), Answers(false, true), Graphics::Sixels, false, false},
                    Choice{"both: kitty", Env(), Answers(true, true), Graphics::Kitty, false, false},
                    Choice{"iTerm2 by name", Env("", false, false, "", false, "iTerm.app"), Answers(false, false),
                           Graphics::Iterm2, false, false},
                    Choice{"nothing", Env(), Answers(false, false), Graphics::Symbols, false, false},
                    Choice{"no answer at all", Env(), host::TerminalReplies{}, Graphics::Symbols, false, false},
                    Choice{"forced over answers", Env("sixels"), Answers(true, false), Graphics::Sixels, false, false},
                    Choice{"forced symbols", Env("symbols"), Answers(true, true), Graphics::Symbols, false, false},
                    Choice{"kitty over ssh: compressed", Env("", false, false, "", true), Answers(true, false),
                           Graphics::Kitty, false, true},
                    Choice{"tmux with sixel", Env("", true), Answers(false, true), Graphics::Sixels, false, false},
                    Choice{"tmux passing to kitty", Env("", true, true, "xterm-kitty"), Answers(false, false),
                           Graphics::Kitty, true, false},
                    Choice{"tmux not passing", Env("", true, false, "xterm-kitty"), Answers(false, false),
                           Graphics::Symbols, false, false},
                    Choice{"tmux forced kitty, passing", Env("kitty", true, true), Answers(false, false),
                           Graphics::Kitty, true, false}));

TEST(PictureChoice, AForcedNameThatIsNoneOfTheFourIsRefused) {
  EXPECT_THROW(host::ChoosePicture(Env("png"), Answers(true, true)), std::invalid_argument);
  EXPECT_THROW(host::ChoosePicture(Env("Kitty"), Answers(true, true)), std::invalid_argument);
}

TEST(ProbeQueries, AskForKittyGraphicsOnlyWhereAnAnswerCanCome) {
  const std::string plain = host::ProbeQueries(Env());
  EXPECT_NE(plain.find("\x1b_G"), std::string::npos);
  EXPECT_EQ(plain.rfind("\x1b[c"), plain.size() - 3);  // the device attributes last
  EXPECT_EQ(host::ProbeQueries(Env("sixels")).find("\x1b_G"), std::string::npos);
  EXPECT_EQ(host::ProbeQueries(Env("", true)).find("\x1b_G"), std::string::npos);
}

}  // namespace
