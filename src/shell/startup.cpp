#include "shell/startup.h"

#include "platform/toolkit/screen.h"

namespace shell {

namespace {

// Switch character 1 selects the highlighted attribute of the menu set.
constexpr std::array<uint8_t, 4> MenuAttrs = {0x1B, 0x1F, 0x1F, 0x1B};

constexpr std::string_view CommandsLine =
    " COMMANDS      \1V\1iew  \1C\1opy  \1M\1ove  \1D\1elete  \1T\1ag             "
    "\1\x11\xC4\xD9\1 view  \1ESC\1 cancel ";
constexpr std::string_view AltCommandsLine =
    " ALT-COMMANDS  \1V\1iew  \1C\1opy  \1M\1ove  \1D\1elete  \1S\1lideShow (all tagged files)         ";

}  // namespace

void WriteBanner() {
  toolkit::WriteLine("gifdesk " + std::string(Version) + "  GIF viewer and picture-file manager");
  toolkit::WriteLine("Arrows move, T or Space tags, Enter views or opens, Alt-keys act on all tagged files");
}

void WriteMenuLines() {
  toolkit::WriteSwitched(23, 1, MenuAttrs, CommandsLine);
  toolkit::WriteSwitched(24, 1, MenuAttrs, AltCommandsLine);
}

}  // namespace shell
