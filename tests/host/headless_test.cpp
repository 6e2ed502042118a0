// The headless screen: key delivery, the virtual clock, shot files, the tone log.
#include "host/headless/headless.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/shots.h"
#include "platform/farmem.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/multiplex.h"
#include "platform/ports.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "support/test_pc.h"

namespace {

// A key word has the scan code in the high byte and the character in the low byte: 01 and 1B for
// Esc.
constexpr uint16_t Esc = 0x011B;

// A fresh PC with a headless host on a script, and a folder for its files.
class Headless : public ::testing::Test {
 protected:
  void Start(std::string_view script) {
    host_ = std::make_unique<host::HeadlessHost>(script, folder_);
    host_->Attach(*machine_);
  }
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("gifdesk-headless-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    machine_->SetHost(nullptr);
    std::filesystem::remove_all(folder_);
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  testsupport::TestPc machine_;
  std::unique_ptr<host::HeadlessHost> host_;
  std::filesystem::path folder_;
};

TEST_F(Headless, PlainKeysWaitForBlockingReadsAndPollKeysForPolls) {
  Start("a !Esc b");
  EXPECT_FALSE(platform::KeyPressed());  // "a" is not typed while the program polls
  EXPECT_EQ(platform::ReadKey(), 0x1E61);
  EXPECT_TRUE(platform::KeyPressed());  // "!Esc" arrives at the next poll
  EXPECT_TRUE(platform::KeyPressed());  // and stays until read
  EXPECT_EQ(platform::ReadKey(), Esc);
  EXPECT_FALSE(platform::KeyPressed());
  platform::WaitForKey();  // waiting does not take the key
  EXPECT_EQ(platform::ReadKey(), 0x3062);
  EXPECT_TRUE(host_->ScriptDone());
}

TEST_F(Headless, ABlockingReadThatComesFirstTakesAPollKey) {
  // The "!" only allows delivery to a poll, it does not demand one. The plain "y" behind it is
  // still withheld from the poll that follows.
  Start("!x y");
  EXPECT_EQ(platform::ReadKey(), 0x2D78);
  EXPECT_FALSE(platform::KeyPressed());
  EXPECT_EQ(platform::ReadKey(), 0x1579);
}

TEST_F(Headless, UsedUpScriptAnswersEveryWaitWithEscAndNoPoll) {
  Start("Enter");
  EXPECT_EQ(platform::ReadKey(), 0x1C0D);
  // Esc comes again for every blocking read, so a program that waits for keys can always back out,
  // while one that polls sees no key at all. Three rounds show that the Esc is not used up.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(platform::KeyPressed());
    EXPECT_EQ(platform::ReadKey(), Esc);
  }
}

TEST_F(Headless, WaitsMoveTheVirtualClockWhenTheirKeyIsDelivered) {
  Start("wait:250 a wait:100 !b wait:40");
  const uint64_t t0 = machine_->NowMs();
  auto elapsed = [&] { return machine_->NowMs() - t0; };
  EXPECT_FALSE(platform::KeyPressed());  // the wait belongs to "a"
  EXPECT_EQ(elapsed(), 0u);
  EXPECT_EQ(platform::ReadKey(), 0x1E61);
  EXPECT_EQ(elapsed(), 250u);
  platform::Delay(60);  // a delay moves the clock and passes the waits, delivers nothing
  EXPECT_EQ(elapsed(), 310u);
  EXPECT_TRUE(platform::KeyPressed());  // the rest of the wait, 40 ms
  EXPECT_EQ(elapsed(), 350u);
  EXPECT_EQ(platform::ReadKey(), 0x3062);
  EXPECT_FALSE(host_->ScriptDone());  // the trailing wait runs at the next blocking wait
  EXPECT_EQ(platform::ReadKey(), Esc);
  EXPECT_EQ(elapsed(), 390u);
  EXPECT_TRUE(host_->ScriptDone());
}

// A timed key wait (an animation playing) takes a scripted key as a blocking
// wait does, once the waits before it have run out on its own clock; with
// the script used up it gets Esc.
TEST_F(Headless, TimedKeyWaitsLetTheScriptedWaitsRunOutFirst) {
  Start("wait:250 !a b wait:30 shot:s");
  const uint64_t t0 = machine_->NowMs();
  auto elapsed = [&] { return machine_->NowMs() - t0; };
  // Time spent in a timed wait counts towards the script's wait even when no key comes: 250 less
  // two times 100 leaves the 50 ms of the third call.
  EXPECT_FALSE(platform::WaitForKey(100u));
  EXPECT_FALSE(platform::WaitForKey(100u));
  EXPECT_EQ(elapsed(), 200u);
  EXPECT_TRUE(platform::WaitForKey(100u));  // 50 ms into this one
  EXPECT_EQ(elapsed(), 250u);
  EXPECT_EQ(platform::ReadKey(), 0x1E61);
  EXPECT_TRUE(platform::WaitForKey(100u));
  EXPECT_EQ(platform::ReadKey(), 0x3062);
  EXPECT_EQ(elapsed(), 250u);
  // These 20 ms come off "wait:30" and leave 10. The next call uses those up, takes the shot and
  // only then gets Esc.
  EXPECT_FALSE(platform::WaitForKey(20u));
  EXPECT_TRUE(platform::WaitForKey(20u));  // 10 ms in the trailing steps run, then Esc
  EXPECT_EQ(elapsed(), 250u + 20u + 10u);
  EXPECT_TRUE(host_->ScriptDone());
  EXPECT_TRUE(std::filesystem::exists(folder_ / "s.png"));
  EXPECT_EQ(platform::ReadKey(), Esc);
}

// An animation's clock: its frames' timed key waits with the finished
// picture's beep, a delay, between its loops. The waits pass on both.
TEST_F(Headless, DelaysBetweenTimedKeyWaitsPassTheWaitsToo) {
  Start("wait:250 a wait:1000 b");
  const uint64_t t0 = machine_->NowMs();
  auto elapsed = [&] { return machine_->NowMs() - t0; };
  EXPECT_FALSE(platform::WaitForKey(100u));
  platform::Delay(100);
  EXPECT_TRUE(platform::WaitForKey(100u));  // 50 ms into this one
  EXPECT_EQ(elapsed(), 250u);
  EXPECT_EQ(platform::ReadKey(), 0x1E61);
  platform::Delay(1500);  // longer than the wait: its key comes at the next wait, at once
  EXPECT_TRUE(platform::WaitForKey(100u));
  EXPECT_EQ(elapsed(), 1750u);
  EXPECT_EQ(platform::ReadKey(), 0x3062);
}

// Shots a wait apart while an animation plays each show the frame of their
// moment: frames of 200 ms (a digit at the screen's corner), the beep's
// delay between loops of three.
TEST_F(Headless, ShotsBetweenWaitsShowTheAnimationAsTheWaitsRunOut) {
  machine_.Bios(0x0003);
  Start("wait:100 shot:f1 wait:200 shot:f2 wait:200 shot:f3 wait:250 shot:f4 b");
  const uint64_t t0 = machine_->NowMs();
  for (int frame = 0;; frame = (frame + 1) % 3) {
    platform::WriteFar(0xB800, 0, uint8_t('1' + frame));
    if (platform::WaitForKey(200u)) break;
    if (frame == 2) platform::Delay(100);
  }
  EXPECT_EQ(platform::ReadKey(), 0x3062);
  EXPECT_EQ(machine_->NowMs() - t0, 750u);
  EXPECT_EQ(Read("f1.txt")[0], '1');
  EXPECT_EQ(Read("f2.txt")[0], '2');
  EXPECT_EQ(Read("f3.txt")[0], '3');
  EXPECT_EQ(Read("f4.txt")[0], '1');  // the second loop, 50 ms after the beep
}

// A wait that runs out inside a timed key wait, and the next that does not:
// the timed wait still lasts its own time, the second wait goes on from it.
TEST_F(Headless, WaitsInARowPassOnATimedKeyWaitOnce) {
  Start("wait:10 wait:100 a");
  const uint64_t t0 = machine_->NowMs();
  EXPECT_FALSE(platform::WaitForKey(50u));
  EXPECT_EQ(machine_->NowMs() - t0, 50u);
  EXPECT_TRUE(platform::WaitForKey(100u));
  EXPECT_EQ(machine_->NowMs() - t0, 110u);
}

TEST_F(Headless, MouseStepsGoToTheDriverAtIdleCallsOneByOne) {
  // INT 33h calls: 0 resets the driver, 5 and 6 give a button's presses and releases since the
  // last such call, and 3 gives the present state. The reset has to come before the script's mouse
  // steps, as it clears the counts.
  testsupport::MouseCall(0x0000);
  testsupport::MouseCall(0x0011);
  Start("click:3,5 rclick:25,80 wheelup:1,1 wheeldown:1,1 a");
  testsupport::IdleCall();
  // Scripts give ROW,COLUMN from 1, the driver gives pixels from 0 with the column in CX. So 3,5
  // becomes CX = (5 - 1) * 8 = 32 and DX = (3 - 1) * 8 = 16.
  platform::Regs left = testsupport::MouseCall(0x0005, 0);
  EXPECT_EQ(left.bx, 1);
  EXPECT_EQ(left.cx, 4 * 8);
  EXPECT_EQ(left.dx, 2 * 8);
  EXPECT_EQ(testsupport::MouseCall(0x0006, 0).bx, 1) << "a click is a press and a release";
  EXPECT_EQ(testsupport::MouseCall(0x0005, 1).bx, 0) << "one step per idle call";
  testsupport::IdleCall();
  platform::Regs right = testsupport::MouseCall(0x0005, 1);
  EXPECT_EQ(right.bx, 1);
  EXPECT_EQ(right.cx, 79 * 8);
  EXPECT_EQ(right.dx, 24 * 8);
  testsupport::IdleCall();
  // BH is a signed wheel count: 0xFF is -1, one step up. Reading it clears it, or the step down
  // that follows would give 0 and not 1.
  EXPECT_EQ(testsupport::MouseCall(0x0003).bh(), 0xFF);
  testsupport::IdleCall();
  EXPECT_EQ(testsupport::MouseCall(0x0003).bh(), 0x01);
  testsupport::IdleCall();
  EXPECT_EQ(platform::ReadKey(), 0x1E61);
  testsupport::IdleCall();
  EXPECT_EQ(platform::ReadKey(), Esc) << "the used-up script answers an idle call with Esc";
}

// An idle call that uses up the script delivers just that last step. Esc waits for the next idle
// call, so the program gets a turn to act on the click first.
TEST_F(Headless, TheLastStepAtAnIdleCallIsNoEscYet) {
  testsupport::MouseCall(0x0000);
  Start("click:1,1");
  testsupport::IdleCall();
  EXPECT_FALSE(machine_->HasKey());
  EXPECT_EQ(testsupport::MouseCall(0x0005, 0).bx, 1);
  testsupport::IdleCall();
  EXPECT_EQ(platform::ReadKey(), Esc);
}

TEST_F(Headless, BlockingReadPassesMouseStepsOnToTheDriverOnItsWayToTheKey) {
  testsupport::MouseCall(0x0000);
  Start("click:2,2 dclick:4,4 b");
  EXPECT_EQ(platform::ReadKey(), 0x3062);
  const platform::Regs left = testsupport::MouseCall(0x0005, 0);
  // One press from "click" and two from "dclick". The position is that of the last press: (4 - 1)
  // * 8 = 24 both ways.
  EXPECT_EQ(left.bx, 3);
  EXPECT_EQ(left.cx, 24);
  EXPECT_EQ(left.dx, 24);
}

// The PNG's pixels as 0xRRGGBB, read back with libpng.
pc::Frame ReadPng(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  pc::Frame frame{int(image.width), int(image.height), {}};
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    frame.pixels.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
  }
  return frame;
}

// The types of the PNG's chunks in order; empty when its signature or a
// chunk's CRC is wrong, or a chunk is cut short.
std::vector<std::string> ChunkTypes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) return {};
  const auto word = [&](size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | uint8_t(bytes[at + i]);
    return value;
  };
  std::vector<std::string> types;
  for (size_t at = 8; at != bytes.size();) {
    if (bytes.size() - at < 12 || bytes.size() - at - 12 < word(at)) return {};
    const size_t length = word(at);
    const auto* typeAndData = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
    if (crc32(0, typeAndData, uInt(4 + length)) != word(at + 8 + length)) return {};
    types.push_back(bytes.substr(at + 4, 4));
    at += 12 + length;
  }
  return types;
}

// A palette's PNG: header, palette, one image data chunk or more, end.
bool IndexedChunks(const std::vector<std::string>& types) {
  return types.size() >= 4 && types[0] == "IHDR" && types[1] == "PLTE" && types.back() == "IEND" &&
         std::all_of(types.begin() + 2, types.end() - 1, [](const std::string& t) { return t == "IDAT"; });
}

void ExpectSameFrame(const pc::Frame& a, const pc::Frame& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  // Compared inside EXPECT_TRUE so that a mismatch does not print the pixel lists.
  EXPECT_TRUE(a.pixels == b.pixels);
}

TEST_F(Headless, TextShotHoldsCharactersThenAttributes) {
  // Mode 3 is 80 by 25 text. A cell is two bytes, character then attribute, so a row takes 160
  // bytes and 79 * 2 is the last cell of the top row.
  machine_.Bios(0x0003);
  platform::WriteFar(0xB800, 0, 'H');
  platform::WriteFar(0xB800, 1, 0x1F);
  platform::WriteFar(0xB800, 79 * 2, 0xC9);
  platform::WriteFar(0xB800, 79 * 2 + 1, 0x4E);
  platform::WriteFar(0xB800, 24 * 160, 0x01);
  platform::WriteFar(0xB800, 24 * 160 + 2, 0x00);
  platform::WriteFar(0xB800, 24 * 160 + 3, 0xF0);
  Start("shot:browser Esc");
  EXPECT_EQ(platform::ReadKey(), Esc);

  const std::string blankRow = std::string(80, ' ') + "\n";
  // Characters are turned from code page 437 into UTF-8: 0xC9 is the double corner, 0x01 the
  // smiling face. Character 0 comes out as a space. An empty line parts the characters from the
  // attributes.
  std::string expected = "H" + std::string(78, ' ') + "\u2554\n";
  for (int row = 1; row < 24; ++row) expected += blankRow;
  expected += "\u263A " + std::string(78, ' ') + "\n\n";
  const std::string plainRow = [] {
    std::string s;
    for (int i = 0; i < 80; ++i) s += "07";
    return s;
  }();
  // Attributes take two hex digits a cell, so substr(4) leaves 78 cells and the two changed ones
  // bring the row back to 80.
  expected += "1F" + plainRow.substr(4) + "4E\n";
  for (int row = 1; row < 24; ++row) expected += plainRow + "\n";
  expected += "07F0" + plainRow.substr(4) + "\n";
  EXPECT_EQ(Read("browser.txt"), expected);
  ExpectSameFrame(ReadPng(folder_ / "browser.png"), machine_->ScanOut());
}

TEST_F(Headless, GraphicsShotIsThePictureAloneAtTheModesResolution) {
  machine_.Bios(0x0013);
  // One row of 320 pixels runs through the colours 0 to 255 and then 0 to 63 again, as the value
  // wraps at 256.
  for (uint16_t x = 0; x < 320; ++x) platform::WriteFar(0xA000, uint16_t(100 * 320 + x), uint8_t(x));
  Start("shot:picture");
  platform::ReadKey();
  const pc::Frame png = ReadPng(folder_ / "picture.png");
  EXPECT_EQ(png.width, 320);
  EXPECT_EQ(png.height, 200);
  ExpectSameFrame(png, machine_->ScanOut());
  EXPECT_FALSE(std::filesystem::exists(folder_ / "picture.txt"));
}

// A frame of up to 256 colours, as every screen of the PC is, is written with
// a palette; one of more in RGB; either reads back as it was, its chunks
// whole. The frame's rows take several compressed blocks.
TEST_F(Headless, PngHasAPaletteUpTo256ColoursAndIsRgbBeyond) {
  struct Case {
    const char* name;
    uint32_t colours;
    bool paletted;
  };
  for (const Case& c : {Case{"one colour", 1, true}, Case{"256 colours", 256, true}, Case{"257 colours", 257, false},
                        Case{"a colour of each pixel", 640 * 64, false}}) {
    pc::Frame frame{640, 64, {}};
    for (uint32_t i = 0; i < 640 * 64; ++i) frame.pixels.push_back((i * 7 % c.colours) * 0x010203u & 0xFFFFFF);
    const std::filesystem::path file = folder_ / "frame.png";
    host::WritePng(frame, file);
    ExpectSameFrame(ReadPng(file), frame);
    const std::vector<std::string> chunks = c.paletted ? std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}
                                                       : std::vector<std::string>{"IHDR", "IDAT", "IEND"};
    EXPECT_EQ(ChunkTypes(file), chunks) << c.name;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << c.name;
    EXPECT_EQ((image.format & PNG_FORMAT_FLAG_COLORMAP) != 0, c.paletted) << c.name;
    png_image_free(&image);
  }
}

// The screen's colour numbers are written as they are with the mode's
// palette up to the highest number shown (a 16-colour mode's 16 entries,
// the DAC's 256, 2 for a picture of numbers 0 and 1) and read back as the
// RGB scan-out, a DAC entry changed after the drawing included. A number
// the palette lacks writes no file.
TEST_F(Headless, IndexedFrameIsWrittenWithItsOwnPalette) {
  for (const uint8_t mode : {0x03, 0x12, 0x13}) {
    machine_.Bios(mode);
    uint8_t* memory = machine_->VideoMemory();
    for (uint32_t i = 0; i < 64 * 1024; ++i) memory[i] = uint8_t(i * 2654435761u >> 24);
    platform::Out8(0x3C8, 0x01);
    for (const uint8_t gun : {0x3F, 0x20, 0x01}) platform::Out8(0x3C9, gun);
    const pc::IndexedRows indexed = machine_->ScanOutIndexedRows();
    const std::filesystem::path file = folder_ / "indexed.png";
    host::WritePng(indexed, file);
    ExpectSameFrame(ReadPng(file), machine_->ScanOut());
    EXPECT_TRUE(IndexedChunks(ChunkTypes(file))) << int(mode);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << int(mode);
    EXPECT_EQ(image.colormap_entries, indexed.palette.size()) << int(mode);
    png_image_free(&image);
  }
  machine_.Bios(0x0013);
  std::memset(machine_->VideoMemory(), 0, machine_->VideoMemorySize());
  machine_->VideoMemory()[321] = 1;
  const std::filesystem::path two = folder_ / "two.png";
  host::WritePng(machine_->ScanOutIndexedRows(), two);
  ExpectSameFrame(ReadPng(two), machine_->ScanOut());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, two.c_str()));
  EXPECT_EQ(image.colormap_entries, 2u);
  png_image_free(&image);

  const std::vector<uint8_t> pastPixels = {0, 4};
  const pc::IndexedRows past{2, 1, {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00}, [&](int) { return pastPixels.data(); }};
  const std::filesystem::path none = folder_ / "none.png";
  EXPECT_THROW(host::WritePng(past, none), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(none));
}

// A picture whose image data is larger than a chunk goes out in several
// chunks, each whole, which read back as the picture.
TEST_F(Headless, LargeIndexedFrameIsWrittenInSeveralDataChunks) {
  std::vector<uint8_t> pixels;
  pc::IndexedRows frame{1024, 768, {}, [&](int y) { return &pixels[size_t(y) * 1024]; }};
  for (uint32_t n = 0; n < 256; ++n) frame.palette.push_back(n * 0x010305u & 0xFFFFFF);
  pc::Frame expected{1024, 768, {}};
  for (uint32_t i = 0; i < 1024 * 768; ++i) {
    pixels.push_back(uint8_t(i * 2654435761u >> 24));
    expected.pixels.push_back(frame.palette[pixels.back()]);
  }
  const std::filesystem::path file = folder_ / "large.png";
  host::WritePng(frame, file);
  ExpectSameFrame(ReadPng(file), expected);
  const std::vector<std::string> chunks = ChunkTypes(file);
  EXPECT_TRUE(IndexedChunks(chunks));
  EXPECT_GT(std::count(chunks.begin(), chunks.end(), "IDAT"), 5);
}

TEST_F(Headless, ShotIntoAMissingFolderFails) {
  // Making and attaching the host must still succeed; the error comes when the blocking read
  // reaches the shot.
  host::HeadlessHost host("shot:x", folder_ / "missing");
  host.Attach(*machine_);
  EXPECT_THROW(platform::ReadKey(), std::runtime_error);
}

TEST_F(Headless, ToneLogHasStartFrequencyAndLength) {
  Start("");
  platform::Delay(20);
  platform::SoundOn(440);
  platform::Delay(100);
  platform::SoundOff();
  platform::Delay(50);
  platform::SoundOn(700);
  platform::Delay(100);
  platform::SoundOff();
  host_->WriteToneLog(*machine_);
  // Each line is start, frequency and length, with times in milliseconds. The second tone starts
  // at 20 + 100 + 50 = 170.
  EXPECT_EQ(Read("tones.txt"), "20 440 100\n170 700 100\n");
}

}  // namespace
