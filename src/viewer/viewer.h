// The viewer's entry point.
#pragma once
#include <cstdint>
#include <string_view>

namespace viewer {

// How long an animation goes on playing after its first loop: until a key is
// pressed, or for a number of milliseconds with keys left alone.
constexpr uint32_t PlayUntilKey = UINT32_MAX;

// Shows one GIF file. True when the file was read to its trailer; the display
// is then still in the picture's graphics mode. An animation goes on playing
// after its first loop for playOnMs, the caller's wait (PlayUntilKey: until
// a key is pressed, which is left waiting for the caller).
bool ViewGifFile(std::string_view path, uint32_t playOnMs = PlayUntilKey);
// Whether the last view played an animation through the caller's wait.
bool PlayedThroughWait();

// Puts every process-wide variable of the viewer back to its initial value.
void ResetViewerState();

}  // namespace viewer
