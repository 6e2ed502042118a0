// The viewer's entry point.
#pragma once
#include <string_view>

namespace viewer {

// Shows one GIF file. True when the file was read to its trailer; the display
// is then still in the picture's graphics mode.
bool ViewGifFile(std::string_view path);

// Puts every process-wide variable of the viewer back to its initial value.
void ResetViewerState();

}  // namespace viewer
