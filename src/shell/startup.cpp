#include "shell/startup.h"

#include <vector>

#include "display/display.h"
#include "platform/dos.h"
#include "platform/farmem.h"
#include "shell/commands.h"
#include "shell/shell.h"
#include "toolkit/screen.h"
#include "toolkit/strings.h"

namespace shell {

namespace {

// Switch character 1 selects the highlighted attribute of the menu set.
constexpr std::array<uint8_t, 4> MenuAttrs = {0x1B, 0x1F, 0x1F, 0x1B};

// Each \1 switches the highlight and takes no column. It is octal because a hex escape would
// swallow a following C, D or E as a further digit.
constexpr std::string_view CommandsLine =
    " COMMANDS      \1V\1iew  \1C\1opy  \1M\1ove  \1D\1elete  \1T\1ag             "
    "\1\x11\xC4\xD9\1 view  \1ESC\1 cancel ";
constexpr std::string_view AltCommandsLine =
    " ALT-COMMANDS  \1V\1iew  \1C\1opy  \1M\1ove  \1D\1elete  \1S\1lideShow (all tagged files)         ";

// Row 2: the browser's own commands beyond the two menu lines, in the
// console's colours.
constexpr std::array<uint8_t, 4> MoreAttrs = {0x07, 0x0F, 0x0F, 0x07};
constexpr std::string_view MoreLine =
    " MORE  \1R\1ename  \1N\1ew folder  \1O\1rder  \1/\1 search  \1I\1nfo  \1Ctrl-R\1 read again  \1F1\1 help";

// The labels of the menu lines that run a command, by the highlighted letter
// each begins with.
struct MenuWord {
  uint8_t Row;
  char Letter;
  uint8_t Command;
};
constexpr MenuWord MenuWords[] = {
    {23, 'V', CmdView},         {23, 'C', CmdCopy},       {23, 'M', CmdMove},       {23, 'D', CmdDelete},
    {23, 'T', CmdTag},          {24, 'V', CmdViewTagged}, {24, 'C', CmdCopyTagged}, {24, 'M', CmdMoveTagged},
    {24, 'D', CmdDeleteTagged}, {24, 'S', CmdSlideShow},  {2, 'R', CmdRename},      {2, 'N', CmdNewFolder},
    {2, 'O', CmdOrder},         {2, '/', CmdSearch},      {2, 'I', CmdInfo},        {2, 'C', CmdReadAgain},
    {2, 'F', toolkit::CmdHelp},
};

// The longest maker's text taken from the VESA information block.
constexpr size_t MaxMakerText = 255;

}  // namespace

// The version is stored low byte first, so bytes 4 and 5 holding 2 and 1 give "1.2". Bytes 6 to 9
// are a far pointer to the maker's text, offset before segment.
std::string VesaDescription() {
  const auto& info = display::VesaInfo;
  std::string text = " (" + std::string(info.begin(), info.begin() + 4) + " " + std::to_string(info[5]) + "." +
                     std::to_string(info[4]) + " ";
  uint16_t offset = uint16_t(info[6] | info[7] << 8);
  uint16_t segment = uint16_t(info[8] | info[9] << 8);
  for (size_t i = 0; i < MaxMakerText; ++i) {
    uint8_t c = platform::ReadFar(segment, uint16_t(offset + i));
    if (c == 0) break;
    text += char(c);
  }
  return text + ")";
}

void ChooseChipset() {
  SvgaSetting = toolkit::UpperCase(dos::GetEnv("SVGA").substr(0, 255));
  if (SvgaSetting.empty()) {
    display::DetectChipset();
    return;
  }
  // Stays in force when no keyword matches: an unknown SVGA value does not lead to detection.
  uint16_t chipset = display::StandardVga;
  for (const display::ChipsetRow& row : display::Chipsets)
    if (!row.Keyword.empty() && SvgaSetting == row.Keyword) chipset = row.Id;
  display::ForceChipset(chipset);
}

void WriteBanner() {
  toolkit::WriteLine("gifdesk " + std::string(Version) + "  GIF viewer and picture-file manager");
  toolkit::WriteLine("");
  toolkit::WriteSwitched(2, 1, MoreAttrs, MoreLine);
}

void WriteMenuLines() {
  toolkit::WriteSwitched(23, 1, MenuAttrs, CommandsLine);
  toolkit::WriteSwitched(24, 1, MenuAttrs, AltCommandsLine);
}

uint8_t MenuCommandAt(uint8_t row, uint8_t column) {
  const std::string_view line = row == 2    ? MoreLine
                                : row == 23 ? CommandsLine
                                : row == 24 ? AltCommandsLine
                                            : std::string_view();
  // The line as shown, and which of its characters are highlighted.
  std::string shown;
  std::vector<bool> highlighted;
  bool on = false;
  for (const char c : line) {
    if (c == '\1') {
      on = !on;
    } else {
      shown += c;
      highlighted.push_back(on);
    }
  }
  if (column < 1 || column > shown.size()) return toolkit::CmdNone;
  // A label is its highlighted key and the lower-case words after it, one
  // space apart ("Ctrl-R read again"): a click on any of it, the spaces
  // between its words too, runs it.
  const auto continues = [&](size_t at) { return shown[at] >= 'a' && shown[at] <= 'z'; };
  size_t at = column - 1u;
  if (shown[at] == ' ') {
    if (at == 0 || shown[at - 1] == ' ' || at + 1 == shown.size() || !continues(at + 1)) return toolkit::CmdNone;
    ++at;
  }
  for (;;) {
    while (at > 0 && shown[at - 1] != ' ') --at;
    if (highlighted[at]) break;
    if (!continues(at) || at < 2 || shown[at - 2] == ' ') return toolkit::CmdNone;
    at -= 2;
  }
  for (const MenuWord& word : MenuWords)
    if (word.Row == row && word.Letter == shown[at]) return word.Command;
  return toolkit::CmdNone;
}

}  // namespace shell
