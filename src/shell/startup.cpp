#include "shell/startup.h"

#include "display/display.h"
#include "platform/dos.h"
#include "platform/farmem.h"
#include "toolkit/screen.h"
#include "toolkit/strings.h"
#include "shell/shell.h"

namespace shell {

namespace {

// Switch character 1 selects the highlighted attribute of the menu set.
constexpr std::array<uint8_t, 4> MenuAttrs = {0x1B, 0x1F, 0x1F, 0x1B};

constexpr std::string_view CommandsLine =
    " COMMANDS      \1V\1iew  \1C\1opy  \1M\1ove  \1D\1elete  \1T\1ag             "
    "\1\x11\xC4\xD9\1 view  \1ESC\1 cancel ";
constexpr std::string_view AltCommandsLine =
    " ALT-COMMANDS  \1V\1iew  \1C\1opy  \1M\1ove  \1D\1elete  \1S\1lideShow (all tagged files)         ";

// The longest maker's text taken from the VESA information block.
constexpr size_t MaxMakerText = 255;

}  // namespace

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
  uint16_t chipset = display::StandardVga;
  for (const display::ChipsetRow& row : display::Chipsets)
    if (!row.Keyword.empty() && SvgaSetting == row.Keyword) chipset = row.Id;
  display::ForceChipset(chipset);
}

void WriteBanner() {
  toolkit::WriteLine("gifdesk " + std::string(Version) + "  GIF viewer and picture-file manager");
  toolkit::WriteLine("Keys: arrows move, T or Space tags, Enter views or opens, Esc leaves");
}

void WriteMenuLines() {
  toolkit::WriteSwitched(23, 1, MenuAttrs, CommandsLine);
  toolkit::WriteSwitched(24, 1, MenuAttrs, AltCommandsLine);
}

}  // namespace shell
