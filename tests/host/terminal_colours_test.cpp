// The colour depth of the terminal screen: asked of the terminal in the
// probe's burst of queries, with the environment's promises and names as
// fallbacks, and GIFDESK_COLORS over all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_host.h"
#include "host/terminal/terminal_probe.h"
#include "machine/pc/pc.h"
#include "platform/farmem.h"
#include "support/printers.h"
#include "terminal_child.h"
#include "terminal_vterm.h"

namespace {

using host::ColourDepth;

// Describes the environment as a value, so the choice of depth can be tested without changing the
// variables of the test process. The arguments left empty mean no promise and no forced depth:
// Env("xterm") leaves only the name to go by.
host::TerminalEnvironment Env(std::string term, std::string colorTerm = "", std::string forced = "") {
  host::TerminalEnvironment e;
  e.term = std::move(term);
  e.colorTerm = std::move(colorTerm);
  e.forcedColours = std::move(forced);
  return e;
}

// Replies of a terminal that answered the device attributes query. A count of 0 stands for no
// answer about colours, and 1 << 24 for direct colour.
host::TerminalReplies Showing(int colours) {
  host::TerminalReplies r;
  r.deviceAttributes = true;
  r.colours = colours;
  return r;
}

using testsupport::PrintTo;

// One row of the table below; what is the text shown when the row fails.
struct DepthCase {
  const char* what;
  host::TerminalEnvironment environment;
  host::TerminalReplies replies;
  ColourDepth depth;
};

class ColourDepthChoice : public testing::TestWithParam<DepthCase> {};

// The depth is asked for twice, directly and as part of the chosen picture, because the two must
// agree.
TEST_P(ColourDepthChoice, FollowsTheTerminal) {
  const DepthCase& c = GetParam();
  EXPECT_EQ(host::ChooseColourDepth(c.environment, c.replies), c.depth) << c.what;
  EXPECT_EQ(host::ChoosePicture(c.environment, c.replies).depth, c.depth) << c.what;
}

// The rows fix which source wins. A forced depth beats an answer, a promise and a name together,
// and an answer beats the name, as vt220 with direct colour shows. Without an answer or promise
// the name decides: xterm, tmux and screen get 256 colours, while vt220 and linux get sixteen.
INSTANTIATE_TEST_SUITE_P(
    Terminals, ColourDepthChoice,
    testing::Values(DepthCase{"xterm showing direct colour", Env("xterm"), Showing(1 << 24), ColourDepth::TrueColour},
                    DepthCase{"xterm mapping to 256", Env("xterm"), Showing(256), ColourDepth::Palette256},
                    DepthCase{"xterm, no answer", Env("xterm"), Showing(0), ColourDepth::Palette256},
                    DepthCase{"tmux, no answer", Env("tmux-256color"), Showing(0), ColourDepth::Palette256},
                    DepthCase{"screen, no answer", Env("screen"), Showing(0), ColourDepth::Palette256},
                    DepthCase{"COLORTERM promise", Env("xterm", "truecolor"), Showing(0), ColourDepth::TrueColour},
                    DepthCase{"24bit promise", Env("vt220", "24bit"), Showing(0), ColourDepth::TrueColour},
                    DepthCase{"direct by name", Env("xterm-direct"), Showing(0), ColourDepth::TrueColour},
                    DepthCase{"an unknown terminal answering", Env("vt220"), Showing(1 << 24), ColourDepth::TrueColour},
                    DepthCase{"an unknown terminal, silent", Env("vt220"), Showing(0), ColourDepth::Sixteen},
                    DepthCase{"the Linux console", Env("linux"), Showing(0), ColourDepth::Sixteen},
                    DepthCase{"forced 16 over answers", Env("xterm-direct", "truecolor", "16"), Showing(1 << 24),
                              ColourDepth::Sixteen},
                    DepthCase{"forced 256", Env("vt220", "", "256"), Showing(0), ColourDepth::Palette256},
                    DepthCase{"forced truecolor", Env("linux", "", "truecolor"), Showing(0), ColourDepth::TrueColour}));

// The value must match exactly: "24bit" is a valid promise in COLORTERM but not a forced depth,
// and "TrueColor" fails by its capitals.
TEST(ColourDepthChoice, AForcedDepthThatIsNoneOfTheThreeIsRefused) {
  for (const char* name : {"24bit", "256color", "8", "TrueColor"})
    EXPECT_THROW(host::ChooseColourDepth(Env("xterm", "", name), Showing(0)), std::invalid_argument) << name;
}

// The probe's queries written to a terminal emulator, and its answers read
// back by the key decoder.
host::TerminalReplies AnswersOf(host::test::EmulatedTerminal& term, const host::TerminalEnvironment& e) {
  term.Write(host::ProbeQueries(e));
  host::KeyDecoder decoder(50);
  decoder.Feed(term.TakeAnswers(), 0);
  // The answers arrive on the same input as typed keys, so one that the decoder failed to
  // recognise could turn up here as keystrokes.
  EXPECT_TRUE(decoder.TakeKeys().empty());
  EXPECT_TRUE(decoder.Replies().deviceAttributes);
  return decoder.Replies();
}

TEST(ColourQueries, ATerminalThatKeepsDirectColoursSaysSo) {
  host::test::EmulatedTerminal term(80, 25);
  const host::TerminalEnvironment e = Env("xterm");
  const host::TerminalReplies replies = AnswersOf(term, e);
  EXPECT_EQ(replies.colours, 1 << 24);
  EXPECT_EQ(host::ChooseColourDepth(e, replies), ColourDepth::TrueColour);
  // The pen is reset after the query: text written next has no colour.
  term.Write("x");
  const VTermScreenCell cell = term.Cell(0, 0);
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
}

// No colour question is expected when COLORTERM already promises direct colour, when the depth is
// forced, or on the Linux console. ESC P opens a device control string and 38;2 sets a direct
// colour, so neither may occur in those queries.
TEST(ColourQueries, AreLeftOutWhereTheAnswerIsKnownOrWouldShowAsText) {
  for (const host::TerminalEnvironment& e : {Env("xterm", "truecolor"), Env("xterm", "", "256"), Env("linux")}) {
    const std::string q = host::ProbeQueries(e);
    EXPECT_EQ(q.find("\x1bP"), std::string::npos) << e.term << " " << e.colorTerm << " " << e.forcedColours;
    EXPECT_EQ(q.find("38;2"), std::string::npos);
  }
  // The counterpart: with a plain xterm name and no promise, the current text attributes are asked
  // for.
  EXPECT_NE(host::ProbeQueries(Env("xterm-256color")).find("\x1bP$qm"), std::string::npos);
}

// The terminal screen in a child on a pseudo-terminal named TERM=xterm
// without COLORTERM: the test answers its probe, the child shows a text
// screen with one red cell and leaves.
struct ChildRun {
  std::string shown;   // up to the end of the first picture of the text screen
  std::string output;  // all of it
};

// Plays the terminal's side of one run. The child waits in its probe until the given answers
// arrive, shows its screen, writes the marker and leaves; the parent keeps the output up to that
// point apart from the whole.
ChildRun RunAnswering(const std::string& answers) {
  // TerminalChild has already set a TERM and a COLORTERM of truecolor, so the body has to replace
  // them before the terminal screen is built, or the promise would decide the depth.
  host::test::TerminalChild child([](int tty) {
    ::setenv("TERM", "xterm", 1);
    ::unsetenv("COLORTERM");
    ::unsetenv("GIFDESK_COLORS");
    pc::Pc machine("vga");
    pc::SetCurrent(&machine);
    // Text memory holds the character and then its attribute for each cell; attribute 04h is red
    // on black.
    platform::WriteFar(0xB800, 0, 'R');
    platform::WriteFar(0xB800, 1, 0x04);
    {
      // The inner block ends the terminal screen, which writes its way out, while the machine is
      // still the current PC.
      host::TerminalHost screen(tty, tty);
      screen.Pump(machine, pc::WaitKind::Delay, 0);
      [[maybe_unused]] const ssize_t n = ::write(tty, host::test::kMarker, std::strlen(host::test::kMarker));
    }
    pc::SetCurrent(nullptr);
    return 0;
  });
  EXPECT_TRUE(child.ReadUntil("\x1b[c"));
  // The device attributes go last, after the answers under test, as from a terminal that replies
  // to queries in order.
  child.Send(answers + "\x1b[?62;22c");
  EXPECT_TRUE(child.ReadUntil(host::test::kMarker));
  // Copied before Wait, which goes on reading and adds the closing output to the same string.
  const std::string shown = child.Output();
  EXPECT_EQ(child.Wait(), 0);
  return {shown, child.Output()};
}

TEST(ColourQueries, TheTerminalsAnswerSetsTheTextColours) {
  struct Case {
    const char* what;
    std::string answers;
    const char* red;  // the PC's red (AA0000h) as a foreground
  };
  // Red AAh is 170, so direct colour gives 170;0;0. In the 256-colour palette the cube starts at
  // 16 with steps of 36 for red; the nearest level to 170 is the third, 175, hence 16 + 3 * 36 =
  // 124.
  const Case cases[] = {
      {"direct colour kept", "\x1bP1$r0;38:2::10:20:30m\x1b\\", "38;2;170;0;0"},
      {"the RGB capability", "\x1bP0$r\x1b\\\x1bP1+r524742=382F382F38\x1b\\", "38;2;170;0;0"},
      {"mapped to 256", "\x1bP1$r0;38;5;16m\x1b\\\x1bP0+r524742\x1b\\", "38;5;124"},
      {"no answer: 256 for xterm's name", "", "38;5;124"},
  };
  for (const Case& c : cases) {
    const ChildRun run = RunAnswering(c.answers);
    EXPECT_NE(run.shown.find(c.red), std::string::npos) << c.what;
  }
}

// Mode 1036 makes Alt send an Esc before the key. In the terminal's report a 2 means the mode is
// off, 1 that it is on, and 0 that it is unknown.
TEST(MetaSendsEscape, IsSetWhereItWasOffAndPutBackOnTheWayOut) {
  const ChildRun off = RunAnswering("\x1b[?1036;2$y");
  EXPECT_NE(off.shown.find("\x1b[?1036h"), std::string::npos);
  EXPECT_GT(off.output.rfind("\x1b[?1036l"), off.output.find("\x1b[?1036h"));
  // Already on, unknown and no answer: the mode is then neither set nor reset, so the user's own
  // setting survives the run.
  for (const char* answer : {"\x1b[?1036;1$y", "\x1b[?1036;0$y", ""}) {
    const ChildRun run = RunAnswering(answer);
    EXPECT_EQ(run.output.find("\x1b[?1036h"), std::string::npos) << answer;
    EXPECT_EQ(run.output.find("\x1b[?1036l"), std::string::npos) << answer;
  }
}

}  // namespace
