// Key names against the key words a PC keyboard gives (INT 16h, AH=00h/10h).
#include "host/keys.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Checks the lookup from key names to 16-bit key words against two tables of Expected rows, one
// for named keys and chords and one for single printable characters. The first table is also
// compared as a whole with host::NamedKeys(), so a key added, dropped or changed on one side alone
// fails. The other tests cover what the tables leave open: letter case, characters beyond ASCII,
// and input that must give no value. An unknown name gives std::nullopt, which is distinct from
// the valid key word 0x0000 of Ctrl-Break.
struct Expected {
  const char* name;
  uint16_t keyWord;
};

// The high byte is the scan code and the low byte the character: Enter is 0x1C0D, scan code 1Ch
// with carriage return 0Dh. Keys that type no character have a low byte of 0, as in Up, F1 or
// Alt-A. A Ctrl letter keeps the scan code of its key and carries its place in the alphabet, so
// Ctrl-C is 0x2E03. Tab (0x0F09) and Ctrl-I (0x1709) share a character and differ only in the scan
// code.
constexpr Expected NamedKeyWords[] = {
    {"Enter", 0x1C0D},     {"Esc", 0x011B},        {"Space", 0x3920},  {"Tab", 0x0F09},    {"Backspace", 0x0E08},
    {"Up", 0x4800},        {"Down", 0x5000},       {"Left", 0x4B00},   {"Right", 0x4D00},  {"PgUp", 0x4900},
    {"PgDn", 0x5100},      {"Home", 0x4700},       {"End", 0x4F00},    {"Ins", 0x5200},    {"Del", 0x5300},
    {"F1", 0x3B00},        {"F2", 0x3C00},         {"F3", 0x3D00},     {"F4", 0x3E00},     {"F5", 0x3F00},
    {"F6", 0x4000},        {"F7", 0x4100},         {"F8", 0x4200},     {"F9", 0x4300},     {"F10", 0x4400},
    {"F11", 0x8500},       {"F12", 0x8600},        {"Ctrl-A", 0x1E01}, {"Ctrl-B", 0x3002}, {"Ctrl-C", 0x2E03},
    {"Ctrl-D", 0x2004},    {"Ctrl-E", 0x1205},     {"Ctrl-F", 0x2106}, {"Ctrl-G", 0x2207}, {"Ctrl-H", 0x2308},
    {"Ctrl-I", 0x1709},    {"Ctrl-J", 0x240A},     {"Ctrl-K", 0x250B}, {"Ctrl-L", 0x260C}, {"Ctrl-M", 0x320D},
    {"Ctrl-N", 0x310E},    {"Ctrl-O", 0x180F},     {"Ctrl-P", 0x1910}, {"Ctrl-Q", 0x1011}, {"Ctrl-R", 0x1312},
    {"Ctrl-S", 0x1F13},    {"Ctrl-T", 0x1414},     {"Ctrl-U", 0x1615}, {"Ctrl-V", 0x2F16}, {"Ctrl-W", 0x1117},
    {"Ctrl-X", 0x2D18},    {"Ctrl-Y", 0x1519},     {"Ctrl-Z", 0x2C1A}, {"Alt-A", 0x1E00},  {"Alt-B", 0x3000},
    {"Alt-C", 0x2E00},     {"Alt-D", 0x2000},      {"Alt-E", 0x1200},  {"Alt-F", 0x2100},  {"Alt-G", 0x2200},
    {"Alt-H", 0x2300},     {"Alt-I", 0x1700},      {"Alt-J", 0x2400},  {"Alt-K", 0x2500},  {"Alt-L", 0x2600},
    {"Alt-M", 0x3200},     {"Alt-N", 0x3100},      {"Alt-O", 0x1800},  {"Alt-P", 0x1900},  {"Alt-Q", 0x1000},
    {"Alt-R", 0x1300},     {"Alt-S", 0x1F00},      {"Alt-T", 0x1400},  {"Alt-U", 0x1600},  {"Alt-V", 0x2F00},
    {"Alt-W", 0x1100},     {"Alt-X", 0x2D00},      {"Alt-Y", 0x1500},  {"Alt-Z", 0x2C00},  {"Ctrl-PgUp", 0x8400},
    {"Ctrl-PgDn", 0x7600}, {"Ctrl-Break", 0x0000},
};

// Every printable character with the scan code of the key that types it.
constexpr Expected CharacterKeyWords[] = {
    {"!", 0x0221}, {"\"", 0x2822}, {"#", 0x0423}, {"$", 0x0524},  {"%", 0x0625}, {"&", 0x0826}, {"'", 0x2827},
    {"(", 0x0A28}, {")", 0x0B29},  {"*", 0x092A}, {"+", 0x0D2B},  {",", 0x332C}, {"-", 0x0C2D}, {".", 0x342E},
    {"/", 0x352F}, {"0", 0x0B30},  {"1", 0x0231}, {"2", 0x0332},  {"3", 0x0433}, {"4", 0x0534}, {"5", 0x0635},
    {"6", 0x0736}, {"7", 0x0837},  {"8", 0x0938}, {"9", 0x0A39},  {":", 0x273A}, {";", 0x273B}, {"<", 0x333C},
    {"=", 0x0D3D}, {">", 0x343E},  {"?", 0x353F}, {"@", 0x0340},  {"A", 0x1E41}, {"B", 0x3042}, {"C", 0x2E43},
    {"D", 0x2044}, {"E", 0x1245},  {"F", 0x2146}, {"G", 0x2247},  {"H", 0x2348}, {"I", 0x1749}, {"J", 0x244A},
    {"K", 0x254B}, {"L", 0x264C},  {"M", 0x324D}, {"N", 0x314E},  {"O", 0x184F}, {"P", 0x1950}, {"Q", 0x1051},
    {"R", 0x1352}, {"S", 0x1F53},  {"T", 0x1454}, {"U", 0x1655},  {"V", 0x2F56}, {"W", 0x1157}, {"X", 0x2D58},
    {"Y", 0x1559}, {"Z", 0x2C5A},  {"[", 0x1A5B}, {"\\", 0x2B5C}, {"]", 0x1B5D}, {"^", 0x075E}, {"_", 0x0C5F},
    {"`", 0x2960}, {"a", 0x1E61},  {"b", 0x3062}, {"c", 0x2E63},  {"d", 0x2064}, {"e", 0x1265}, {"f", 0x2166},
    {"g", 0x2267}, {"h", 0x2368},  {"i", 0x1769}, {"j", 0x246A},  {"k", 0x256B}, {"l", 0x266C}, {"m", 0x326D},
    {"n", 0x316E}, {"o", 0x186F},  {"p", 0x1970}, {"q", 0x1071},  {"r", 0x1372}, {"s", 0x1F73}, {"t", 0x1474},
    {"u", 0x1675}, {"v", 0x2F76},  {"w", 0x1177}, {"x", 0x2D78},  {"y", 0x1579}, {"z", 0x2C7A}, {"{", 0x1A7B},
    {"|", 0x2B7C}, {"}", 0x1B7D},  {"~", 0x297E},
};

TEST(KeyNames, EveryNameGivesThePcKeyWord) {
  for (const Expected& e : NamedKeyWords) {
    // The optional is compared with the plain word, so a missing result fails even for Ctrl-Break,
    // whose word is 0.
    EXPECT_EQ(host::KeyWordOf(e.name), e.keyWord) << e.name;
  }
}

// Looking up each name cannot reveal a key that NamedKeys() has beyond the table, so both sides
// are compared as maps. Sorting by name makes the order of the lists irrelevant, and names must
// match here in their exact spelling and case.
TEST(KeyNames, TheNamedKeysAreExactlyTheTable) {
  std::map<std::string, uint16_t> expected;
  for (const Expected& e : NamedKeyWords) expected[e.name] = e.keyWord;
  std::map<std::string, uint16_t> actual;
  for (const host::KeyName& k : host::NamedKeys()) actual[k.name] = k.keyWord;
  EXPECT_EQ(actual, expected);
}

TEST(KeyNames, EveryPrintableCharacterGivesItsKeyWord) {
  for (const Expected& e : CharacterKeyWords) {
    EXPECT_EQ(host::KeyWordOf(e.name), e.keyWord) << e.name;
    // Each name in this table is one char long, the escaped quote and backslash included, so its
    // first char is the whole character.
    EXPECT_EQ(host::CharacterKeyWord(e.name[0]), e.keyWord) << e.name;
  }
  // Space is looked up by its name in the other table, so its character form is checked here on
  // its own.
  EXPECT_EQ(host::CharacterKeyWord(' '), 0x3920);
}

// Folding the case of a one-letter name would lose the difference between v (0x2F76) and V
// (0x2F56), which share scan code 2Fh and differ only in the low byte.
TEST(KeyNames, NamesIgnoreCaseButSingleLettersDoNot) {
  EXPECT_EQ(host::KeyWordOf("enter"), 0x1C0D);
  EXPECT_EQ(host::KeyWordOf("ctrl-k"), 0x250B);
  EXPECT_EQ(host::KeyWordOf("ALT-V"), 0x2F00);
  EXPECT_EQ(host::KeyWordOf("v"), 0x2F76);
  EXPECT_EQ(host::KeyWordOf("V"), 0x2F56);
}

// A letter or sign of code page 437 beyond ASCII, written in UTF-8, types
// that character as a terminal's text does.
TEST(KeyNames, ACharacterOfCodePage437InUtf8TypesIt) {
  // The bytes C3 A9 are U+00E9 in UTF-8, which code page 437 holds at 82h. The first pair spells
  // out its type so that the braced list has one to deduce.
  for (const auto& [name, byte] : {std::pair<const char*, uint8_t>{"\xC3\xA9", 0x82},
                                   {"\xC3\x84", 0x8E},
                                   {"\xC2\xA3", 0x9C},
                                   {"\xE2\x96\x91", 0xB0}}) {
    EXPECT_EQ(host::KeyWordOf(name), host::BiosKeyWord(host::PcKey::Character, 0, byte)) << name;
    // The cast drops the scan code and leaves the character. A missing result becomes 0, which is
    // none of the expected bytes, so it fails as well.
    EXPECT_EQ(uint8_t(host::KeyWordOf(name).value_or(0)), byte) << name;
  }
}

TEST(KeyNames, UnknownNamesAndBytesGiveNothing) {
  // These include near misses: a name with one letter too many, function keys just outside F1 to
  // F12, and a prefix without a key. The byte strings are a valid character that code page 437
  // lacks, two characters in a row, a lead byte alone, a character with a tail, and a continuation
  // byte alone.
  for (const char* name : {"", "Enterr", "F13", "F0", "Ctrl-1", "Alt-", "Ctrl-PgUpx", "ab", "\x7F", "\t",
                           "\xE6\x97\xA5", "\xC3\xA9\xC3\xA9", "\xC3", "\xC3\xA9x", "\xA9"}) {
    EXPECT_EQ(host::KeyWordOf(name), std::nullopt) << name;
  }
  for (char c : {'\0', '\x1B', '\x7F', char(0x80), char(0xFF)}) {
    // The char is printed as a number because most of these have no visible form.
    EXPECT_EQ(host::CharacterKeyWord(c), std::nullopt) << int(c);
  }
}

}  // namespace
