// The gifdesk and gifdesk-render commands, run in-process: option errors and
// exit statuses, drive mapping, a headless session, the render line.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/drives.h"
#include "app/run.h"
#include "gif_encoder.h"
#include "machine/dos/drives.h"
#include "machine/pc/pc.h"
#include "platform/dos.h"
#include "shell/shell.h"
#include "shell/startup.h"
#include "support/reset.h"

namespace {

namespace fs = std::filesystem;

// What one run of a command in this process leaves behind: the status it would exit with and the
// whole text of its two output streams.
struct Outcome {
  int status;
  std::string out, err;
};

// Each case starts from the program's initial state and a scratch folder.
class Command : public ::testing::Test {
 protected:
  // Runs before each case, and once more per row by hand in the render-line test, so it has to
  // work on a folder that already exists as well as on none.
  void SetUp() override {
    // A value set in the shell that starts the tests must not reach the commands, or the expected
    // texts would depend on who runs them.
    unsetenv("SVGA");
    // The process id and the case's name together keep test processes running side by side, and
    // cases within one process, out of each other's files.
    scratch_ = fs::temp_directory_path() / ("gifdesk-app-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier process with the same id may have left the folder behind, and the files in it
    // could satisfy a check by accident.
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
  }
  void TearDown() override {
    testsupport::ResetProgramAndMachine();  // closes what the run left open in the folder
    fs::remove_all(scratch_);
  }

  // Runs the command with args as they would follow the program's name. The arguments are views,
  // so the strings behind them have to live until the call returns; temporaries built in the call
  // expression do.
  static Outcome Gifdesk(std::vector<std::string_view> args) {
    std::ostringstream out, err;
    const int status = app::RunGifdesk(args, out, err, false);
    return {status, out.str(), err.str()};
  }
  // The same for gifdesk-render: the streams are collected in memory, so a case can compare the
  // exact text.
  static Outcome Render(std::vector<std::string_view> args) {
    std::ostringstream out, err;
    const int status = app::RunRender(args, out, err);
    return {status, out.str(), err.str()};
  }
  // A window on SDL's dummy desktop with the given sound driver, closed as
  // soon as it opens: the close request waits in SDL's queue for the
  // window's first look at it.
  static bool WindowClosedAtOnce(const char* audioDriver) {
    // These settings stay in the process after the case ends, so a later window case has to set or
    // unset the ones it depends on.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", audioDriver, 1);
    // Starting the event subsystem alone creates the queue before there is a window. SDL counts
    // the starts of a subsystem, so a later start finds this queue with the close request still in
    // it.
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return false;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on failure; only 1 means the window will be closed.
    return SDL_PushEvent(&quit) == 1;
  }
  // Gives a path in the scratch folder without creating anything there, so a name that no case has
  // written serves as a missing file.
  std::string Scratch(const std::string& name = "") const { return (scratch_ / name).string(); }
  // Reads in binary, so that pictures compare byte for byte. A file that cannot be opened gives an
  // empty string, which then shows up in the caller's check.
  static std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path scratch_;
};

// The relative names samples and tests are looked up from the working directory, so the tests have
// to run in the folder that holds both. Messages are compared whole, so a changed word in one
// needs a change here.
TEST_F(Command, BadCommandLinesGiveOneLineAndStatusTwo) {
  // The full option list as the message prints it; adding an option to gifdesk means extending it
  // here.
  const std::string accepted =
      "accepted: --adapter NAME, --screen terminal|window|headless, --drive L=DIR, --no-trash, --keys SCRIPT, "
      "--shots DIR, "
      "--list-adapters, --help, -h, --version";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string missing = Scratch("missing");
  const std::string fifo = Scratch("fifo.gif");
  // A FIFO exists but is neither a regular file nor a folder. Opening one for reading normally
  // blocks until a writer comes, so a command that opened it to look inside would hang here
  // instead of failing.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Positions in a key script count from 1: in "Down Ctrl-9" the first token and its space take
  // columns 1 to 5, so token 2 starts at column 6. Drive letters are compared without case, so
  // D=samples and d=tests name the same drive twice. An option's value starts after the first '=',
  // which makes "--drive=1=samples" the value "1=samples".
  const Case cases[] = {
      {{"--bogus"}, "gifdesk: unknown option \"--bogus\"; " + accepted},
      {{"-x", "samples"}, "gifdesk: unknown option \"-x\"; " + accepted},
      // After "--" every argument is a name, also one that begins with '-'.
      {{"--", "-x"}, "gifdesk: no such folder \"-x\""},
      {{"--screen", "headless", "--", "--help"}, "gifdesk: no such folder \"--help\""},
      {{"--", "samples", "--adapter"},
       "gifdesk: unexpected argument \"--adapter\"; gifdesk takes one DIR or pictures of one folder"},
      {{"--screen", "tv"}, "gifdesk: unknown screen \"tv\"; accepted: terminal, window, headless"},
      {{"--adapter"}, "gifdesk: option --adapter needs NAME"},
      {{"--adapter="}, "gifdesk: option --adapter needs a value"},
      {{"--drive", "CC=x"}, "gifdesk: option --drive needs L=DIR (L a drive letter A to Z), not \"CC=x\""},
      {{"--drive=1=samples"}, "gifdesk: option --drive needs L=DIR (L a drive letter A to Z), not \"1=samples\""},
      {{"--help=yes"}, "gifdesk: option --help takes no value"},
      {{"samples", "tests"}, "gifdesk: unexpected argument \"tests\"; gifdesk takes one DIR or pictures of one folder"},
      {{"samples/vga320.gif", "samples"},
       "gifdesk: unexpected argument \"samples\"; gifdesk takes one DIR or pictures of one folder"},
      {{"samples/vga320.gif", missing}, "gifdesk: no such file \"" + missing + "\""},
      {{"samples/vga320.gif", "tests/CMakeLists.txt"},
       "gifdesk: \"samples/vga320.gif\" and \"tests/CMakeLists.txt\" lie in different folders; the pictures given "
       "must share one"},
      {{"--screen", "window", "--keys", "Esc"}, "gifdesk: --keys and --shots belong to --screen headless"},
      {{missing}, "gifdesk: no such folder \"" + missing + "\""},
      // A name of a picture that is not there, and a FIFO, are no folders.
      {{missing + ".Gif"}, "gifdesk: no such file \"" + missing + ".Gif\""},
      {{fifo}, "gifdesk: \"" + fifo + "\" is neither a picture file nor a folder"},
      {{"samples/vga320.gif", fifo}, "gifdesk: \"" + fifo + "\" is not a picture file"},
      {{"--drive", "D=" + missing, "samples"}, "gifdesk: no such folder \"" + missing + "\" for drive D"},
      {{"--drive", "D=samples", "--drive=d=tests", "samples"}, "gifdesk: option --drive given twice for drive D"},
      {{"--drive", "C=samples", "--drive", "D=tests", "--drive", "C=samples"},
       "gifdesk: option --drive given twice for drive C"},
      {{"--keys", "Down Ctrl-9", "samples"}, "gifdesk: key script: token 2 at column 6 \"Ctrl-9\": unknown key name"},
  };
  for (const Case& c : cases) {
    // The iterator pair builds a vector of views from the row's strings; the row outlives the
    // call, so the views stay valid.
    const Outcome o = Gifdesk({c.args.begin(), c.args.end()});
    EXPECT_EQ(o.status, 2) << c.err;
    EXPECT_EQ(o.err, c.err + "\n");
    // Errors go to standard error alone, so output piped elsewhere stays empty.
    EXPECT_EQ(o.out, "");
  }
}

// A name echoed in a message reaches the terminal with its control bytes and
// its bytes outside well-formed UTF-8 written as \xHH, whichever command
// and whichever option or argument carried it.
TEST_F(Command, NamesInMessagesReachTheTerminalWithoutTheirControlBytes) {
  // The raw name as given on the command line, and the same name as the message has to show it.
  struct Case {
    std::string name, shown;
  };
  // Some literals are split because a hex escape takes in every hex digit that follows: "\x9b31"
  // unsplit would be read as one number. The last rows are malformed UTF-8, each byte of which is
  // escaped: a sequence cut after two of three bytes, an overlong form (C0 AF), a surrogate (ED A0
  // 80, U+D800) and a value past the last code point (F4 90 80 80, U+110000). Well-formed text
  // such as C3 A9 passes unchanged.
  const Case cases[] = {
      {"a\x1b]52;c;aGVsbG8=\x07.gif", "a\\x1B]52;c;aGVsbG8=\\x07.gif"},  // the terminal's clipboard write
      {"new\nline\t.gif", "new\\x0Aline\\x09.gif"},
      {"del\x7f.gif", "del\\x7F.gif"},
      {"csi\x9b"
       "31m.gif",
       "csi\\x9B31m.gif"},  // a C1 control as a lone byte
      {"csi\xc2\x9b"
       "31m.gif",
       "csi\\xC2\\x9B31m.gif"},  // and in UTF-8
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80.gif", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80.gif"},
      {"\xc2\xa0nbsp.gif", "\xc2\xa0nbsp.gif"},  // the first character past the C1 controls
      {"cut\xe2\x82", "cut\\xE2\\x82"},
      {"over\xc0\xaf"
       "long",
       "over\\xC0\\xAFlong"},
      {"sur\xed\xa0\x80"
       "rogate",
       "sur\\xED\\xA0\\x80rogate"},
      {"big\xf4\x90\x80\x80", "big\\xF4\\x90\\x80\\x80"},
      {"lone\x80\xff", "lone\\x80\\xFF"},
  };
  for (const Case& c : cases) {
    // No name in the table holds a slash, so each stays a single path component. The folder part
    // is printed as it is, which lets Scratch build the expected text too.
    const std::string missing = Scratch(c.name);
    const std::string shown = Scratch(c.shown);
    const Outcome view = Gifdesk({"samples/vga320.gif", missing});
    EXPECT_EQ(view.err, "gifdesk: no such file \"" + shown + "\"\n") << c.shown;
    // For a name that does not exist only the ending tells what was meant: one ending in .gif is
    // reported as a missing file, any other, such as the one beginning with "cut", as a missing
    // folder.
    EXPECT_EQ(Gifdesk({missing}).err, std::string("gifdesk: no such ") +
                                          (c.name.ends_with(".gif") ? "file" : "folder") + " \"" + shown + "\"\n")
        << c.shown;
    // An option's value is echoed without a folder in front, so the bare name is compared here.
    EXPECT_EQ(Gifdesk({"--screen", c.name}).err,
              "gifdesk: unknown screen \"" + c.shown + "\"; accepted: terminal, window, headless\n");
    // gifdesk-render takes pictures only, so it says "file" whatever the name ends in.
    EXPECT_EQ(Render({missing, Scratch("o.png")}).err, "gifdesk-render: no such file \"" + shown + "\"\n");
  }
}

// Both commands check the adapter's name, and their messages differ only in the part before the
// colon, which the search leaves out.
TEST_F(Command, UnknownAdapterIsOneLineListingEveryName) {
  for (const Outcome& o : {Gifdesk({"--adapter", "hercules", "samples"}),
                           Render({"--adapter", "hercules", "samples/vga320.gif", Scratch("o.png")})}) {
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(": unknown adapter 'hercules'"), std::string::npos) << o.err;
    // The first newline being the last character proves that there is exactly one line. For an
    // empty text both sides would be npos, so it is the check above that rules out silence.
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    for (const auto& [name, description] : pc::Pc::AdapterNames()) {
      // The leading space keeps a name from being found as the tail of a longer one. The names
      // come from the machine itself, so a new adapter is covered without a change here.
      EXPECT_NE(o.err.find(" " + name), std::string::npos) << name << " missing in " << o.err;
    }
  }
  EXPECT_FALSE(fs::exists(scratch_ / "o.png"));
}

// The expected adapters and version are taken from the program's own tables and constants, so
// neither has to be repeated here when it changes.
TEST_F(Command, InformationOptionsPrintAndSucceed) {
  const Outcome list = Gifdesk({"--list-adapters"});
  EXPECT_EQ(list.status, 0);
  std::istringstream lines(list.out);
  for (const auto& [name, description] : pc::Pc::AdapterNames()) {
    std::string line;
    // The list must have a line for each adapter in the order of AdapterNames; running out of
    // lines stops the case, since every later comparison would fail as well.
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_TRUE(line.starts_with(name + " ")) << line;
    // Only the start and the end of the line are checked, so the padding between name and
    // description may vary.
    EXPECT_TRUE(line.ends_with(" " + description)) << line;
  }
  EXPECT_EQ(Gifdesk({"--version"}).out, "gifdesk " + std::string(shell::Version) + "\n");
  for (const char* option : {"--help", "-h"}) {
    const Outcome help = Gifdesk({option});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: gifdesk [--adapter NAME]")) << help.out;
    // gifdesk's help has to mention the second command too, while gifdesk-render's own help below
    // is compared whole and consists of that one line.
    EXPECT_NE(help.out.find("gifdesk-render [--adapter NAME] [--svga VALUE] [--aspect] [--frame K] FILE.gif OUT.png"),
              std::string::npos);
    const Outcome renderHelp = Render({option});
    EXPECT_EQ(renderHelp.status, 0);
    EXPECT_EQ(renderHelp.out,
              "usage: gifdesk-render [--adapter NAME] [--svga VALUE] [--aspect] [--frame K] FILE.gif OUT.png\n");
    EXPECT_EQ(renderHelp.err, "");
  }
}

// MapDrives is called directly here, without a command line: no drives given, then the folder to
// start in, then the home folder.
TEST_F(Command, FolderInsideHomeIsReachedFromTheHomeDrive) {
  fs::create_directories(scratch_ / "Holiday Pictures" / "beach");
  app::MapDrives({}, scratch_ / "Holiday Pictures" / "beach", scratch_);
  EXPECT_EQ(dos::CurrentDrive(), 'C');
  // "Holiday Pictures" has a space and more than eight characters, so DOS sees the short name
  // HOLIDA~1; "beach" fits a DOS name and is only put in capitals.
  EXPECT_EQ(dos::CurrentDirectory('C'), "C:\\HOLIDA~1\\BEACH");
  // The temporary folder may itself be reached through a link, so the expected side is resolved
  // before it is compared.
  EXPECT_EQ(dos::HostPath("C:\\"), fs::canonical(scratch_));
}

// D: is home whenever C: is another folder, unless D: is given; with C:
// the home folder there is no D:.
TEST_F(Command, FolderOutsideHomeIsDriveCItselfAndHomeIsD) {
  struct Case {
    std::vector<std::pair<char, fs::path>> given;
    const char* folder;
    const char* c;  // the folders of C: and D: under the scratch folder, "" for none
    const char* d;
  };
  // In the first row the folder lies outside home, so C: is the folder itself. In the second it
  // lies inside home, so C: is home and no D: is wanted. In the last row C: is given as pictures,
  // and home/gifs can be reached only because D: is home.
  const Case cases[] = {
      {{}, "pictures", "pictures", "home"},
      {{}, "home/gifs", "home", ""},
      {{{'D', scratch_ / "other"}}, "pictures", "pictures", "other"},
      {{{'C', scratch_ / "pictures"}}, "home/gifs", "pictures", "home"},
  };
  fs::create_directories(scratch_ / "home" / "gifs");
  fs::create_directories(scratch_ / "pictures");
  fs::create_directories(scratch_ / "other");
  for (const Case& c : cases) {
    // Every row starts with no drive mapped. Otherwise the D: of the first row could still be
    // there in the second, which expects none.
    dos::UnmapAllDrives();
    app::MapDrives(c.given, scratch_ / c.folder, scratch_ / "home");
    EXPECT_EQ(dos::HostPath("C:\\"), fs::canonical(scratch_ / c.c)) << c.folder;
    // An empty d stands for a drive that must not be mapped, so this line checks both the presence
    // and the absence of D:.
    EXPECT_EQ(dos::DriveMapped('D'), *c.d != '\0') << c.folder;
    if (*c.d) {
      EXPECT_EQ(dos::HostPath("D:\\"), fs::canonical(scratch_ / c.d)) << c.folder;
    }
  }
  // These two checks look at what the last row of the table left mapped, so that row has to stay
  // last.
  EXPECT_EQ(dos::CurrentDrive(), 'D');  // home\gifs lies on D: only
  EXPECT_EQ(dos::CurrentDirectory('D'), "D:\\GIFS");
}

// With no home folder (nullopt) only the two given drives exist. The folder lies under D: alone,
// so D: has to become current although C: is mapped as well.
TEST_F(Command, GivenDrivesAreMappedAndTheOneHoldingTheFolderIsCurrent) {
  fs::create_directories(scratch_ / "c");
  fs::create_directories(scratch_ / "d" / "gifs");
  app::MapDrives({{'C', scratch_ / "c"}, {'D', scratch_ / "d"}}, scratch_ / "d" / "gifs", std::nullopt);
  EXPECT_EQ(dos::HostPath("C:\\"), fs::canonical(scratch_ / "c"));
  EXPECT_EQ(dos::CurrentDrive(), 'D');
  EXPECT_EQ(dos::CurrentDirectory('D'), "D:\\GIFS");
}

// The folder exists, so the refusal can only come from the mapping. This relies on the temporary
// folder lying outside the user's home, which would otherwise be D: and reach it.
TEST_F(Command, FolderOnNoDriveIsRefused) {
  fs::create_directories(scratch_ / "c");
  fs::create_directories(scratch_ / "elsewhere");
  const std::string elsewhere = Scratch("elsewhere");
  const std::string drive = "C=" + Scratch("c");
  const Outcome o = Gifdesk({"--drive", drive, elsewhere});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "gifdesk: folder \"" + elsewhere + "\" lies on no drive that DOS can reach\n");
}

TEST_F(Command, ClosingTheWindowEndsTheProgramWithStatusZero) {
  // Stops the case when the close request could not be queued, because nothing else here would end
  // the window's session.
  ASSERT_TRUE(WindowClosedAtOnce("dummy"));
  const Outcome o = Gifdesk({"--screen", "window", "samples"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
}

TEST_F(Command, AWindowThatCannotOpenEndsAtOnceWithOneLine) {
  struct Case {
    const char* videoDriver;  // SDL_VIDEODRIVER, nullptr for unset
    std::string err;
  };
  // With no driver named, SDL looks for a desktop and finds none; with an unknown driver named, it
  // reports that name. Either reason has to arrive in the same one-line form.
  const Case cases[] = {
      {nullptr, "gifdesk: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set)\n"},
      {"nonesuch", "gifdesk: cannot open a window: nonesuch not available\n"},
  };
  const char* display = std::getenv("DISPLAY");
  // The value is copied because the pointer from getenv may no longer be valid once the
  // environment is changed.
  const std::string savedDisplay = display ? display : "";
  // With either variable still set, the first row could open a real window on the desktop of
  // whoever runs the tests.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  for (const Case& c : cases) {
    if (c.videoDriver) {
      setenv("SDL_VIDEODRIVER", c.videoDriver, 1);
    } else {
      unsetenv("SDL_VIDEODRIVER");
    }
    const Outcome o = Gifdesk({"--screen", "window", "samples"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, "");
  }
  // Put back only if it was set before, so that an unset variable does not come back as an empty
  // one. From here on the pointer serves as a flag and is not read through.
  if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
}

TEST_F(Command, AWindowWithoutSoundSaysSoOnceAndRuns) {
  // Only the sound driver has an unknown name; the window still opens on the dummy desktop, so the
  // missing sound must be reported without ending the run as a failure.
  ASSERT_TRUE(WindowClosedAtOnce("nonesuch"));
  const Outcome o = Gifdesk({"--screen", "window", "samples"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "gifdesk: no sound device; the window runs silent\n");
}

// Reads a PNG's size from its header without decoding the pixels. On failure it returns 0 and
// leaves height as it was, so callers start height at 0.
int PngWidth(const fs::path& file, int& height) {
  png_image image{};
  // libpng's simplified interface requires a zeroed structure with the version filled in before
  // the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return 0;
  // Frees only what libpng holds for reading; the size fields in the structure stay readable
  // afterwards.
  png_image_free(&image);
  height = int(image.height);
  return int(image.width);
}

// The script photographs the browser, opens the highlighted picture with Enter, photographs that
// and leaves with Esc. A shot's name becomes its file name, with a .txt dump beside the .png for a
// text screen only.
TEST_F(Command, HeadlessSessionWritesShotsAndTones) {
  const std::string shots = Scratch("shots");
  const Outcome o =
      Gifdesk({"--adapter", "vga", "--keys", "shot:browser Enter shot:picture Esc", "--shots", shots, "samples"});
  EXPECT_EQ(o.status, 0) << o.err;
  const std::string browser = Contents(scratch_ / "shots" / "browser.txt");
  EXPECT_NE(browser.find("C:\\*.GIF"), std::string::npos) << browser;
  EXPECT_TRUE(fs::exists(scratch_ / "shots" / "browser.png"));
  // Enter views the first file, the CGA picture: a graphics screen has no text dump.
  int height = 0;
  EXPECT_EQ(PngWidth(scratch_ / "shots" / "picture.png", height), 640);
  EXPECT_EQ(height, 200);
  EXPECT_FALSE(fs::exists(scratch_ / "shots" / "picture.txt"));
  // The finished picture's beep.
  std::istringstream tones(Contents(scratch_ / "shots" / "tones.txt"));
  // Each tone is a start time, a frequency and a length. The start is read only to get past it;
  // 440 and 100 are the viewer's beep. If the file is missing, hertz and length stay 0 and the
  // checks fail.
  uint64_t start = 0;
  int hertz = 0, length = 0;
  tones >> start >> hertz >> length;
  EXPECT_EQ(hertz, 440);
  EXPECT_EQ(length, 100);
  // A further number would mean a second tone, so the failing read proves that exactly one was
  // played.
  EXPECT_FALSE(tones >> start);
}

// A list with nothing to pick ends the program with "Error 28200" on its last
// row, which leaves with the screen: the ending is said on standard error too,
// with a status that is no success. A folder with something in it still ends 0.
TEST_F(Command, AnEmptyListEndsWithItsErrorOnStandardErrorAndStatusOne) {
  // An empty home beside the folder, not above it, keeps the folder outside home. The folder is
  // then the root of C: and offers no ".." to pick.
  fs::create_directories(scratch_ / "home");
  fs::create_directories(scratch_ / "empty");
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  setenv("HOME", Scratch("home").c_str(), 1);
  const Outcome empty = Gifdesk({"--keys", "Esc", Scratch("empty")});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "gifdesk: the list ended with Error 28200: no picture, no folder and no \"..\" to pick\n");
  // One subfolder is enough to give the list an entry, so the same script now reaches Esc and ends
  // normally.
  fs::create_directories(scratch_ / "empty" / "sub");
  const Outcome folder = Gifdesk({"--keys", "Esc", Scratch("empty")});
  // HOME is restored before the remaining checks, so their outcome has no effect on later cases.
  setenv("HOME", savedHome.c_str(), 1);
  EXPECT_EQ(folder.status, 0) << folder.err;
  EXPECT_EQ(folder.err, "");
}

// A picture given on the command line is shown at once; the browser then
// comes up in its folder with it highlighted. Two of one folder are shown one
// after the other.
TEST_F(Command, PicturesGivenAreShownBeforeTheBrowser) {
  struct Case {
    std::vector<std::string_view> pictures;
    std::string keys;
    std::string highlighted;  // the entry cell's text in the browser
  };
  // Each x is the key that ends one picture, so two pictures take two of them before the browser
  // appears; the picture shot is taken at the first. The space after the name keeps a longer name
  // with the same beginning from matching.
  const Case cases[] = {
      {{"samples/vga320.gif"}, "shot:picture x shot:browser Esc", "VGA320 "},
      {{"samples/vga320.gif", "samples/cga640.gif"}, "shot:picture x x shot:browser Esc", "CGA640 "},
  };
  for (const Case& c : cases) {
    const std::string shots = Scratch("shots");
    // Shots from the previous round would otherwise pass the checks even if this round wrote none.
    fs::remove_all(shots);
    // The views point into c.keys and shots, which both outlive the call.
    std::vector<std::string_view> args = {"--adapter", "vga", "--keys", c.keys, "--shots", shots};
    args.insert(args.end(), c.pictures.begin(), c.pictures.end());
    const Outcome o = Gifdesk(args);
    EXPECT_EQ(o.status, 0) << o.err;
    int height = 0;
    EXPECT_GT(PngWidth(scratch_ / "shots" / "picture.png", height), 0);
    EXPECT_FALSE(fs::exists(scratch_ / "shots" / "picture.txt")) << "a graphics screen";
    // The dump: 25 rows of characters, a blank line, 25 of attributes in hex.
    std::istringstream dump(Contents(scratch_ / "shots" / "browser.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(dump, line);) lines.push_back(line);
    // 25 rows of text, 1 blank line and 25 rows of attributes make 51 lines. The search and the
    // index below rely on them, so a shorter dump stops the case.
    ASSERT_GE(lines.size(), 51u);
    const auto row = std::find_if(lines.begin(), lines.begin() + 25, [&](const std::string& line) {
      return line.find(c.highlighted) != std::string::npos;
    });
    ASSERT_NE(row, lines.begin() + 25) << c.highlighted;
    EXPECT_EQ(lines[size_t(row - lines.begin()) + 26].substr(2, 2), "2F") << c.highlighted << " highlighted";
    // Gives the next round a fresh program; the scratch folder is not touched by this.
    testsupport::ResetProgramAndMachine();
  }
}

// A picture given as a link into another folder: the browser starts in the
// link's folder with the link highlighted, and D Y deletes the link, never
// the picture it leads to.
TEST_F(Command, APictureGivenAsALinkIsBrowsedAndDeletedAsTheLink) {
  fs::create_directories(scratch_ / "real");
  fs::create_directories(scratch_ / "links");
  fs::copy_file("samples/vga320.gif", scratch_ / "real" / "pic.gif");
  // A second file that sorts before the link. If the browser highlighted its first entry instead
  // of the given picture, the delete would hit this one, and the last check would show it.
  fs::copy_file("samples/vga320.gif", scratch_ / "links" / "a.gif");
  // A relative target is resolved from the link's own folder, hence the step up.
  fs::create_symlink("../real/pic.gif", scratch_ / "links" / "z.gif");
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  // With the scratch folder as home, C: is mapped to it and both subfolders can be reached, so the
  // current directory shows which of the two the browser chose.
  setenv("HOME", scratch_.c_str(), 1);
  const std::string link = Scratch("links/z.gif");
  const Outcome o = Gifdesk({"--adapter", "vga", "--keys", "x d y Esc", "--shots", Scratch("shots"), link});
  setenv("HOME", savedHome.c_str(), 1);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(dos::CurrentDirectory('C'), "C:\\LINKS");
  // is_symlink looks at the link itself, where exists would follow it to the picture and mislead
  // if that were gone.
  EXPECT_FALSE(fs::is_symlink(scratch_ / "links" / "z.gif"));
  // Compared inside EXPECT_TRUE so that a failure does not print two whole binary files.
  EXPECT_TRUE(Contents(scratch_ / "real" / "pic.gif") == Contents("samples/vga320.gif")) << "the picture is kept";
  EXPECT_TRUE(fs::exists(scratch_ / "links" / "a.gif"));
}

// D Y puts the file in the desktop's trash; with --no-trash it is deleted
// for good.
TEST_F(Command, ADeleteGoesToTheTrashUnlessNoTrashIsGiven) {
  // XDG_DATA_HOME has to be set by whatever starts the tests, and to a folder made for them: its
  // whole Trash is removed in each round and at the end.
  const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash";
  fs::create_directories(scratch_ / "pics");
  for (const bool noTrash : {false, true}) {
    fs::remove_all(trash);
    // The second round finds b.gif still there from the first, and copy_file would fail on it
    // without the overwrite option.
    fs::copy_file("samples/vga320.gif", scratch_ / "pics" / "a.gif", fs::copy_options::overwrite_existing);
    // Keeps an entry in the list after a.gif is deleted, so the run does not depend on what an
    // emptied list does to the exit status.
    fs::copy_file("samples/vga320.gif", scratch_ / "pics" / "b.gif", fs::copy_options::overwrite_existing);
    std::vector<std::string_view> args = {"--adapter", "vga", "--keys", "d y Esc"};
    if (noTrash) args.push_back("--no-trash");
    // Needs a name of its own because args keeps only a view of it until the run is over.
    const std::string pics = Scratch("pics");
    args.push_back(pics);
    const Outcome o = Gifdesk(args);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_FALSE(fs::exists(scratch_ / "pics" / "a.gif")) << noTrash;
    // The deleted file must be in the trash exactly when --no-trash was not given; the check above
    // shows that it left its folder in both rounds.
    EXPECT_EQ(fs::exists(trash / "files" / "a.gif"), !noTrash) << noTrash;
    testsupport::ResetProgramAndMachine();
  }
  fs::remove_all(trash);
}

TEST_F(Command, RenderPrintsTheModeLineAndExitsByHowTheFileEnded) {
  struct Case {
    std::vector<std::string> options;
    std::string file;
    std::string line;
    int status;
    int width, height;
  };
  // A picture cut short, before its last rows and the trailer: the viewer
  // keeps what it drew and sounds the warning beeps.
  const std::string whole = Contents("samples/vga320.gif");
  const std::string cut = Scratch("CUT.GIF");
  std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() * 2 / 3);
  // Status 0 goes with ended=trailer. A cut file gives 1 although its result is true, and an abort
  // gives 1 with the text screen in the PNG. With --aspect the height becomes three quarters of
  // the width: 320x200 gives 240 lines and 640x350 gives 480, while 800x600 already has that
  // shape.
  const Case cases[] = {
      {{"--adapter", "vga"},
       "samples/vga320.gif",
       "mode=13h 320x200 colors=256 chipset=Standard VGA result=true ended=trailer",
       0,
       320,
       200},
      {{"--adapter", "ega"},
       "samples/vga320.gif",
       "mode=0Dh 320x200 colors=16 chipset=Standard VGA result=true ended=trailer",
       0,
       320,
       200},
      {{"--adapter=cga"},
       "samples/cga640.gif",
       "mode=06h 640x200 colors=16 chipset=Standard VGA result=true ended=trailer",
       0,
       640,
       200},
      {{"--adapter", "vga", "--svga", "tseng4000"},
       "samples/vga320.gif",
       "mode=13h 320x200 colors=256 chipset=Tseng 4000 result=true ended=trailer",
       0,
       320,
       200},
      {{"--adapter", "mda"},
       "samples/vga320.gif",
       "mode=07h 720x350 colors=16 chipset=Standard VGA result=false ended=abort",
       1,
       720,
       350},
      {{},
       "samples/vga320.gif",
       "mode=13h 320x200 colors=256 chipset=Tseng 4000 result=true ended=trailer",
       0,
       320,
       200},
      {{"--adapter", "tseng4000"},
       "samples/photo800.gif",
       "mode=F4h 800x600 colors=256 chipset=Tseng 4000 result=true ended=trailer",
       0,
       800,
       600},
      {{"--adapter", "vga"},
       "samples/spin.gif",
       "mode=13h 320x200 colors=256 chipset=Standard VGA result=true ended=trailer frames=25",
       0,
       320,
       200},
      {{"--adapter", "vga"},
       "README.md",
       "mode=03h 720x400 colors=16 chipset=Standard VGA result=false ended=abort",
       1,
       720,
       400},
      {{"--adapter", "vga"},
       cut,
       "mode=13h 320x200 colors=256 chipset=Standard VGA result=true ended=cut",
       1,
       320,
       200},
      // At the 4:3 shape a monitor shows: 200 and 350 lines stretched, 4:3 modes as they are.
      {{"--adapter", "vga", "--aspect"},
       "samples/vga320.gif",
       "mode=13h 320x200 colors=256 chipset=Standard VGA result=true ended=trailer",
       0,
       320,
       240},
      {{"--adapter=cga", "--aspect"},
       "samples/cga640.gif",
       "mode=06h 640x200 colors=16 chipset=Standard VGA result=true ended=trailer",
       0,
       640,
       480},
      {{"--adapter", "ega", "--aspect"},
       "samples/ega640.gif",
       "mode=10h 640x350 colors=16 chipset=Standard VGA result=true ended=trailer",
       0,
       640,
       480},
      {{"--adapter", "tseng4000", "--aspect"},
       "samples/photo800.gif",
       "mode=F4h 800x600 colors=256 chipset=Tseng 4000 result=true ended=trailer",
       0,
       800,
       600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    testsupport::ResetProgramAndMachine();
    // Called by hand for a fresh folder in each row. This wipes the shortened picture written
    // above, which is why the next line writes it again; its path stays the same, as process and
    // case have not changed.
    SetUp();
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() * 2 / 3);
    const std::string out = Scratch("out.png");
    std::vector<std::string_view> args(c.options.begin(), c.options.end());
    args.push_back(c.file);
    args.push_back(out);
    const Outcome o = Render(args);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_EQ(o.out, c.line + "\n");
    int height = 0;
    // A PNG is expected in every row, also in those that end with status 1.
    EXPECT_EQ(PngWidth(out, height), c.width);
    EXPECT_EQ(height, c.height);
  }
}

// Returns the picture as one 32-bit value per pixel, row after row, so that two screens can be
// compared directly. An unreadable file gives an empty vector.
std::vector<uint32_t> PngPixels(const fs::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  // Four bytes per pixel fill exactly one uint32_t, which is why width times height elements are
  // enough for the read below.
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> pixels(size_t(image.width) * image.height);
  png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
  return pixels;
}

// Frame 1 of the sample is the background, each later one a ball on it, put
// back before the next (disposal 3): the screen after frame K shows one ball.
TEST_F(Command, RenderOfAFrameWritesTheScreenWhileThatFrameIsShown) {
  std::vector<std::vector<uint32_t>> frames;
  for (const char* k : {"1", "2", "3", "25"}) {
    const std::string out = Scratch(std::string("frame") + k + ".png");
    const Outcome o = Render({"--adapter", "vga", "--frame", k, "samples/spin.gif", out});
    EXPECT_EQ(o.status, 0) << o.err;
    // The line reports the 25 frames of the whole animation whichever frame was asked for.
    EXPECT_EQ(o.out, "mode=13h 320x200 colors=256 chipset=Standard VGA result=true ended=trailer frames=25\n");
    frames.push_back(PngPixels(out));
  }
  const std::string last = Scratch("last.png");
  EXPECT_EQ(Render({"--adapter", "vga", "samples/spin.gif", last}).status, 0);
  // Index 3 holds frame 25, the fourth entry of the loop above.
  EXPECT_EQ(PngPixels(last), frames[3]) << "without --frame: after the first loop's last frame";
  // Counts the positions at which two screens differ; b must have at least as many pixels as a.
  const auto differing = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  };
  ASSERT_EQ(frames[0].size(), 320u * 200u);
  // Frame 1 is background alone, so what differs in frame 2 is the ball's own area. The bounds
  // accept a shape of more than 300 pixels that fills less than a 36 by 36 square, 1296 pixels.
  const size_t ball = differing(frames[0], frames[1]);
  EXPECT_GT(ball, 300u);
  EXPECT_LT(ball, 36u * 36u);
  // Both the place the ball left and the place it reached have to change. Had the first ball
  // stayed, only the new one's pixels would differ, one ball at most; had the background been
  // lost, the count would go past two balls.
  EXPECT_GT(differing(frames[1], frames[2]), ball) << "the second ball elsewhere, the first one gone";
  EXPECT_LT(differing(frames[1], frames[2]), 2 * ball);
}

// An animation whose third frame has a code size out of range: the view is
// aborted there, after two frames shown.
TEST_F(Command, RenderOfAnAbortedAnimationCountsTheFramesShown) {
  tools::File file;
  file.width = 40;
  file.height = 30;
  file.globalTable = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  // Two valid frames, each filling the whole screen area with a single colour, so there is
  // something to show before the broken one.
  for (uint8_t value : {1, 2}) {
    file.blocks.emplace_back(tools::GraphicControlExtension({1, 10, -1}));
    tools::Image image;
    image.width = 40;
    image.height = 30;
    image.pixels.assign(40 * 30, value);
    // Two bits are enough to index the four colours of the table above.
    image.lzw.codeSize = 2;
    file.blocks.emplace_back(std::move(image));
  }
  std::vector<uint8_t> bytes = tools::Encode(file);
  // Reading stops at the trailer, so a frame added behind it would never be reached.
  bytes.pop_back();  // the trailer
  const std::vector<uint8_t> third = {0x21, 0xF9, 4, 4,  10, 0, 0,  0, 0x2C, 0, 0,   0,
                                      0,    10,   0, 10, 0,  0, 12, 1, 0,    0, 0x3B};
  bytes.insert(bytes.end(), third.begin(), third.end());
  const std::string gif = Scratch("ABORTED.GIF");
  std::ofstream(gif, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  struct Case {
    std::vector<std::string> options;
    int status;
    std::string out, err;
    int width, height;  // of the PNG
  };
  // Without --frame the PNG shows the text screen the abort leaves. With --frame 2 it shows the
  // graphics screen of that moment, though the ending is still an abort with status 1. Frame 3 was
  // never shown, so asking for it is an error with status 2; width 0 marks that no PNG is checked.
  const Case cases[] = {
      {{}, 1, "mode=03h 720x400 colors=16 chipset=Standard VGA result=false ended=abort frames=2\n", "", 720, 400},
      {{"--frame", "2"},
       1,
       "mode=13h 320x200 colors=256 chipset=Standard VGA result=false ended=abort frames=2\n",
       "",
       320,
       200},
      {{"--frame", "3"}, 2, "", "gifdesk-render: --frame 3: " + gif + " shows 2 frames\n", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "" : c.options[1]);
    testsupport::ResetProgramAndMachine();
    const std::string out = Scratch("out.png");
    // The reset leaves the folder alone, so an earlier row's PNG has to go or it could pass for
    // this row's.
    fs::remove(out);
    std::vector<std::string_view> args = {"--adapter", "vga"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(gif);
    args.push_back(out);
    const Outcome o = Render(args);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
    if (c.width == 0) continue;
    int height = 0;
    EXPECT_EQ(PngWidth(out, height), c.width);
    EXPECT_EQ(height, c.height);
  }
}

TEST_F(Command, RenderRefusesToWriteOverThePictureItself) {
  const fs::path picture = Scratch("pic.gif");
  fs::copy_file("samples/vga320.gif", picture);
  const std::string before = Contents(picture);
  fs::create_symlink("pic.gif", Scratch("link.png"));
  // A hard link has a path of its own and nothing to resolve, so comparing path names would not
  // find it; only the identity of the file does.
  fs::create_hard_link(picture, Scratch("hard.png"));
  // The folder must exist for "sub/.." to lead back to the picture.
  fs::create_directories(Scratch("sub"));
  for (const std::string& out :
       {Scratch("pic.gif"), Scratch("link.png"), Scratch("hard.png"), Scratch("sub/../pic.gif")}) {
    const Outcome o = Render({picture.string(), out});
    EXPECT_EQ(o.status, 2) << out;
    EXPECT_EQ(o.err, "gifdesk-render: \"" + out + "\" is the picture \"" + picture.string() + "\" itself\n");
    // Checked after every attempt, since a write through any of these names would change the one
    // picture they share.
    EXPECT_EQ(Contents(picture), before) << out;
  }
  // Shows that the refusal is limited to the picture itself and does not cover every output in its
  // folder.
  EXPECT_EQ(Render({picture.string(), Scratch("other.png")}).status, 0);  // a new file is written as before
}

TEST_F(Command, RenderUsageErrorsExitTwo) {
  struct Case {
    // Views can be kept in this table because every argument is a string literal.
    std::vector<std::string_view> args;
    std::string err;
  };
  // After "--" the word --frame is simply the output's name, so that row fails on its missing
  // input. A frame number has to be a whole number from 1 on, which rules out 0 and 2x; 26 is well
  // formed but one past the sample's 25 frames, so its message gives the count instead.
  const Case cases[] = {
      {{}, "gifdesk-render: gifdesk-render needs FILE.gif and OUT.png"},
      {{"samples/vga320.gif"}, "gifdesk-render: gifdesk-render needs FILE.gif and OUT.png"},
      {{"a.gif", "b.png", "c"}, "gifdesk-render: unexpected argument \"c\"; gifdesk-render takes FILE.gif OUT.png"},
      {{"--screen", "headless"},
       "gifdesk-render: unknown option \"--screen\"; accepted: --adapter NAME, --svga VALUE, --aspect, --frame K, "
       "--help, -h"},
      {{"nothing.gif", "o.png"}, "gifdesk-render: no such file \"nothing.gif\""},
      {{"--", "-a.gif", "--frame"}, "gifdesk-render: no such file \"-a.gif\""},
      {{"samples", "o.png"}, "gifdesk-render: \"samples\" is not a picture file"},
      {{"--frame", "0", "samples/spin.gif", "o.png"},
       "gifdesk-render: option --frame needs a frame number from 1, not \"0\""},
      {{"--frame=2x", "samples/spin.gif", "o.png"},
       "gifdesk-render: option --frame needs a frame number from 1, not \"2x\""},
      {{"--frame", "26", "samples/spin.gif", "o.png"}, "gifdesk-render: --frame 26: samples/spin.gif shows 25 frames"},
      {{"--frame", "1", "samples/vga320.gif", "o.png"}, "gifdesk-render: --frame: samples/vga320.gif is no animation"},
  };
  for (const Case& c : cases) {
    const Outcome o = Render(c.args);
    EXPECT_EQ(o.status, 2) << c.err;
    EXPECT_EQ(o.err, c.err + "\n");
  }
}

}  // namespace
