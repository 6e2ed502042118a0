// Terminal key sequences to BIOS key words, for the sequences xterm, kitty,
// tmux and the Linux console send for the keys of the program's key map.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "support/printers.h"

namespace {

using host::KeyDecoder;

// Feeds everything at time 0 and then moves the clock to 1000, far past the wait of 50 given to
// the decoder, so bytes still held back as a possible sequence are given up and turned into keys.
// A lone Esc therefore comes out as 0x011B without the caller handling a deadline.
std::vector<uint16_t> Decode(const std::string& bytes) {
  KeyDecoder d(50);
  d.Feed(bytes, 0);
  d.Tick(1000);
  return d.TakeKeys();
}

using testsupport::PrintTo;

// One row of the table: the bytes a terminal sends for a key and the word they must give. The word
// has the scan code in its high byte and the character in its low byte: v is 0x2F76, scan code
// 0x2F with the letter's 0x76, and Alt-V is 0x2F00, the same key with no character.
struct Sequence {
  const char* terminal;
  const char* key;
  // A std::string, not a pointer, as some rows are joined at run time from kTopBitAlt and the
  // bytes of the key.
  std::string bytes;
  uint16_t word;
};

class KeySequences : public testing::TestWithParam<Sequence> {};

TEST_P(KeySequences, GiveTheBiosKeyWord) {
  const Sequence& s = GetParam();
  EXPECT_EQ(Decode(s.bytes), std::vector<uint16_t>{s.word}) << s.terminal << " " << s.key;
}

// The answer of a terminal whose mode 1036 (Alt as an Esc prefix) is reset
// for good.
const std::string kTopBitAlt = "\x1b[?1036;4$y";

// kTopBitAlt has to stay defined above this table, because the rows read it while they are
// initialised. Literals are split where d, c or 1 follows an Esc: a hex escape swallows every hex
// digit after it, so \x1bd in one piece would be a single escape. A new row with 0-9 or a-f after
// an escape needs the same split; v, m and S do not.
const Sequence kSequences[] = {
    // Plain characters and control keys are the same everywhere.
    {"any", "v", "v", 0x2F76},
    {"any", "V", "V", 0x2F56},
    {"any", "Space", " ", 0x3920},
    {"any", "+", "+", 0x0D2B},
    {"any", "-", "-", 0x0C2D},
    {"any", "Enter", "\r", 0x1C0D},
    {"any", "Backspace", "\x7f", 0x0E08},
    {"any", "Tab", "\t", 0x0F09},
    {"any", "Ctrl-J", "\n", 0x240A},
    {"any", "Ctrl-K", "\x0b", 0x250B},
    {"any", "Ctrl-Q", "\x11", 0x1011},
    {"any", "Ctrl-R", "\x12", 0x1312},
    {"any", "Ctrl-C", "\x03", 0x2E03},
    {"any", "Ctrl-B", "\x02", 0x3002},
    {"any", "Ctrl-H", "\x08", 0x2308},
    {"any", "Alt-V", "\x1bv", 0x2F00},
    {"any", "Alt-D",
     "\x1b"
     "d",
     0x2000},
    {"any", "Alt-C",
     "\x1b"
     "c",
     0x2E00},
    {"any", "Alt-M", "\x1bm", 0x3200},
    {"any", "Alt-S", "\x1bS", 0x1F00},
    {"any", "Alt-1",
     "\x1b"
     "1",
     0x7800},
    {"any", "Esc (timed out)", "\x1b", 0x011B},
    {"any", "pound sign as UTF-8", "\xc2\xa3", 0x009C},
    {"any", "Omega as UTF-8", "\xce\xa9", 0x00EA},
    // Accented letters are text, in code page 437, wherever Alt can come
    // as an Esc prefix: mode 1036 set, switched on by gifdesk, or unknown.
    {"any", "a umlaut", "\xc3\xa4", 0x0084},
    {"any", "e acute", "\xc3\xa9", 0x0082},
    {"any", "o acute", "\xc3\xb3", 0x00A2},
    {"any", "O umlaut", "\xc3\x96", 0x0099},
    {"xterm, mode 1036 switchable", "o umlaut", "\x1b[?1036;2$y\xc3\xb6", 0x0094},
    {"xterm, mode 1036 set", "i acute", "\x1b[?1036;3$y\xc3\xad", 0x00A1},
    // xterm's 8-bit meta, where the terminal says mode 1036 is reset for
    // good: Alt sets the letter's top bit, sent as UTF-8, or as the bare
    // byte outside UTF-8.
    {"xterm 8-bit meta", "Alt-V", kTopBitAlt + "\xc3\xb6", 0x2F00},
    {"xterm 8-bit meta", "Alt-D", kTopBitAlt + "\xc3\xa4", 0x2000},
    {"xterm 8-bit meta", "Alt-C", kTopBitAlt + "\xc3\xa3", 0x2E00},
    {"xterm 8-bit meta", "Alt-M", kTopBitAlt + "\xc3\xad", 0x3200},
    {"xterm 8-bit meta", "Alt-S", kTopBitAlt + "\xc3\xb3", 0x1F00},
    {"xterm 8-bit meta", "Alt-Shift-V", kTopBitAlt + "\xc3\x96", 0x2F00},
    {"xterm 8-bit meta", "Alt-A", kTopBitAlt + "\xc3\xa1", 0x1E00},
    {"xterm 8-bit meta", "Alt-Z", kTopBitAlt + "\xc3\xba", 0x2C00},
    {"xterm 8-bit meta, no UTF-8", "Alt-V", kTopBitAlt + "\xf6", 0x2F00},
    {"xterm 8-bit meta, no UTF-8", "Alt-S", kTopBitAlt + "\xf3", 0x1F00},
    // xterm, normal and application cursor keys.
    {"xterm", "Up", "\x1b[A", 0x4800},
    {"xterm", "Down", "\x1bOB", 0x5000},
    {"xterm", "Right", "\x1b[C", 0x4D00},
    {"xterm", "Left", "\x1bOD", 0x4B00},
    {"xterm", "Home", "\x1b[H", 0x4700},
    {"xterm", "End", "\x1bOF", 0x4F00},
    {"xterm", "PgUp", "\x1b[5~", 0x4900},
    {"xterm", "PgDn", "\x1b[6~", 0x5100},
    {"xterm", "Ins", "\x1b[2~", 0x5200},
    {"xterm", "Del", "\x1b[3~", 0x5300},
    {"xterm", "F1", "\x1bOP", 0x3B00},
    {"xterm", "F4", "\x1bOS", 0x3E00},
    {"xterm", "F7", "\x1b[18~", 0x4100},
    {"xterm", "F8", "\x1b[19~", 0x4200},
    {"xterm", "F12", "\x1b[24~", 0x8600},
    {"xterm", "Ctrl-PgUp", "\x1b[5;5~", 0x8400},
    {"xterm", "Ctrl-PgDn", "\x1b[6;5~", 0x7600},
    {"xterm", "Ctrl-Left", "\x1b[1;5D", 0x7300},
    {"xterm", "Alt-Up", "\x1b[1;3A", 0x9800},
    {"xterm", "Shift-F1", "\x1b[1;2P", 0x5400},
    {"xterm", "Shift-Tab", "\x1b[Z", 0x0F00},
    {"xterm", "Ctrl-K (modifyOtherKeys)", "\x1b[27;5;107~", 0x250B},
    // kitty's keyboard protocol (disambiguated keys).
    {"kitty", "Esc", "\x1b[27u", 0x011B},
    {"kitty", "Alt-V", "\x1b[118;3u", 0x2F00},
    {"kitty", "Alt-S", "\x1b[115;3u", 0x1F00},
    {"kitty", "Ctrl-K", "\x1b[107;5u", 0x250B},
    {"kitty", "Ctrl-J", "\x1b[106;5u", 0x240A},
    {"kitty", "Ctrl-Shift-v", "\x1b[118;6u", 0x2F16},
    {"kitty", "Enter", "\x1b[13u", 0x1C0D},
    {"kitty", "Alt-Enter", "\x1b[13;3u", 0x1C00},
    // kitty's Meta (32 in the modifiers) is Alt, alone or with Alt.
    {"kitty", "Meta-V", "\x1b[118;33u", 0x2F00},
    {"kitty", "Meta-Alt-S", "\x1b[115;35u", 0x1F00},
    {"kitty", "F1", "\x1b[P", 0x3B00},
    {"kitty", "F3", "\x1b[13~", 0x3D00},
    {"kitty", "Ctrl-PgDn", "\x1b[6;5~", 0x7600},
    {"kitty", "Ctrl-K press with event type", "\x1b[107;5:1u", 0x250B},
    // tmux: its own Home and End, rxvt-style Ctrl-arrows without xterm-keys.
    {"tmux", "Home", "\x1b[1~", 0x4700},
    {"tmux", "End", "\x1b[4~", 0x4F00},
    {"tmux", "F1", "\x1bOP", 0x3B00},
    {"tmux", "Ctrl-Up", "\x1bOa", 0x8D00},
    {"tmux", "Ctrl-PgUp", "\x1b[5;5~", 0x8400},
    {"tmux", "Alt-V", "\x1bv", 0x2F00},
    // The Linux console.
    {"linux", "F1", "\x1b[[A", 0x3B00},
    {"linux", "F5", "\x1b[[E", 0x3F00},
    {"linux", "F7", "\x1b[18~", 0x4100},
    {"linux", "Home", "\x1b[1~", 0x4700},
    {"linux", "End", "\x1b[4~", 0x4F00},
    {"linux", "Del", "\x1b[3~", 0x5300},
};
// Names such as xterm_Ctrl_PgUp_39.
std::string SequenceName(const testing::TestParamInfo<Sequence>& info) {
  // The index keeps the names unique once the signs are replaced: the rows for + and - would
  // otherwise both be any___, and become any___3 and any___4.
  std::string name = std::string(info.param.terminal) + "_" + info.param.key + "_" + std::to_string(info.index);
  // GoogleTest takes only letters, digits and underscores in the name of a parameterised test. The
  // cast matters because isalnum is undefined for a negative char.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}
INSTANTIATE_TEST_SUITE_P(Terminals, KeySequences, testing::ValuesIn(kSequences), SequenceName);

// Pins the end of the wait to the millisecond: an Esc fed at 1000 with a wait of 50 is still open
// at 1049 and is a key at 1050, so the deadline itself already counts as over.
TEST(KeyDecoder, EscAloneWaitsItsTimeAndNoLonger) {
  KeyDecoder d(50);
  d.Feed("\x1b", 1000);
  d.Tick(1049);
  EXPECT_TRUE(d.TakeKeys().empty());
  // An ASSERT, as the next line reads the optional, which is undefined when it is empty.
  ASSERT_TRUE(d.Deadline().has_value());
  EXPECT_EQ(*d.Deadline(), 1050u);
  d.Tick(1050);
  EXPECT_EQ(d.TakeKeys(), std::vector<uint16_t>{0x011B});
  // With nothing held back there is no deadline, so a caller that sleeps until the deadline has
  // none to wait for.
  EXPECT_FALSE(d.Deadline().has_value());
}

// The v comes 30 after the Esc, inside the 50, and completes the key by itself: no Tick is needed
// before TakeKeys.
TEST(KeyDecoder, ALetterInsideTheWaitMakesAnAltKey) {
  KeyDecoder d(50);
  d.Feed("\x1b", 1000);
  d.Feed("v", 1030);
  EXPECT_EQ(d.TakeKeys(), std::vector<uint16_t>{0x2F00});
}

// The Tick at 1060 closes the wait that ended at 1050, so the Esc is already a key when the v
// arrives and the two cannot join into Alt-V.
TEST(KeyDecoder, ALetterAfterTheWaitIsEscThenTheLetter) {
  KeyDecoder d(50);
  d.Feed("\x1b", 1000);
  d.Tick(1060);
  d.Feed("v", 1070);
  EXPECT_EQ(d.TakeKeys(), (std::vector<uint16_t>{0x011B, 0x2F76}));
}

// The state of a half-read sequence has to survive from one Feed to the next, for CSI sequences,
// UTF-8 characters and a DCS answer alike. The 42 bytes come one per millisecond, the last at
// 1041, and no Tick follows, so each key must be complete on its own last byte.
TEST(KeyDecoder, SequencesSplitAcrossReadsAreJoined) {
  KeyDecoder d(50);
  const std::string bytes = "\x1b[5;5~\x1b[118;3u\xc2\xa3\xc3\xb6\x1bP1$r0;38:2::10:20:30m\x1b\\";
  for (size_t i = 0; i < bytes.size(); ++i) d.Feed(bytes.substr(i, 1), 1000 + i);
  // The last word is 0x94, the o umlaut as text: no answer about mode 1036 was fed, so its bytes
  // are not taken for Alt-V.
  EXPECT_EQ(d.TakeKeys(), (std::vector<uint16_t>{0x8400, 0x2F00, 0x009C, 0x0094}));
  EXPECT_EQ(d.Replies().colours, 1 << 24);
}

// A second Esc does not turn the first into an Alt key. It ends the first one as a key of its own
// and may itself open a sequence, which is why Esc Esc [A is Esc and then Up.
TEST(KeyDecoder, TwoEscsAreTwoEscKeys) {
  EXPECT_EQ(Decode("\x1b\x1b"), (std::vector<uint16_t>{0x011B, 0x011B}));
  EXPECT_EQ(Decode("\x1b\x1b[A"), (std::vector<uint16_t>{0x011B, 0x4800}));
}

TEST(KeyDecoder, KittyKeyReleasesAndUnknownSequencesGiveNoKey) {
  // The 3 after the colon is kitty's event type for a release. The same key with event type 1 is a
  // press and gives 0x250B in the table above.
  EXPECT_TRUE(Decode("\x1b[107;5:3u").empty());
  // An answer to the secondary device attributes query, then the start mark of a bracketed paste:
  // both are whole sequences, so they are swallowed and their digits are not typed.
  EXPECT_TRUE(Decode("\x1b[>1;4000;0c").empty());
  EXPECT_TRUE(Decode("\x1b[200~").empty());
  // X is a final byte, so the unknown sequence ends there and is dropped whole. The q after it is
  // an ordinary key again.
  EXPECT_EQ(Decode("\x1b[99Xq"), std::vector<uint16_t>{0x1071});
}

TEST(KeyDecoder, TerminalAnswersAreReadNotTyped) {
  KeyDecoder d(50);
  // Four answers in one read, then a typed t: kitty graphics, the kitty keyboard flags, the cell
  // size and the device attributes. The cell size gives the height before the width, so 6;20;10
  // means cells 10 wide and 20 high, and the 4 among the attributes stands for sixel.
  d.Feed(
      "\x1b_Gi=31;OK\x1b\\\x1b[?1u\x1b[6;20;10t\x1b[?62;4;22c"
      "t",
      0);
  EXPECT_EQ(d.TakeKeys(), std::vector<uint16_t>{0x1474});
  const host::TerminalReplies& r = d.Replies();
  EXPECT_TRUE(r.kittyGraphics);
  EXPECT_TRUE(r.deviceAttributes);
  EXPECT_TRUE(r.sixel);
  EXPECT_EQ(r.kittyKeyboardFlags, 1);
  EXPECT_EQ(r.cellWidth, 10);
  EXPECT_EQ(r.cellHeight, 20);
}

// With Alt in the top bit, 0xF6 is v (0x76) plus 0x80. The x after it cannot continue a UTF-8
// character, so Alt-V is settled at once and x is a key of its own. 0xE1 is the last byte and
// could still lead a character, so it is held until the wait of 50 is over, and is then Alt-A.
TEST(KeyDecoder, ABareMetaByteIsAltAtOnceWhenTheNextIsNoUtf8) {
  KeyDecoder d(50);
  d.Feed(kTopBitAlt + "\xf6x\xe1", 0);
  EXPECT_EQ(d.TakeKeys(), (std::vector<uint16_t>{0x2F00, 0x2D78}));
  d.Tick(49);
  EXPECT_TRUE(d.TakeKeys().empty());  // may still become a UTF-8 character
  d.Tick(50);
  EXPECT_EQ(d.TakeKeys(), std::vector<uint16_t>{0x1E00});
}

// metaSendsEscape has three values: 1 when the mode is set, 0 when it is reset, for now (2) or for
// good (4), and -1 while nothing is known. It stays -1 when the terminal does not know the mode
// (0), when the answer is about another mode, and when the $ is missing.
TEST(KeyDecoder, TheMetaModeAnswerIsRead) {
  struct Case {
    const char* answer;
    int mode;
  };
  for (const Case& c : {Case{"\x1b[?1036;1$y", 1}, Case{"\x1b[?1036;2$y", 0}, Case{"\x1b[?1036;4$y", 0},
                        Case{"\x1b[?1036;0$y", -1}, Case{"\x1b[?1035;2$y", -1}, Case{"\x1b[?1036;2y", -1}}) {
    // A new decoder for each case, so that what one answer left in the replies cannot pass for the
    // result of the next.
    KeyDecoder d(50);
    d.Feed(c.answer, 0);
    EXPECT_TRUE(d.TakeKeys().empty()) << c.answer;
    EXPECT_EQ(d.Replies().metaSendsEscape, c.mode) << c.answer;
  }
}

TEST(KeyDecoder, TheColourAnswersAreRead) {
  struct Case {
    const char* answer;
    int colours;
  };
  // The SGR answers count as true colour only when they give back 10, 20, 30, with colons or
  // semicolons. A palette entry in its place (38;5;17) means 256 colours, and another RGB colour,
  // a plain reset or a refused request (0$r) leaves 0. The capability answer counts when it starts
  // with 1+r and not with 0+r.
  for (const Case& c : {Case{"\x1bP1$r0;38:2::10:20:30m\x1b\\", 1 << 24}, Case{"\x1bP1$r38;2;10;20;30m\x1b\\", 1 << 24},
                        Case{"\x1bP1$r0;38;5;17m\x1b\\", 256}, Case{"\x1bP1$r0m\x1b\\", 0}, Case{"\x1bP0$r\x1b\\", 0},
                        Case{"\x1bP1$r0;38;2;1;2;3m\x1b\\", 0}, Case{"\x1bP1+r524742=382F382F38\x1b\\", 1 << 24},
                        Case{"\x1bP0+r524742\x1b\\", 0}, Case{"\x1bP>|XTerm(390)\x1b\\", 0}}) {
    KeyDecoder d(50);
    d.Feed(c.answer, 0);
    EXPECT_TRUE(d.TakeKeys().empty()) << c.answer;
    EXPECT_EQ(d.Replies().colours, c.colours) << c.answer;
  }
}

// Esc P and Esc _ also open the terminal's string answers, so the decoder must hold them back and
// return to Alt keys when no answer follows. Decode's late Tick brings that out.
TEST(KeyDecoder, EscPAndEscUnderscoreWithoutAnAnswerAreAltKeys) {
  EXPECT_EQ(Decode("\x1bP"), std::vector<uint16_t>{0x1900});
  EXPECT_EQ(Decode("\x1bPx"), (std::vector<uint16_t>{0x1900, 0x2D78}));
  EXPECT_EQ(Decode("\x1b_"), std::vector<uint16_t>{0x8200});                      // Alt with the - key
  EXPECT_EQ(Decode("\x1bP1x"), (std::vector<uint16_t>{0x1900, 0x0231, 0x2D78}));  // no end in time
}

TEST(KeyDecoder, DeviceAttributesWithoutSixelSayNoSixel) {
  KeyDecoder d(50);
  // Sixel is the parameter 4 standing alone; the 4 inside 64 must not count.
  d.Feed("\x1b[?64;1;2;6;9;15;18;21;22c", 0);
  EXPECT_TRUE(d.Replies().deviceAttributes);
  EXPECT_FALSE(d.Replies().sixel);
  EXPECT_FALSE(d.Replies().kittyGraphics);
}

// When the time runs out in the middle of a sequence no byte is lost: the Esc becomes a key and [,
// 1 and ; are typed as text.
TEST(KeyDecoder, ACutOffSequenceEndsAsEscAndText) {
  EXPECT_EQ(Decode("\x1b[1;"), (std::vector<uint16_t>{0x011B, 0x1A5B, 0x0231, 0x273B}));
}

TEST(KeyDecoder, HugeParametersAndGarbageStayHarmless) {
  // A parameter of ten thousand digits, far more than an integer holds, then every byte value
  // once, zero included, and last a graphics answer that never ends.
  std::string noise = "\x1b[" + std::string(10000, '9') + "~";
  for (int b = 0; b < 256; ++b) noise += char(b);
  noise += "\x1b_G" + std::string(9000, 'x');
  KeyDecoder d(50);
  d.Feed(noise, 0);
  d.Tick(100);
  d.Feed("v", 200);
  // What the noise itself gives is left open. What counts is that the decoder has come back to its
  // normal state after the Tick, so that v is read as v.
  EXPECT_EQ(d.TakeKeys().back(), 0x2F76);
}

using host::MouseReport;

struct MouseSequence {
  const char* what;
  std::string bytes;
  std::vector<MouseReport> reports;
  // Empty unless a row says otherwise, so that rows with mouse input alone also check that none of
  // it is typed as keys.
  std::vector<uint16_t> keys = {};
};

MouseReport Press(uint8_t button, int column, int row) { return {MouseReport::Press, button, 0, column, row}; }
MouseReport Release(uint8_t button, int column, int row) { return {MouseReport::Release, button, 0, column, row}; }
// The button stays 0 in a motion report, even in a drag: code 32 with the left button held gives
// the same report as 35 with none.
MouseReport Motion(int column, int row) { return {MouseReport::Motion, 0, 0, column, row}; }
// Notches are negative for up and positive for down.
MouseReport Wheel(int8_t notches, int column, int row) { return {MouseReport::Wheel, 0, notches, column, row}; }

class MouseSequences : public testing::TestWithParam<MouseSequence> {};

// The codes in the rows are sums: Shift adds 4, Meta 8 and Ctrl 16, so 26 is 2 + 8 + 16, the right
// button. The X10 form adds 32 to each value, so a space is button 0 and ! is cell 1. Its release
// (#, value 3) names no button, so the decoder must remember which are down and release them all,
// left before right.
TEST_P(MouseSequences, GiveTheMouseReports) {
  const MouseSequence& m = GetParam();
  KeyDecoder d(50);
  d.Feed(m.bytes, 0);
  // Lets a sequence that was not recognised as mouse input run out and show up among the keys,
  // where the second check finds it.
  d.Tick(1000);
  EXPECT_EQ(d.TakeMouse(), m.reports) << m.what;
  EXPECT_EQ(d.TakeKeys(), m.keys) << m.what;
}

// Cells count from 1 in the reports, from 0 in what they give; the buttons
// go by the driver's numbers (left 0, right 1, middle 2).
INSTANTIATE_TEST_SUITE_P(
    Terminals, MouseSequences,
    testing::Values(MouseSequence{"SGR left press", "\x1b[<0;10;5M", {Press(0, 9, 4)}},
                    MouseSequence{"SGR left release", "\x1b[<0;10;5m", {Release(0, 9, 4)}},
                    MouseSequence{"SGR right press", "\x1b[<2;1;1M", {Press(1, 0, 0)}},
                    MouseSequence{"SGR middle press", "\x1b[<1;3;3M", {Press(2, 2, 2)}},
                    MouseSequence{"SGR drag with the left button", "\x1b[<32;11;5M", {Motion(10, 4)}},
                    MouseSequence{"SGR motion without a button", "\x1b[<35;80;25M", {Motion(79, 24)}},
                    MouseSequence{"SGR wheel up", "\x1b[<64;4;7M", {Wheel(-1, 3, 6)}},
                    MouseSequence{"SGR wheel down", "\x1b[<65;4;7M", {Wheel(1, 3, 6)}},
                    MouseSequence{"SGR wheel sideways", "\x1b[<66;4;7M\x1b[<67;4;7M", {}},
                    MouseSequence{"SGR Shift, Meta and Ctrl with a click",
                                  "\x1b[<4;2;2M\x1b[<8;2;2m\x1b[<16;2;2M\x1b[<26;2;2m",
                                  {Press(0, 1, 1), Release(0, 1, 1), Press(0, 1, 1), Release(1, 1, 1)}},
                    MouseSequence{"SGR Ctrl with the wheel", "\x1b[<81;5;5M", {Wheel(1, 4, 4)}},
                    MouseSequence{"SGR extra buttons", "\x1b[<128;2;2M\x1b[<129;2;2m", {}},
                    MouseSequence{"SGR beyond 223 columns", "\x1b[<0;300;100M", {Press(0, 299, 99)}},
                    MouseSequence{"SGR without a cell", "\x1b[<0;0;5M\x1b[<0;5M\x1b[<0;5;5;5M", {}},
                    MouseSequence{"SGR between keys",
                                  "a\x1b[<0;1;1Mb\x1b[<0;1;1m",
                                  {Press(0, 0, 0), Release(0, 0, 0)},
                                  {0x1E61, 0x3062}},
                    MouseSequence{"X10 press and release", "\x1b[M !!\x1b[M#!!", {Press(0, 0, 0), Release(0, 0, 0)}},
                    MouseSequence{"X10 release of two buttons",
                                  "\x1b[M\"+,\x1b[M +,\x1b[M#+,",
                                  {Press(1, 10, 11), Press(0, 10, 11), Release(0, 10, 11), Release(1, 10, 11)}},
                    MouseSequence{"X10 wheel and motion", "\x1b[M`%&\x1b[MC%&", {Wheel(-1, 4, 5), Motion(4, 5)}},
                    MouseSequence{"X10 outside 223 columns", std::string("\x1b[M \x00!", 6), {}}));

}  // namespace
