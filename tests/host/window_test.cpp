// The desktop window under SDL's dummy video and audio drivers:
// what it shows against the headless scan-out, key events, closing; and the
// speaker's samples.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/window/tones.h"
#include "host/window/window_host.h"
#include "platform/farmem.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "support/test_pc.h"

namespace {

// Holds a PC and the window attached to it. The window is declared last and so destroyed first,
// which is why TearDown detaches it: the machine must not keep a pointer to a window that is gone.
class Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The software renderer on the dummy driver's window surface: what the
    // window shows is read back exactly, and no EGL or GL driver is loaded
    // (the offscreen driver loads one, whose allocations the leak checker
    // reports).
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void Open(int width, int height) {
    // A window still held in window_ is destroyed only after the new one has been made. A test
    // that opens several and wants one at a time detaches and resets it first.
    window_ = std::make_unique<host::WindowHost>(width, height);
    machine_->SetHost(window_.get());
  }
  void TearDown() override { machine_->SetHost(nullptr); }

  testsupport::TestPc machine_;
  std::unique_ptr<host::WindowHost> window_;
};

// The sizes are asserted before the pixels are compared, which keeps the index inside both frames.
// Differences are counted so that a wrong picture gives one failure and not thousands.
void ExpectSameFrame(const pc::Frame& shown, const pc::Frame& expected) {
  ASSERT_EQ(shown.width, expected.width);
  ASSERT_EQ(shown.height, expected.height);
  size_t differing = 0;
  for (size_t i = 0; i < shown.pixels.size(); ++i) differing += shown.pixels[i] != expected.pixels[i];
  EXPECT_EQ(differing, 0u);
}

// The centre of every line of the frame, in a window as wide as the frame
// and of 4:3 shape, shows that line pixel for pixel.
void ExpectLinesShownAt4By3(const pc::Frame& shot, const pc::Frame& frame) {
  ASSERT_EQ(shot.width, frame.width);
  ASSERT_EQ(shot.height, frame.width * 3 / 4);
  size_t differing = 0;
  for (int y = 0; y < frame.height; ++y) {
    const int shownY = (2 * y + 1) * shot.height / (2 * frame.height);
    for (int x = 0; x < frame.width; ++x)
      differing += shot.pixels[size_t(shownY * shot.width + x)] != frame.pixels[size_t(y * frame.width + x)];
  }
  EXPECT_EQ(differing, 0u);
}

TEST_F(Window, TextModeIsShownAt4By3AsAMonitorShowsIt) {
  const char text[] = "gifdesk \x11\xC4\xD9 view";
  for (uint16_t i = 0; text[i]; ++i) {
    // Text memory holds the character in the even byte and its attribute in the next, so the text
    // starts on row 1 at offset 160. The attribute grows by one per column to vary the colours.
    platform::WriteFar(0xB800, uint16_t(2 * (80 + i)), uint8_t(text[i]));
    platform::WriteFar(0xB800, uint16_t(2 * (80 + i) + 1), uint8_t(0x1E + i));
  }
  Open(720, 540);
  // The poll for a key is also what makes the window draw, so it has to come before the
  // screenshot; it must find no key.
  EXPECT_FALSE(platform::KeyPressed());
  ExpectLinesShownAt4By3(window_->Screenshot(), machine_->ScanOut());
}

TEST_F(Window, CgaTextLinesAreDrawnTaller) {
  // This test uses a machine of its own, so it attaches the window by hand instead of through
  // Open.
  testsupport::TestPc cga("cga");
  platform::WriteFar(0xB800, 0, 0xDB);
  platform::WriteFar(0xB800, 1, 0x0F);
  window_ = std::make_unique<host::WindowHost>(640, 480);
  cga->SetHost(window_.get());
  EXPECT_FALSE(platform::KeyPressed());
  const pc::Frame shot = window_->Screenshot();
  const pc::Frame frame = cga->ScanOut();
  // TearDown detaches only machine_, so the window is taken off this one here, once both pictures
  // have been taken.
  cga->SetHost(nullptr);
  ExpectLinesShownAt4By3(shot, frame);
  // The full block of cell (0, 0), 8x8 dots, fills 8x19 window pixels.
  auto at = [&](int x, int y) { return shot.pixels[size_t(y * shot.width + x)]; };
  // 200 lines over 480 rows make 2.4 rows a line, so the cell's 8 lines end at 19.2. Row 18 is
  // wholly inside the block and row 20 wholly outside; row 19 is shared and not tested.
  EXPECT_EQ(at(0, 0), 0xFFFFFFu);
  EXPECT_EQ(at(7, 18), 0xFFFFFFu);
  EXPECT_EQ(at(8, 0), 0u);
  EXPECT_EQ(at(0, 20), 0u);
}

TEST(WindowSize, TheFirstIsTheLargestWholeMultipleOf640x480InNineTenthsOfTheDesktopAtLeast720x540) {
  struct Case {
    int width, height;
    host::WindowSize first;
  };
  // For 2560x1400, nine tenths are 2304x1260, which holds 640x480 twice but not three times:
  // 1280x960. For 1600x1000 only the single size fits in 1440x900, so the minimum of 720x540
  // applies. A desktop too small for that gets 640x480, or below it the largest 4:3 size that
  // fits: 320x200 gives 200 * 4 / 3 = 266 columns.
  const Case cases[] = {
      {1600, 1000, {720, 540}}, {1920, 1050, {720, 540}}, {2560, 1400, {1280, 960}}, {3840, 2100, {1920, 1440}},
      {1024, 768, {720, 540}},  {800, 600, {720, 540}},   {700, 500, {640, 480}},    {640, 480, {640, 480}},
      {600, 600, {600, 450}},   {320, 200, {266, 200}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::FirstWindowSize(c.width, c.height), c.first) << c.width << "x" << c.height;
  }
}

TEST_F(Window, OpensAtItsFirstSizeOnTheDesktop) {
  Open(0, 0);  // SDL's dummy desktop is 1024x768
  EXPECT_FALSE(platform::KeyPressed());
  const pc::Frame shot = window_->Screenshot();
  EXPECT_EQ(shot.width, 720);
  EXPECT_EQ(shot.height, 540);
}

TEST_F(Window, GraphicsModeAtItsOwnSizeIsShownPixelForPixel) {
  machine_.Bios(0x0012);
  // Mode 0x12 has 640 * 480 / 8 = 38400 bytes of pixels, eight pixels a byte. Writing each seventh
  // byte leaves gaps, so a shift in either direction would show.
  for (uint16_t o = 0; o < 38400; o += 7) platform::WriteFar(0xA000, o, uint8_t(o * 13));
  Open(640, 480);
  EXPECT_FALSE(platform::KeyPressed());
  ExpectSameFrame(window_->Screenshot(), machine_->ScanOut());
}

TEST_F(Window, AModeChangeIsShownAtTheNextPoll) {
  Open(640, 480);
  EXPECT_FALSE(platform::KeyPressed());  // the text screen
  machine_.Bios(0x0012);
  // Set after the mode change, so the picture compared is not just an empty screen.
  platform::WriteFar(0xA000, 0, 0xFF);
  EXPECT_FALSE(platform::KeyPressed());  // at once, however soon after the last
  ExpectSameFrame(window_->Screenshot(), machine_->ScanOut());
}

TEST_F(Window, GraphicsModeFillsTheLargest4By3AreaCentred) {
  machine_.Bios(0x0013);
  for (uint16_t y = 0; y < 200; ++y)
    for (uint16_t x = 0; x < 320; ++x) platform::WriteFar(0xA000, uint16_t(y * 320 + x), uint8_t(x * 3 + y * 7));
  Open(800, 400);  // the 4:3 area is 533x400 from column 133
  EXPECT_FALSE(platform::KeyPressed());
  const pc::Frame shot = window_->Screenshot();
  const pc::Frame frame = machine_->ScanOut();
  ASSERT_EQ(shot.width, 800);
  auto at = [&](int x, int y) { return shot.pixels[size_t(y * shot.width + x)]; };
  // The picture covers columns 133 to 665, so 132 and 666 are the black columns that touch it, and
  // 0 and 799 the window's edges.
  for (int y = 0; y < 400; y += 9) {
    EXPECT_EQ(at(0, y), 0u);
    EXPECT_EQ(at(132, y), 0u);
    EXPECT_EQ(at(666, y), 0u);
    EXPECT_EQ(at(799, y), 0u);
  }
  // The centre of each picture pixel shows that pixel.
  size_t differing = 0;
  // Across, pixel 0 is read at column 133 and pixel 319 at 133 + 639 * 533 / 640 = 665. Down, each
  // line is two rows high and its second row, 2 * y + 1, is read.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      differing += at(133 + (2 * x + 1) * 533 / 640, (2 * y + 1) * 400 / 400) != frame.pixels[size_t(y * 320 + x)];
  EXPECT_EQ(differing, 0u);
}

SDL_Event KeyDown(SDL_Keycode key, uint16_t mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event Text(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The event has a fixed buffer for its text; this copy cuts what does not fit and ends it with a
  // zero.
  SDL_strlcpy(e.text.text, text, sizeof e.text.text);
  return e;
}

TEST_F(Window, KeyEventsBecomeBiosKeyWords) {
  Open(720, 400);
  struct Case {
    SDL_Event event;
    // Empty when the event must give no key.
    std::optional<uint16_t> word;
  };
  // A key word has the scan code in its high byte and the character in the low one: Return is
  // 0x1C0D, scan code 0x1C and character 0x0D. Keys without a character have 0 there. Ctrl with a
  // letter gives the letter's place in the alphabet, so Ctrl-K ends in 0x0B.
  const Case cases[] = {
      {KeyDown(SDLK_RETURN, 0), 0x1C0D},
      {KeyDown(SDLK_KP_ENTER, 0), 0x1C0D},
      {KeyDown(SDLK_ESCAPE, 0), 0x011B},
      {KeyDown(SDLK_BACKSPACE, 0), 0x0E08},
      {KeyDown(SDLK_TAB, 0), 0x0F09},
      {KeyDown(SDLK_UP, 0), 0x4800},
      {KeyDown(SDLK_PAGEDOWN, 0), 0x5100},
      {KeyDown(SDLK_DELETE, KMOD_LSHIFT), 0x5300},
      {KeyDown(SDLK_F1, 0), 0x3B00},
      {KeyDown(SDLK_F12, 0), 0x8600},
      {KeyDown(SDLK_k, KMOD_LCTRL), 0x250B},
      {KeyDown(SDLK_q, KMOD_RCTRL), 0x1011},
      {KeyDown(SDLK_v, KMOD_LALT), 0x2F00},
      {KeyDown(SDLK_s, KMOD_RALT), 0x1F00},
      {KeyDown(SDLK_PAGEUP, KMOD_LCTRL), 0x8400},
      {KeyDown(SDLK_PAGEDOWN, KMOD_RCTRL), 0x7600},
      {KeyDown(SDLK_F1, KMOD_LCTRL), 0x5E00},
      {KeyDown(SDLK_F1, KMOD_LSHIFT), 0x5400},
      {KeyDown(SDLK_F12, KMOD_LALT), 0x8C00},
      {KeyDown(SDLK_TAB, KMOD_LSHIFT), 0x0F00},
      {KeyDown(SDLK_UP, KMOD_LALT), 0x9800},
      {KeyDown(SDLK_LEFT, KMOD_RCTRL), 0x7300},
      {KeyDown(SDLK_HOME, KMOD_LCTRL), 0x7700},
      {KeyDown(SDLK_ESCAPE, KMOD_LALT), 0x0100},
      {KeyDown(SDLK_BACKSPACE, KMOD_LCTRL), 0x0E7F},
      {KeyDown(SDLK_RETURN, KMOD_LCTRL), 0x1C0A},
      {KeyDown(SDLK_1, KMOD_LALT), 0x7800},
      {KeyDown(SDLK_v, KMOD_LALT | KMOD_LSHIFT), 0x2F00},
      {KeyDown(SDLK_2, KMOD_LCTRL), 0x0300},
      {KeyDown(SDLK_LEFTBRACKET, KMOD_LCTRL), 0x1A1B},
      {KeyDown(SDLK_KP_8, 0), 0x4800},
      {KeyDown(SDLK_KP_3, KMOD_LCTRL), 0x7600},
      {KeyDown(SDLK_KP_8, KMOD_NUM), std::nullopt},  // Num Lock on: the digit comes as text
      {KeyDown(SDLK_a, 0), std::nullopt},            // plain characters come as text
      {KeyDown(SDLK_a, KMOD_LSHIFT), std::nullopt},
      {KeyDown(SDLK_1, KMOD_LCTRL), std::nullopt},  // no key word on a PC either
      {KeyDown(SDLK_LSHIFT, KMOD_LSHIFT), std::nullopt},
      {Text("v"), 0x2F76},
      {Text("V"), 0x2F56},
      {Text(" "), 0x3920},
      {Text("\xC3\xA9"), 0x0082},            // é in code page 437
      {Text("\xE2\x82\xAC"), std::nullopt},  // the euro sign: not in code page 437
  };
  for (const Case& c : cases) {
    // SDL_PushEvent takes a pointer to a changeable event, and the table is const.
    SDL_Event e = c.event;
    SDL_PushEvent(&e);
    // An assertion, because after a wrong answer a key could be left over for the next case, or
    // ReadKey be called with none waiting.
    ASSERT_EQ(platform::KeyPressed(), c.word.has_value()) << e.type << " " << e.key.keysym.sym;
    if (c.word) {
      EXPECT_EQ(platform::ReadKey(), *c.word) << e.key.keysym.sym;
    }
  }
}

SDL_Event Button(Uint32 type, uint8_t button, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Positive means rolled away from the user. With flipped set, SDL reports the opposite sign, so
// the receiver has to turn it round.
SDL_Event Wheel(int away, int x, int y, bool flipped = false) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = away;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  e.wheel.mouseX = x;
  e.wheel.mouseY = y;
  return e;
}

// The window's mouse on the PC's screen, which fills the largest 4:3 area:
// from column 93 to 625 of a 720x400 window, twice that at 1440x800, the
// black bars beside it outside. Beside a picture a press counts at the
// picture's edge.
TEST_F(Window, MouseEventsReachTheDriverScaledToTheTextCells) {
  struct Case {
    int width, height;
    std::vector<SDL_Event> events;
    uint16_t leftPresses, leftReleases, rightPresses;
    uint16_t x, y;  // the pointer after the events
    uint8_t wheel;
    uint8_t mode = 0x03;
  };
  // In the first case the picture starts at column 93 and is 533 wide: (363 - 93) * 640 / 533 =
  // 324 and 207 * 200 / 400 = 103, rounded down to whole cells of 8 as 320 and 96. Two wheel steps
  // away count as -2, or 0xFE. In text mode a press or wheel step on the black bars is dropped,
  // but a release there still counts. In mode 0x12 positions are not rounded, and a press left of
  // the picture lands at x 0.
  const Case cases[] = {
      {720,
       400,
       {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 363, 207), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 363, 207)},
       1,
       1,
       0,
       320,
       96,
       0},
      {720,
       400,
       {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 620, 399), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 620, 399),
        Wheel(2, 100, 0)},
       0,
       0,
       1,
       8,
       0,
       0xFE},
      {720, 400, {Wheel(1, 100, 10, true), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 100, 10)}, 0, 0, 0, 8, 0, 0x01},
      {1440,
       800,
       {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 727, 414), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 727, 414)},
       1,
       1,
       0,
       320,
       96,
       0},
      {1000,
       400,
       {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 243, 20), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 20),
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 30), Wheel(1, 900, 30)},
       1,
       1,
       0,
       8,
       8,
       0},
      {1000, 400, {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 399)}, 1, 0, 0, 0, 478, 0, 0x12},
  };
  for (const Case& c : cases) {
    machine_.Bios(c.mode);
    Open(c.width, c.height);
    // Function 0 resets the mouse driver, so counts from the case before do not add to this one.
    testsupport::MouseCall(0x0000);
    testsupport::MouseCall(0x0011);
    for (const SDL_Event& event : c.events) {
      SDL_Event e = event;
      SDL_PushEvent(&e);
    }
    // One poll takes in all the queued mouse events, and none of them may count as a key.
    EXPECT_FALSE(platform::KeyPressed());
    // Functions 5 and 6 return in BX how often a button was pressed or released, with 0 for the
    // left button and 1 for the right. Function 3 gives the position, and here the wheel in BH as
    // a signed byte.
    EXPECT_EQ(testsupport::MouseCall(0x0005, 0).bx, c.leftPresses) << c.width;
    EXPECT_EQ(testsupport::MouseCall(0x0006, 0).bx, c.leftReleases) << c.width;
    EXPECT_EQ(testsupport::MouseCall(0x0005, 1).bx, c.rightPresses) << c.width;
    const platform::Regs state = testsupport::MouseCall(0x0003);
    EXPECT_EQ(state.cx, c.x) << c.width;
    EXPECT_EQ(state.dx, c.y) << c.width;
    EXPECT_EQ(state.bh(), c.wheel) << c.width;
    // Detached before it is destroyed, so the machine holds no dead pointer while the next case
    // sets its mode.
    machine_->SetHost(nullptr);
    window_.reset();
  }
}

// On the dummy desktop (1024x768) full screen is the desktop's size.
TEST_F(Window, AltEnterSwitchesFullScreenAndIsNoKey) {
  Open(720, 400);
  // The first Alt-Enter goes to full screen, the second back to the window's former size.
  for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{720, 400}}) {
    SDL_Event e = KeyDown(SDLK_RETURN, KMOD_LALT);
    SDL_PushEvent(&e);
    EXPECT_FALSE(platform::KeyPressed());
    const pc::Frame shot = window_->Screenshot();
    EXPECT_EQ(shot.width, width);
    EXPECT_EQ(shot.height, height);
  }
}

TEST_F(Window, ClosingTheWindowAnswersEveryPollAndWaitWithEsc) {
  Open(720, 400);
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  // One quit event answers all three rounds: closing is remembered and not used up by a read, so a
  // program can leave nested screens by Esc.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(platform::KeyPressed());
    EXPECT_EQ(platform::ReadKey(), 0x011B);
  }
}

// The speaker's samples for a timeline of (ms, hertz) settings.
std::vector<int16_t> Samples(int rate, std::initializer_list<std::pair<uint64_t, uint16_t>> settings, uint64_t endMs) {
  // Set first renders the time up to ms with the old tone and then changes it, so the settings
  // must be in order of time. Render fills the rest up to endMs.
  host::ToneRenderer tones(rate);
  std::vector<int16_t> out;
  for (const auto& [ms, hertz] : settings) tones.Set(ms, hertz, out);
  tones.Render(endMs, out);
  return out;
}

// Runs of sound and silence: (sounding, samples).
std::vector<std::pair<bool, size_t>> Runs(const std::vector<int16_t>& samples) {
  std::vector<std::pair<bool, size_t>> runs;
  for (int16_t s : samples) {
    // A new run starts when sound changes to silence or back; both signs of the wave count as
    // sound. The samples 0, 0, 5, -5, 0 give (false, 2), (true, 2), (false, 1).
    if (runs.empty() || runs.back().first != (s != 0)) runs.emplace_back(s != 0, 0);
    ++runs.back().second;
  }
  return runs;
}

TEST(Tones, BeepIsASquareWaveOfItsFrequencyForExactlyItsLength) {
  for (int rate : {44100, 48000}) {
    for (uint16_t hertz : {440, 700, 1000, 3000}) {
      SCOPED_TRACE(std::to_string(rate) + " Hz rate, " + std::to_string(hertz) + " Hz tone");
      const std::vector<int16_t> s = Samples(rate, {{20, hertz}, {120, 0}}, 200);
      ASSERT_EQ(s.size(), size_t(rate / 5));
      // The tone starts after 20 ms, a fiftieth of a second, and lasts 100 ms: at 44100 samples a
      // second, 882 and 4410 samples.
      const size_t start = size_t(rate / 50), length = size_t(rate / 10);
      EXPECT_EQ(Runs(s), (std::vector<std::pair<bool, size_t>>{
                             {false, start}, {true, length}, {false, s.size() - start - length}}));
      // A 440 Hz tone has 88 half periods in 0.1 s with 87 crossings between them, and (87 + 1) *
      // 10 / 2 = 440. One crossing more or less moves the result by 5, which is the tolerance.
      int crossings = 0;
      for (size_t i = start + 1; i < start + length; ++i) {
        EXPECT_EQ(std::abs(s[i]), host::ToneRenderer::kAmplitude);
        crossings += (s[i] > 0) != (s[i - 1] > 0);
      }
      // A square wave crosses zero twice per period: 0.1 s holds 2 * hertz / 10 half periods.
      EXPECT_NEAR((crossings + 1) * 10.0 / 2, hertz, 5.0);
    }
  }
}

TEST(Tones, TwoBeepsInARowAreHeardAsTwo) {
  // The first tone stops and the next starts in the same millisecond, which would sound like one
  // long beep. The renderer puts 40 ms of silence between them and moves the second beep back
  // without shortening it, so the output lasts 340 ms instead of 300.
  const std::vector<int16_t> s = Samples(48000, {{0, 440}, {100, 0}, {100, 440}, {200, 0}}, 300);
  const std::vector<std::pair<bool, size_t>> expected = {
      {true, 4800}, {false, 40 * 48}, {true, 4800}, {false, 100 * 48}};
  EXPECT_EQ(Runs(s), expected);
}

// The gap of 50 ms is longer than the 40 ms put between close beeps, so nothing is added and the
// output is exactly 300 ms, or 14400 samples.
TEST(Tones, TonesFarEnoughApartKeepTheirTimes) {
  const std::vector<int16_t> s = Samples(48000, {{0, 440}, {100, 0}, {150, 700}, {250, 0}}, 300);
  const std::vector<std::pair<bool, size_t>> expected = {{true, 4800}, {false, 2400}, {true, 4800}, {false, 2400}};
  EXPECT_EQ(Runs(s), expected);
}

TEST(Tones, SkippedSilenceCountsAsGap) {
  host::ToneRenderer tones(48000);
  std::vector<int16_t> out;
  tones.Set(0, 440, out);
  tones.Set(100, 0, out);
  // Moves the renderer's clock on without making samples. The two beeps of 4800 samples therefore
  // lie side by side in the output and are counted as one run of 9600.
  tones.Skip(5000);
  tones.Set(5000, 440, out);
  tones.Set(5100, 0, out);
  // Nothing is played for the skipped time, and no silence is added: the
  // gap was long enough.
  EXPECT_EQ(Runs(out), (std::vector<std::pair<bool, size_t>>{{true, 9600}}));
}

}  // namespace
