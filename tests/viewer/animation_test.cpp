// Animations end to end: which files play, the frames on the logical screen
// (placement, transparency, disposal, clipping, colours) against giflib's
// frames composed by the GIF rules here, the frame times on the virtual
// clock, loops and keys.
#include "viewer/animation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "display/display.h"
#include "gif_fixtures.h"
#include "platform/keyboard.h"
#include "view_fixture.h"
#include "viewer/comments.h"
#include "viewer/viewer.h"
#include "viewer/viewport.h"

namespace viewer {
namespace {

using test::ViewTest;
using tools::GraphicControl;

constexpr uint16_t Esc = 0x011B;
constexpr uint16_t Space = 0x3920;

// ---- Fixtures -----------------------------------------------------------------

// Colours whose components are EGA levels, so that every mode shows them as
// they are: 6-bit DAC values and 2-bit EGA levels both give them back.
tools::Rgb Level(int r, int g, int b) { return {uint8_t(r * 0x55), uint8_t(g * 0x55), uint8_t(b * 0x55)}; }
const std::vector<tools::Rgb> Global = {Level(0, 0, 0), Level(3, 0, 0), Level(0, 3, 0), Level(0, 0, 3),
                                        Level(3, 3, 0), Level(0, 3, 3), Level(3, 0, 3), Level(3, 3, 3)};
// Two colours of the global table and two the global table lacks.
const std::vector<tools::Rgb> Local = {Level(1, 1, 1), Level(3, 0, 0), Level(2, 1, 0), Level(0, 0, 3)};

struct ScreenRectangle {
  uint16_t left, top, width, height;
};

tools::Image Frame(uint16_t left, uint16_t top, uint16_t width, uint16_t height, uint32_t seed, int colours = 8) {
  tools::Image image;
  image.left = left;
  image.top = top;
  image.width = width;
  image.height = height;
  image.pixels = testsupport::TestPixels(width, height, colours, seed);
  image.lzw.codeSize = 3;
  return image;
}

// An animation on a logical screen, its frames moved by (dx, dy); each frame
// is given with the control before it.
struct Step {
  GraphicControl control;
  tools::Image image;
};
tools::File Animated(uint16_t width, uint16_t height, std::vector<Step> steps, int dx = 0, int dy = 0) {
  tools::File file;
  file.width = width;
  file.height = height;
  file.globalTable = Global;
  file.background = 5;
  file.blocks.reserve(1 + 2 * steps.size());
  file.blocks.emplace_back(tools::LoopingExtension(0));
  for (Step& step : steps) {
    step.image.left = uint16_t(step.image.left + dx);
    step.image.top = uint16_t(step.image.top + dy);
    file.blocks.emplace_back(tools::GraphicControlExtension(step.control));
    file.blocks.emplace_back(std::in_place_type<tools::Image>, std::move(step.image));
  }
  return file;
}

GraphicControl Shown(uint8_t disposal = 1, int transparent = -1) { return {disposal, 10, transparent}; }

// A frame with a pixel value that is drawn as transparent.
tools::Image WithHoles(tools::Image image, uint8_t value) {
  for (size_t i = 0; i < image.pixels.size(); i += 3) image.pixels[i] = value;
  return image;
}

struct Fixture {
  const char* name;
  std::function<tools::File(uint16_t width, uint16_t height, int dx, int dy)> make;
};

// Each shows one thing over a first frame that fills the logical screen's
// corner of 120 x 80.
const std::vector<Fixture>& Fixtures() {
  static const std::vector<Fixture> fixtures = {
      {"frame at an offset on a larger logical screen",
       [](uint16_t w, uint16_t h, int dx, int dy) {
         return Animated(w, h, {{Shown(), Frame(0, 0, 60, 40, 1)}, {Shown(), Frame(50, 30, 40, 30, 2)}}, dx, dy);
       }},
      {"transparent frame over another",
       [](uint16_t w, uint16_t h, int dx, int dy) {
         return Animated(
             w, h, {{Shown(), Frame(0, 0, 120, 80, 3)}, {Shown(1, 6), WithHoles(Frame(10, 10, 80, 50, 4), 6)}}, dx, dy);
       }},
      {"disposal 0 and 1 leave the frame",
       [](uint16_t w, uint16_t h, int dx, int dy) {
         return Animated(w, h,
                         {{Shown(0), Frame(0, 0, 120, 80, 5)},
                          {Shown(0), Frame(10, 10, 40, 30, 6)},
                          {Shown(1), Frame(30, 20, 40, 30, 7)},
                          {Shown(), Frame(60, 40, 20, 20, 8)}},
                         dx, dy);
       }},
      {"disposal 2 restores the background",
       [](uint16_t w, uint16_t h, int dx, int dy) {
         return Animated(w, h,
                         {{Shown(), Frame(0, 0, 120, 80, 9)},
                          {Shown(2), Frame(10, 10, 40, 30, 10)},
                          {Shown(2, 1), WithHoles(Frame(30, 20, 40, 30, 11), 1)},
                          {Shown(), Frame(0, 0, 20, 20, 12)}},
                         dx, dy);
       }},
      {"disposal 3 restores what was under the frame",
       [](uint16_t w, uint16_t h, int dx, int dy) {
         return Animated(w, h,
                         {{Shown(), Frame(0, 0, 120, 80, 13)},
                          {Shown(3), Frame(10, 10, 40, 30, 14)},
                          {Shown(3, 2), WithHoles(Frame(30, 20, 40, 30, 15), 2)},
                          {Shown(), Frame(70, 50, 20, 20, 16)}},
                         dx, dy);
       }},
      {"frame partly outside the logical screen",
       [](uint16_t w, uint16_t h, int dx, int dy) {
         return Animated(w, h,
                         {{Shown(), Frame(0, 0, 30, 30, 17)},
                          {Shown(), Frame(uint16_t(w - dx - 20), uint16_t(h - dy - 10), 50, 40, 18)}},
                         dx, dy);
       }},
      {"local colour table frame",
       [](uint16_t w, uint16_t h, int dx, int dy) {
         tools::Image local = Frame(20, 10, 60, 50, 19, 4);
         local.localTable = Local;
         local.lzw.codeSize = 2;
         return Animated(w, h,
                         {{Shown(), Frame(0, 0, 120, 80, 20)}, {Shown(), local}, {Shown(), Frame(0, 60, 30, 20, 21)}},
                         dx, dy);
       }},
      {"frames without a leading clear code",
       [](uint16_t w, uint16_t h, int dx, int dy) {
         std::vector<Step> steps = {{Shown(), Frame(0, 0, 120, 80, 24)}, {Shown(), Frame(20, 10, 70, 50, 25)}};
         for (Step& step : steps) step.image.lzw.clearAtStart = false;
         return Animated(w, h, std::move(steps), dx, dy);
       }},
      {"interlaced frame",
       [](uint16_t w, uint16_t h, int dx, int dy) {
         tools::Image interlaced = Frame(5, 3, 70, 45, 22);
         interlaced.interlaced = true;
         return Animated(w, h, {{Shown(), Frame(0, 0, 120, 80, 23)}, {Shown(1, 0), interlaced}}, dx, dy);
       }},
  };
  return fixtures;
}

// ---- The reference: giflib's frames composed by the GIF rules --------------------

uint32_t Packed(const std::array<uint8_t, 3>& c) { return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]; }

// The colour of a table's entry; black past its end (and without a table).
uint32_t EntryColour(const testsupport::GiflibColors& table, int entry) {
  return entry < int(table.size()) ? Packed(table[size_t(entry)]) : 0;
}

// A true colour as the 6-bit DAC shows it.
uint32_t ThroughDac(uint32_t colour) {
  uint32_t shown = 0;
  for (int shift : {16, 8, 0}) {
    const uint32_t level = (colour >> shift & 0xFF) >> 2;
    shown |= (level << 2 | level >> 4) << shift;
  }
  return shown;
}

size_t Mismatches(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t wrong = 0;
  for (size_t i = 0; i < a.size(); ++i) wrong += a[i] != b[i];
  return wrong;
}

// The peak signal-to-noise ratio of a screen against the one expected, in dB,
// over all components.
double Psnr(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  double squares = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    for (int shift : {16, 8, 0}) {
      const double d = double(a[i] >> shift & 0xFF) - double(b[i] >> shift & 0xFF);
      squares += d * d;
    }
  }
  const double mse = squares / double(3 * a.size());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Where a composed frame holds more than 256 colours, the median cut's 256 show it
// at least this well (28.8 dB measured for 512 colours scattered over the cube).
constexpr double ApproximatePsnrFloor = 28;

// The logical screen after each frame. It starts filled with the background
// colour, disposal 2 fills with it too, 3 puts back what the frame covered;
// pixels off the logical screen are dropped.
std::vector<std::vector<uint32_t>> ComposedFrames(const testsupport::GiflibFile& gif) {
  const int width = gif.width, height = gif.height;
  std::vector<uint32_t> canvas(size_t(width) * size_t(height), EntryColour(gif.colors, gif.background));
  std::vector<std::vector<uint32_t>> frames;
  for (const testsupport::GiflibImage& image : gif.images) {
    const std::vector<uint32_t> before = canvas;
    const testsupport::GiflibColors& colors = image.localTable ? image.colors : gif.colors;
    const auto each = [&](const std::function<void(uint32_t&, uint8_t)>& f) {
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          const int cx = image.left + x, cy = image.top + y;
          if (cx < width && cy < height) f(canvas[size_t(cy) * size_t(width) + size_t(cx)], image.rows[y][x]);
        }
      }
    };
    each([&](uint32_t& pixel, uint8_t value) {
      if (value != image.transparent) pixel = EntryColour(colors, value);
    });
    frames.push_back(canvas);
    if (image.disposal == 2) each([&](uint32_t& pixel, uint8_t) { pixel = EntryColour(gif.colors, gif.background); });
    if (image.disposal == 3) canvas = before;
  }
  return frames;
}

// The whole screen: the logical screen centred as a picture of its size is,
// clipped to the screen, the rest as the cleared screen shows it.
std::vector<uint32_t> ExpectedScreen(const pc::Frame& screen, const testsupport::GiflibFile& gif,
                                     const std::vector<uint32_t>& logical) {
  const int left = gif.width < screen.width ? screen.width / 2 - gif.width / 2 : 0;
  const int top = gif.height < screen.height ? screen.height / 2 - gif.height / 2 : 0;
  std::vector<uint32_t> expected(screen.pixels.size(), EntryColour(gif.colors, 0));
  for (int y = 0; y < gif.height && top + y < screen.height; ++y) {
    for (int x = 0; x < gif.width && left + x < screen.width; ++x) {
      expected[size_t(top + y) * size_t(screen.width) + size_t(left + x)] = logical[size_t(y) * gif.width + size_t(x)];
    }
  }
  return expected;
}

// The pixels of the logical screen on a whole screen, where ExpectedScreen
// puts it, row by row.
std::vector<uint32_t> LogicalScreenOf(const pc::Frame& screen, const testsupport::GiflibFile& gif,
                                      const std::vector<uint32_t>& pixels) {
  const int left = gif.width < screen.width ? screen.width / 2 - gif.width / 2 : 0;
  const int top = gif.height < screen.height ? screen.height / 2 - gif.height / 2 : 0;
  std::vector<uint32_t> logical;
  for (int y = top; y < std::min<int>(top + gif.height, screen.height); ++y) {
    for (int x = left; x < std::min<int>(left + gif.width, screen.width); ++x) {
      logical.push_back(pixels[size_t(y) * size_t(screen.width) + size_t(x)]);
    }
  }
  return logical;
}

// ---- A host that watches the play --------------------------------------------------

// At every timed key wait (a frame on the screen for its delay) it keeps the
// time, the wait's length, the frames drawn so far and the screen; a hook
// may type keys.
class PlayWatcher : public pc::Host {
 public:
  struct Moment {
    uint64_t ms;
    uint32_t waitMs;
    uint32_t framesDrawn;
    pc::Frame screen;
  };
  void Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t milliseconds) override {
    if (kind == pc::WaitKind::Timed) {
      moments.push_back({pc.NowMs(), milliseconds, Animation.FramesDrawn, keepScreens ? pc.ScanOut() : pc::Frame{}});
      if (moments.size() == stopAt) pc.PushKey(Space);
    }
    if (hook) hook(pc, kind);
  }
  std::vector<Moment> moments;
  size_t stopAt = 0;  // the timed wait that gets a key; 0: none
  bool keepScreens = true;
  std::function<void(pc::Pc&, pc::WaitKind)> hook;
};

class AnimationTest : public ViewTest {
 protected:
  explicit AnimationTest(const std::string& adapter = "vga") : ViewTest(adapter) {}
  void SetUp() override {
    ViewTest::SetUp();
    machine->SetHost(&watcher);
  }
  void TearDown() override {
    machine->SetHost(nullptr);
    ViewTest::TearDown();
  }
  PlayWatcher watcher;
};

// Every frame on the screen as the reference composes it.
void ExpectFramesAsComposed(PlayWatcher& watcher, const std::vector<uint8_t>& bytes, const char* name) {
  const testsupport::GiflibFile gif = testsupport::GiflibDecode(bytes);
  const std::vector<std::vector<uint32_t>> frames = ComposedFrames(gif);
  ASSERT_EQ(watcher.moments.size(), frames.size()) << name;
  for (size_t k = 0; k < frames.size(); ++k) {
    const PlayWatcher::Moment& moment = watcher.moments[k];
    ASSERT_EQ(moment.framesDrawn, k + 1) << name;
    const std::vector<uint32_t> expected = ExpectedScreen(moment.screen, gif, frames[k]);
    size_t wrong = 0, first = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      if (moment.screen.pixels[i] != expected[i] && wrong++ == 0) first = i;
    }
    EXPECT_EQ(wrong, 0u) << name << ", frame " << k + 1 << ": first at " << first % size_t(moment.screen.width) << ", "
                         << first / size_t(moment.screen.width);
  }
}

struct Screen {
  const char* adapter;
  uint16_t width, height;  // of the logical screen
  int dx, dy;              // where the frames go on it
  uint8_t mode;
};

void PrintTo(const Screen& s, std::ostream* out) {
  *out << s.adapter << ", logical screen " << s.width << "x" << s.height << ", frames moved by " << s.dx << ", "
       << s.dy;
}

class AnimationScreens : public AnimationTest, public ::testing::WithParamInterface<Screen> {
 protected:
  AnimationScreens() : AnimationTest(GetParam().adapter) {}
};

TEST_P(AnimationScreens, FramesAreComposedOnTheLogicalScreenAsTheGifRulesSay) {
  const Screen& s = GetParam();
  for (const Fixture& fixture : Fixtures()) {
    const std::vector<uint8_t> bytes = tools::Encode(fixture.make(s.width, s.height, s.dx, s.dy));
    watcher.moments.clear();
    watcher.stopAt = testsupport::GiflibDecode(bytes).images.size();
    EXPECT_EQ(View(bytes), ViewEnding::Trailer) << fixture.name;
    EXPECT_EQ(viewer::CurrentMode, s.mode) << fixture.name;
    ExpectFramesAsComposed(watcher, bytes, fixture.name);
    EXPECT_EQ(platform::ReadKey(), Space) << "the key that stopped it is left";
    display::LeaveGraphicsMode();
  }
}

// 13h with the screen around the logical screen, 12h, and 640x480 in 256
// colours on the Tseng's own banks and through a VESA BIOS.
const Screen Screens[] = {Screen{"vga", 150, 100, 0, 0, 0x13}, Screen{"vga", 600, 420, 450, 300, 0x12},
                          Screen{"tseng4000", 600, 420, 450, 300, 0xF2}, Screen{"vbe", 600, 420, 450, 300, 0xF2}};

std::string ScreenName(const ::testing::TestParamInfo<Screen>& info) {
  return std::string(info.param.adapter) + "_" + std::to_string(info.param.mode);
}

INSTANTIATE_TEST_SUITE_P(Modes, AnimationScreens, ::testing::ValuesIn(Screens), ScreenName);

// ---- Moved and fitted while it plays ------------------------------------------------

constexpr uint16_t Up = 0x4800, Down = 0x5000, Left = 0x4B00, Right = 0x4D00;
constexpr uint16_t PgDn = 0x5100, Home = 0x4700, End = 0x4F00, Z = 0x2C7A;

// A frame of blocks in the global table's colours, so that a reduction's
// averages are mostly exact colours.
tools::Image Blocks(uint16_t left, uint16_t top, uint16_t width, uint16_t height, int seed) {
  tools::Image image = Frame(left, top, width, height, 0);
  for (size_t y = 0; y < height; ++y)
    for (size_t x = 0; x < width; ++x) image.pixels[y * width + x] = uint8_t((x / 16 + y / 12 * 3 + seed) % 8);
  return image;
}

// Frames over a logical screen larger than the screen that change it far
// from its top left corner too: disposed to the background, with holes,
// put back, along the right edge.
tools::File LargeAnimation(uint16_t w, uint16_t h) {
  return Animated(w, h,
                  {{Shown(), Blocks(0, 0, w, h, 0)},
                   {Shown(2), Blocks(uint16_t(w - 300), uint16_t(h - 200), 250, 150, 1)},
                   {Shown(1, 6), Blocks(uint16_t(w / 3), uint16_t(h / 3), uint16_t(w / 3), uint16_t(h / 3), 2)},
                   {Shown(3), Blocks(10, 10, 200, 150, 3)},
                   {Shown(), Blocks(uint16_t(w - 120), 0, 120, h, 4)}});
}

struct MovingCase {
  const char* name;
  const char* adapter;
  uint16_t width, height;
  bool pannable;                    // in video memory: the start address pans it
  std::map<size_t, uint16_t> keys;  // typed at the timed waits of these numbers
  uint32_t keyWhileDecoding = 0;    // typed while the frame after this one is decoded
  int fitWidth = 0, fitHeight = 0;  // the reduced logical screen, where Z is typed
};

void PrintTo(const MovingCase& c, std::ostream* out) { *out << c.name; }

// The screen at a timed wait, with where the viewport stood.
struct Watched {
  uint32_t framesDrawn;
  int32_t x, y;
  bool fitted, onVirtual;
  pc::Frame screen;
};

class MovingAnimation : public AnimationTest, public ::testing::WithParamInterface<MovingCase> {
 protected:
  MovingAnimation() : AnimationTest(GetParam().adapter) {}
  // Plays the case's animation in a single view with its keys, Space at
  // the end; what each timed wait showed.
  std::vector<Watched> Play(const std::vector<uint8_t>& bytes) {
    const MovingCase& c = GetParam();
    std::vector<Watched> watched;
    const size_t last = c.keys.rbegin()->first + 3;
    bool typed = false;
    watcher.keepScreens = false;
    watcher.hook = [&](pc::Pc& pc, pc::WaitKind kind) {
      const ViewportRecord& v = viewer::Viewport;
      if (kind == pc::WaitKind::Poll && c.keyWhileDecoding != 0 && !typed &&
          Animation.FramesDrawn == c.keyWhileDecoding) {
        pc.PushKey(Down);
        typed = true;
      }
      if (kind != pc::WaitKind::Timed) return;
      watched.push_back({Animation.FramesDrawn, v.OriginX, v.OriginY, v.Fitted, v.OnVirtual, pc.ScanOut()});
      const size_t n = watched.size() - 1;
      if (c.keys.contains(n)) pc.PushKey(c.keys.at(n));
      if (n == last) pc.PushKey(Space);
    };
    EXPECT_EQ(View(bytes, PlayUntilKey, PictureKeys::MoveAndFit), ViewEnding::Trailer);
    EXPECT_EQ(watched.size(), last + 1);
    return watched;
  }
};

// The plane (the logical screen as placed, the screen around it) from
// (x, y) on, a screen large.
std::vector<uint32_t> Crop(const pc::Frame& screen, const testsupport::GiflibFile& gif,
                           const std::vector<uint32_t>& logical, int x, int y) {
  const int left = gif.width < screen.width ? screen.width / 2 - gif.width / 2 : 0;
  const int top = gif.height < screen.height ? screen.height / 2 - gif.height / 2 : 0;
  std::vector<uint32_t> crop;
  for (int row = y - top; row < y - top + screen.height; ++row) {
    for (int column = x - left; column < x - left + screen.width; ++column) {
      const bool inside = row >= 0 && row < gif.height && column >= 0 && column < gif.width;
      crop.push_back(inside ? logical[size_t(row) * gif.width + size_t(column)] : EntryColour(gif.colors, 0));
    }
  }
  return crop;
}

// The logical screen reduced to width x height: each screen pixel the
// average of its span, rounded.
std::vector<uint32_t> BoxAverages(const testsupport::GiflibFile& gif, const std::vector<uint32_t>& logical, int width,
                                  int height) {
  std::vector<uint32_t> out;
  for (int j = 0; j < height; ++j) {
    const int y0 = j * gif.height / height, y1 = std::max(y0 + 1, (j + 1) * gif.height / height);
    for (int i = 0; i < width; ++i) {
      const int x0 = i * gif.width / width, x1 = std::max(x0 + 1, (i + 1) * gif.width / width);
      std::array<double, 3> sum{};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          for (int k = 0; k < 3; ++k)
            sum[size_t(k)] += logical[size_t(y) * gif.width + size_t(x)] >> (16 - 8 * k) & 0xFF;
      const double n = double(x1 - x0) * (y1 - y0);
      uint32_t average = 0;
      for (int k = 0; k < 3; ++k) average |= uint32_t(std::lround(sum[size_t(k)] / n)) << (16 - 8 * k);
      out.push_back(average);
    }
  }
  return out;
}

// Each colour as the nearest of colours.
std::vector<uint32_t> Nearest(const std::vector<uint32_t>& wanted, const std::set<uint32_t>& colours) {
  std::vector<uint32_t> out;
  for (uint32_t w : wanted) {
    uint32_t best = 0;
    double bestDistance = 1e30;
    for (uint32_t colour : colours) {
      double distance = 0;
      for (int shift : {16, 8, 0}) distance += std::pow(double(w >> shift & 0xFF) - double(colour >> shift & 0xFF), 2);
      if (distance < bestDistance) bestDistance = distance, best = colour;
    }
    out.push_back(best);
  }
  return out;
}

// How far the reduced screen may fall short of the averages, in dB, below
// where the nearest of the composed frame's own colours gets (measured
// 0.07: the nearest colour is looked up by 6-bit levels; the screen may
// have nearer ones, a 16-colour screen's darker levels: 5 dB above).
constexpr double FitPsnrMargin = 0.2;

// Every timed wait shows the frame drawn last as the reference composes it:
// at full size from the origin the keys reached, or reduced; the frames
// drawn after a move land where the moved view shows them.
TEST_P(MovingAnimation, TheKeysMoveAndFitItWhileItPlaysOn) {
  const MovingCase& c = GetParam();
  const std::vector<uint8_t> bytes = tools::Encode(LargeAnimation(c.width, c.height));
  const std::vector<Watched> watched = Play(bytes);
  const testsupport::GiflibFile gif = testsupport::GiflibDecode(bytes);
  const std::vector<std::vector<uint32_t>> frames = ComposedFrames(gif);
  std::set<std::tuple<int32_t, int32_t, bool>> views;
  for (size_t n = 0; n < watched.size(); ++n) {
    const Watched& w = watched[n];
    const std::vector<uint32_t>& logical = frames[(w.framesDrawn - 1) % frames.size()];
    views.insert({w.x, w.y, w.fitted});
    if (w.onVirtual) {
      EXPECT_TRUE(c.pannable) << "wait " << n;
    }
    if (!w.fitted) {
      EXPECT_EQ(Mismatches(w.screen.pixels, Crop(w.screen, gif, logical, w.x, w.y)), 0u)
          << "wait " << n << ", frame " << w.framesDrawn << " from " << w.x << ", " << w.y;
      continue;
    }
    const int left = (w.screen.width - c.fitWidth) / 2, top = (w.screen.height - c.fitHeight) / 2;
    std::vector<uint32_t> shown;
    size_t outside = 0;
    for (int y = 0; y < w.screen.height; ++y) {
      for (int x = 0; x < w.screen.width; ++x) {
        const uint32_t pixel = w.screen.pixels[size_t(y) * w.screen.width + size_t(x)];
        if (y >= top && y < top + c.fitHeight && x >= left && x < left + c.fitWidth) {
          shown.push_back(pixel);
        } else {
          outside += pixel != EntryColour(gif.colors, 0);
        }
      }
    }
    const std::vector<uint32_t> averages = BoxAverages(gif, logical, c.fitWidth, c.fitHeight);
    const double nearestOwn = Psnr(Nearest(averages, std::set<uint32_t>(logical.begin(), logical.end())), averages);
    EXPECT_GE(Psnr(shown, averages), nearestOwn - FitPsnrMargin) << "wait " << n << ", frame " << w.framesDrawn;
    EXPECT_EQ(outside, 0u) << "wait " << n;
  }
  EXPECT_GT(views.size(), 2u) << "the keys moved it, or fitted it and moved it back";
  EXPECT_GT(watched.back().framesDrawn, frames.size()) << "it played on into the next loop";
  EXPECT_EQ(viewer::Viewport.Pannable, c.pannable);
  EXPECT_EQ(ReadPictureKey(), Space) << "the key that ended the playing";
  EXPECT_FALSE(viewer::Viewport.Movable) << "the copy is gone once it stopped";
}

// 1600 x 1200 on 1024 x 768 (tseng4000) and 1000 x 700 on 640 x 480 (vga
// 12h) are larger than video memory holds; 1200 x 800 and 800 x 600 fit in
// it; 1000 x 420 is wider only, centred in height.
INSTANTIATE_TEST_SUITE_P(
    Keys, MovingAnimation,
    ::testing::Values(
        MovingCase{"PackedDrawnAgain",
                   "tseng4000",
                   1600,
                   1200,
                   false,
                   {{1, Right}, {3, Down}, {5, End}, {8, Left}, {10, Home}}},
        MovingCase{"PackedPanned", "tseng4000", 1200, 800, true, {{1, Right}, {3, End}, {6, Left}, {8, Up}}},
        MovingCase{"PackedPannedVesa", "vbe", 1200, 800, true, {{2, PgDn}, {4, Right}}},
        MovingCase{"PlanarPanned", "vga", 800, 600, true, {{1, Right}, {3, End}, {6, Left}}},
        MovingCase{"PlanarDrawnAgain", "vga", 1000, 700, false, {{1, Right}, {4, End}, {7, Up}}},
        MovingCase{"WiderOnly", "vga", 1000, 420, true, {{1, Right}, {3, End}, {6, Down}}},
        MovingCase{"KeyWhileAFrameIsDecoded", "tseng4000", 1600, 1200, false, {{4, Right}}, 2},
        MovingCase{"Fitted", "tseng4000", 1600, 1200, false, {{1, Right}, {3, Z}, {6, Down}, {8, Z}}, 0, 1024, 768},
        MovingCase{"FittedFromThePannedScreen", "tseng4000", 1200, 800, true, {{1, End}, {3, Z}, {7, Z}}, 0, 1024, 683},
        MovingCase{"FittedPlanar", "vga", 1000, 700, false, {{1, Z}, {5, Z}, {6, End}}, 0, 640, 448}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Which files are animations --------------------------------------------------

TEST_F(AnimationTest, AnimationIsToldByWhatComesBeforeTheFirstImage) {
  struct Case {
    const char* name;
    const char* version;
    std::vector<tools::Block> before, between;
    bool animated;
  };
  const tools::Extension delayed = tools::GraphicControlExtension({0, 10, -1});
  const tools::Extension undelayed = tools::GraphicControlExtension({2, 0, 3});
  const Case cases[] = {
      {"a delay", "89a", {delayed}, {}, true},
      {"the looping extension", "89a", {tools::LoopingExtension(3)}, {}, true},
      {"the other looping extension", "89a", {tools::LoopingExtension(0, "ANIMEXTS1.0")}, {}, true},
      {"a control without a delay", "89a", {undelayed}, {undelayed}, false},
      {"another application extension", "89a", {tools::Extension{0xFF, {"XMP DataXMP", "x"}}}, {}, false},
      {"no extension", "89a", {}, {}, false},
      {"GIF87a with a delay", "87a", {delayed}, {delayed}, false},
      {"a delay only after the first image", "89a", {}, {delayed, tools::LoopingExtension(0)}, false},
  };
  for (const Case& c : cases) {
    tools::File file;
    file.version = c.version;
    file.width = 120;
    file.height = 80;
    file.globalTable = Global;
    file.blocks = c.before;
    file.blocks.push_back(Frame(5, 5, 20, 10, 1));
    file.blocks.insert(file.blocks.end(), c.between.begin(), c.between.end());
    file.blocks.push_back(Frame(0, 0, 10, 10, 2));
    watcher.moments.clear();
    watcher.stopAt = 1;
    ASSERT_EQ(View(tools::Encode(file)), ViewEnding::Trailer) << c.name;
    EXPECT_EQ(PlayedThroughWait(), c.animated) << c.name;
    // A still picture's image is centred by its own size, a frame goes to
    // its place on the centred logical screen.
    const pc::Frame screen = machine->ScanOut();
    const std::vector<uint8_t>& pixels = std::get<tools::Image>(file.blocks[c.before.size()]).pixels;
    const int left = c.animated ? 160 - 60 + 5 : 160 - 10, top = c.animated ? 100 - 40 + 5 : 100 - 5;
    EXPECT_EQ(watcher.moments.size(), c.animated ? 1u : 0u) << c.name;
    EXPECT_EQ(screen.pixels[size_t(top + 9) * 320 + size_t(left) + 19], Packed(Global[pixels[9 * 20 + 19]])) << c.name;
    if (machine->HasKey()) platform::ReadKey();
    display::LeaveGraphicsMode();
  }
}

// ---- Frames in colours of their own ------------------------------------------------

// A table of count colours (a power of two) for one frame, unlike another
// seed's.
std::vector<tools::Rgb> OwnColours(int count, int seed) {
  std::vector<tools::Rgb> table;
  for (int i = 0; i < count; ++i) {
    table.push_back(
        {uint8_t(i * 255 / std::max(count - 1, 1)), uint8_t(i * 37 + seed * 91), uint8_t(seed * 64 + (i & 63) * 4)});
  }
  return table;
}

// A frame of values below its table's size, with the table as its own or
// as the global one.
tools::Image Coloured(ScreenRectangle r, const std::vector<tools::Rgb>& table, uint32_t seed, bool local = true) {
  tools::Image image = Frame(r.left, r.top, r.width, r.height, seed, int(table.size()));
  if (local) image.localTable = table;
  image.lzw.codeSize = uint8_t(std::max(2, std::countr_zero(table.size())));
  return image;
}

struct ColourCase {
  const char* name;
  bool levels;  // its colours are EGA levels: exact on 16-colour screens too
  std::function<tools::File(uint16_t width, uint16_t height)> make;
};

const std::vector<ColourCase>& ColourCases() {
  static const std::vector<ColourCase> cases = {
      {"every frame its own full table", false,
       [](uint16_t w, uint16_t h) {
         tools::File file = Animated(w, h,
                                     {{Shown(), Coloured({0, 0, w, h}, OwnColours(256, 1), 60)},
                                      {Shown(), Coloured({0, 0, w, h}, OwnColours(256, 2), 61)},
                                      {Shown(), Coloured({0, 0, w, h}, OwnColours(256, 0), 62, false)}});
         file.globalTable = OwnColours(256, 0);
         return file;
       }},
      {"a frame of its own colours over part of another, with holes, disposed to the background", false,
       [](uint16_t w, uint16_t h) {
         const ScreenRectangle part{uint16_t(w / 6), uint16_t(h / 8), uint16_t(w / 2), uint16_t(h / 2)};
         tools::File file =
             Animated(w, h,
                      {{Shown(), Coloured({0, 0, w, h}, OwnColours(128, 3), 63, false)},
                       {Shown(2, 5), WithHoles(Coloured(part, OwnColours(128, 4), 64), 5)},
                       {Shown(), Coloured({0, 0, uint16_t(w / 4), uint16_t(h / 4)}, OwnColours(64, 5), 65)}});
         file.globalTable = OwnColours(128, 3);
         file.background = 7;
         return file;
       }},
      {"disposal 3 puts back colours the palette gave up", false,
       [](uint16_t w, uint16_t h) {
         const ScreenRectangle part{uint16_t(w / 3), uint16_t(h / 4), uint16_t(w / 4), uint16_t(h / 3)};
         tools::File file = Animated(w, h,
                                     {{Shown(), Coloured({0, 0, w, h}, OwnColours(256, 6), 66, false)},
                                      {Shown(3), Coloured({0, 0, w, h}, OwnColours(256, 7), 67)},
                                      {Shown(), Coloured(part, OwnColours(256, 6), 68, false)}});
         file.globalTable = OwnColours(256, 6);
         return file;
       }},
      {"more than 256 colours composed, then a frame's own again", false,
       [](uint16_t w, uint16_t h) {
         tools::File file = Animated(w, h,
                                     {{Shown(), Coloured({0, 0, w, h}, OwnColours(256, 8), 69, false)},
                                      {Shown(), Coloured({0, 0, uint16_t(w / 2), h}, OwnColours(256, 9), 70)},
                                      {Shown(), Coloured({0, 0, w, h}, OwnColours(256, 10), 71)}});
         file.globalTable = OwnColours(256, 8);
         return file;
       }},
      // 15 levels and the colour around the logical screen fill a 16-colour screen.
      {"frames in the last entries of a full global table, levels unlike the first ones", true,
       [](uint16_t w, uint16_t h) {
         std::vector<tools::Rgb> global = OwnColours(256, 11);
         for (int k = 0; k < 15; ++k) global[size_t(241 + k)] = Level(k & 3, (k >> 2) & 3, (k + 1) & 3);
         const auto lastFifteen = [](tools::Image image) {
           for (uint8_t& pixel : image.pixels) pixel = uint8_t(241 + pixel % 15);
           image.lzw.codeSize = 8;
           return image;
         };
         tools::File file = Animated(w, h,
                                     {{Shown(), lastFifteen(Frame(0, 0, w, h, 77, 16))},
                                      {Shown(), lastFifteen(Frame(0, 0, uint16_t(w / 2), h, 78, 16))}});
         file.globalTable = global;
         return file;
       }},
      {"eight colours of its own per frame, 24 in all", true,
       [](uint16_t w, uint16_t h) {
         std::vector<std::vector<tools::Rgb>> tables(3);
         for (int k = 0; k < 24; ++k) tables[size_t(k / 8)].push_back(Level(k & 3, (k >> 2) & 3, (k + k / 8) % 4));
         return Animated(w, h,
                         {{Shown(), Coloured({0, 0, w, h}, tables[0], 74)},
                          {Shown(), Coloured({0, 0, w, h}, tables[1], 75)},
                          {Shown(), Coloured({0, 0, w, h}, tables[2], 76)}});
       }},
  };
  return cases;
}

class AnimationColours : public AnimationTest, public ::testing::WithParamInterface<Screen> {
 protected:
  AnimationColours() : AnimationTest(GetParam().adapter) {}
};

// Each frame on the screen in the colours the reference composes it in, as
// the DAC shows them: exactly while the composed frame holds at most 256
// colours, and within the PSNR floor above that.
TEST_P(AnimationColours, FramesShowTheirOwnColours) {
  const Screen& s = GetParam();
  for (const ColourCase& c : ColourCases()) {
    if (s.mode == 0x12 && !c.levels) continue;
    const std::vector<uint8_t> bytes = tools::Encode(c.make(s.width, s.height));
    const testsupport::GiflibFile gif = testsupport::GiflibDecode(bytes);
    watcher.moments.clear();
    watcher.stopAt = gif.images.size();
    EXPECT_EQ(View(bytes), ViewEnding::Trailer) << c.name;
    EXPECT_EQ(viewer::CurrentMode, s.mode) << c.name;
    const std::vector<std::vector<uint32_t>> frames = ComposedFrames(gif);
    ASSERT_EQ(watcher.moments.size(), frames.size()) << c.name;
    for (size_t k = 0; k < frames.size(); ++k) {
      const pc::Frame& screen = watcher.moments[k].screen;
      // The screen around the logical screen is one colour: the global
      // table's first while a slot is left for it, else the nearest one.
      const std::vector<uint32_t> shown = LogicalScreenOf(screen, gif, screen.pixels);
      const std::set<uint32_t> around(screen.pixels.begin(), screen.pixels.begin() + screen.width);
      EXPECT_EQ(around.size(), 1u) << c.name << ", frame " << k + 1;
      std::vector<uint32_t> expected = frames[k];
      for (uint32_t& pixel : expected) pixel = ThroughDac(pixel);
      const size_t colours = std::set<uint32_t>(frames[k].begin(), frames[k].end()).size();
      if (colours <= 256) {
        EXPECT_EQ(Mismatches(shown, expected), 0u) << c.name << ", frame " << k + 1 << ", " << colours << " colours";
      } else {
        EXPECT_GE(Psnr(shown, expected), ApproximatePsnrFloor)
            << c.name << ", frame " << k + 1 << ", " << colours << " colours";
      }
    }
    EXPECT_EQ(platform::ReadKey(), Space);
    display::LeaveGraphicsMode();
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, AnimationColours, ::testing::ValuesIn(Screens), ScreenName);

// A small first frame over the background, then one that covers it all: the
// second loop starts from the background again, as the first did.
TEST_F(AnimationTest, EachLoopStartsFromTheBackground) {
  tools::File file = Animated(120, 80, {{Shown(), Frame(10, 10, 40, 30, 50)}, {Shown(), Frame(0, 0, 120, 80, 51)}});
  watcher.stopAt = 3;
  ASSERT_EQ(View(tools::Encode(file)), ViewEnding::Trailer);
  ASSERT_EQ(watcher.moments.size(), 3u);
  const pc::Frame& first = watcher.moments[0].screen;
  const uint32_t background = Packed(Global[file.background]);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{119, 79}, std::pair{50, 40}}) {
    EXPECT_EQ(first.pixels[size_t(100 - 40 + y) * 320 + size_t(160 - 60 + x)], background) << x << ", " << y;
  }
  EXPECT_EQ(watcher.moments[2].screen.pixels, first.pixels);
}

// ---- Time, loops and keys ------------------------------------------------------------

tools::File Timed(std::vector<uint16_t> delays, std::optional<uint16_t> loops) {
  tools::File file = Animated(120, 80, {});
  file.blocks.clear();
  if (loops) file.blocks.push_back(tools::LoopingExtension(*loops));
  uint32_t seed = 30;
  for (uint16_t delay : delays) {
    file.blocks.push_back(tools::GraphicControlExtension({1, delay, -1}));
    file.blocks.push_back(Frame(0, 0, 120, 80, seed++));
  }
  return file;
}

TEST_F(AnimationTest, EachFrameStaysForItsDelayOnTheVirtualClock) {
  watcher.keepScreens = false;
  const std::vector<uint16_t> delays = {0, 1, 2, 25, 300};
  ASSERT_EQ(View(tools::Encode(Timed(delays, 1))), ViewEnding::Trailer);
  // Played twice, then the last frame stays for the caller's wait.
  ASSERT_EQ(watcher.moments.size(), 2 * delays.size());
  for (size_t k = 0; k < watcher.moments.size(); ++k) {
    const uint16_t delay = delays[k % delays.size()];
    const uint32_t wanted = delay < 2 ? 100 : delay * 10u;
    const PlayWatcher::Moment& m = watcher.moments[k];
    EXPECT_EQ(m.framesDrawn, k + 1);
    // The first loop's last frame is on the screen during the finished
    // picture's beep already.
    EXPECT_EQ(m.waitMs + (k == delays.size() - 1 ? 100 : 0), wanted) << "frame " << k + 1;
    if (k + 1 < watcher.moments.size()) {
      EXPECT_EQ(watcher.moments[k + 1].ms - m.ms, m.waitMs + (k + 1 == delays.size() - 1 ? 100 : 0))
          << "frame " << k + 2 << " comes when frame " << k + 1 << " has had its time";
    }
  }
  EXPECT_EQ(Beeps(), std::vector<uint16_t>{440});
  EXPECT_FALSE(machine->HasKey());
}

// The file is read again for every loop; its comments are kept once.
TEST_F(AnimationTest, CommentsBetweenFramesAreKeptOnceWhateverTheLoops) {
  tools::File file = Timed({5, 5}, 2);
  file.blocks.insert(file.blocks.begin() + 3, tools::Extension{0xFE, {"between\r"}});
  watcher.keepScreens = false;
  std::vector<size_t> lines;
  watcher.hook = [&](pc::Pc&, pc::WaitKind kind) {
    if (kind == pc::WaitKind::Timed) lines.push_back(CommentLines.size());
  };
  ASSERT_EQ(View(tools::Encode(file)), ViewEnding::Trailer);
  EXPECT_EQ(Animation.FramesDrawn, 6u);
  EXPECT_EQ(lines, std::vector<size_t>(6, 1));
}

TEST_F(AnimationTest, LoopCountIsHonoured) {
  struct Case {
    std::optional<uint16_t> loops;
    size_t plays;
  };
  watcher.keepScreens = false;
  for (const Case& c : {Case{std::nullopt, 1}, Case{1, 2}, Case{3, 4}, Case{0, 25}}) {
    watcher.moments.clear();
    watcher.stopAt = c.loops == 0 ? 75 : 0;  // for ever: until a key
    ASSERT_EQ(View(tools::Encode(Timed({5, 5, 5}, c.loops))), ViewEnding::Trailer);
    EXPECT_EQ(Animation.FramesDrawn, 3 * c.plays) << (c.loops ? *c.loops : -1);
    if (machine->HasKey()) platform::ReadKey();
    display::LeaveGraphicsMode();
  }
}

TEST_F(AnimationTest, AKeyStopsThePlayingAndIsLeftForTheCaller) {
  watcher.keepScreens = false;
  watcher.stopAt = 5;  // the second loop's second frame
  ASSERT_EQ(View(tools::Encode(Timed({10, 10, 10}, 0))), ViewEnding::Trailer);
  EXPECT_EQ(Animation.FramesDrawn, 5u);
  EXPECT_TRUE(display::GraphicsActive);
  ASSERT_TRUE(machine->HasKey());
  EXPECT_EQ(platform::ReadKey(), Space);
  EXPECT_EQ(Beeps(), std::vector<uint16_t>{440});
}

TEST_F(AnimationTest, KeysWhileAFrameIsDecoded) {
  struct Case {
    uint16_t key;
    bool shown;
  };
  watcher.keepScreens = false;
  for (const Case& c : {Case{Esc, false}, Case{Space, true}}) {
    // Typed while the second frame is decoded.
    bool typed = false;
    watcher.hook = [&](pc::Pc& pc, pc::WaitKind kind) {
      if (!typed && kind == pc::WaitKind::Poll && Animation.FramesDrawn == 1) pc.PushKey(c.key), typed = true;
    };
    const size_t tones = machine->Tones().size();
    EXPECT_EQ(View(tools::Encode(Timed({10, 10, 10}, 0))), c.shown ? ViewEnding::Trailer : ViewEnding::Aborted)
        << c.key;
    EXPECT_EQ(display::GraphicsActive, c.shown) << c.key;
    // Esc ends the view as while any picture is drawn; another key ends the
    // playing once the frame is complete, and is gone.
    EXPECT_EQ(Animation.FramesDrawn, c.shown ? 2u : 1u) << c.key;
    EXPECT_EQ(machine->Tones().size() - tones, c.shown ? 1u : 0u) << c.key;
    EXPECT_FALSE(machine->HasKey()) << c.key;
    display::LeaveGraphicsMode();
  }
}

TEST_F(AnimationTest, TimedWaitIsPlayedThroughWithKeysLeftAlone) {
  watcher.keepScreens = false;
  watcher.hook = [](pc::Pc& pc, pc::WaitKind kind) {
    if (kind == pc::WaitKind::Delay && Animation.FramesDrawn == 4) pc.PushKey(Space);
  };
  ASSERT_EQ(View(tools::Encode(Timed({50, 50}, 0)), 10000), ViewEnding::Trailer);
  EXPECT_TRUE(PlayedThroughWait());
  const uint64_t beep = machine->Tones().back().startMs;
  EXPECT_EQ(machine->NowMs() - beep, 100u + 10000u);
  EXPECT_EQ(Animation.FramesDrawn, 2u + 20u);
  // Read while the next frame was drawn, as while any picture is, and left
  // the playing alone.
  EXPECT_FALSE(machine->HasKey());
}

TEST_F(AnimationTest, AnimationCutShortPlaysOnceToWhereItEnds) {
  watcher.keepScreens = false;
  const std::vector<uint8_t> whole = tools::Encode(Timed({10, 10, 10}, 0));
  const size_t graphicsFrom = 13 + 24;
  for (size_t n = graphicsFrom; n < whole.size(); n += whole.size() / 29) {
    const size_t tones = machine->Tones().size();
    EXPECT_EQ(View({whole.begin(), whole.begin() + ptrdiff_t(n)}), ViewEnding::Cut) << "cut at " << n;
    EXPECT_TRUE(display::GraphicsActive) << "cut at " << n;
    EXPECT_LE(Animation.FramesDrawn, 3u) << "cut at " << n;
    EXPECT_EQ(machine->Tones().size() - tones, 2u) << "cut at " << n << ": the warning beeps";
    display::LeaveGraphicsMode();
  }
}

// An animation that fits the screen is not moved: a moving key stops it as
// any key does and is left for the single view.
TEST_F(AnimationTest, AnAnimationThatFitsTheScreenTakesNoMovingKey) {
  watcher.keepScreens = false;
  watcher.hook = [](pc::Pc& pc, pc::WaitKind kind) {
    if (kind == pc::WaitKind::Timed && Animation.FramesDrawn == 2 && !pc.HasKey()) pc.PushKey(End);
  };
  ASSERT_EQ(View(tools::Encode(Timed({10, 10, 10}, 0)), PlayUntilKey, PictureKeys::MoveAndFit), ViewEnding::Trailer);
  EXPECT_EQ(Animation.FramesDrawn, 2u);
  EXPECT_FALSE(viewer::Viewport.Movable);
  EXPECT_EQ(ReadPictureKey(), End);
}

// Esc while a frame is decoded ends the view: the copy it moved over is
// gone, and so are its keys.
TEST_F(AnimationTest, AnAnimationLargerThanTheScreenEndedByEscMovesNoMore) {
  watcher.keepScreens = false;
  watcher.hook = [](pc::Pc& pc, pc::WaitKind kind) {
    if (kind == pc::WaitKind::Poll && Animation.FramesDrawn == 1 && !pc.HasKey()) pc.PushKey(Esc);
  };
  ASSERT_EQ(View(tools::Encode(LargeAnimation(1000, 700)), PlayUntilKey, PictureKeys::MoveAndFit), ViewEnding::Aborted);
  EXPECT_FALSE(viewer::Viewport.Movable);
}

}  // namespace
}  // namespace viewer
