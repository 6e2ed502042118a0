// The viewer's entry point.
#pragma once
#include <cstdint>
#include <string_view>

namespace viewer {

// How long an animation goes on playing after its first loop: until a key is
// pressed, or for a number of milliseconds with keys left alone.
constexpr uint32_t PlayUntilKey = UINT32_MAX;

// What the keys at a finished picture do. EndView: the view waits for the
// key when the picture has comments, and any key ends the picture.
// MoveAndFit (a single view): the view returns with the picture shown and
// leaves the key to the caller (ReadPictureKey, ShowCommentsAfter), so that
// a picture larger than the screen can be moved and fitted first.
enum class PictureKeys : uint8_t { EndView, MoveAndFit };

// How a view ended: the file read to its trailer, the file cut short (what
// was drawn stays), or the view aborted (the display back in text mode).
enum class ViewEnding : uint8_t { Trailer, Cut, Aborted };

// Shows one GIF file and says how the view ended; after Trailer and Cut the
// display is still in the picture's graphics mode. An animation goes on
// playing after its first loop for playOnMs, the caller's wait (PlayUntilKey:
// until a key is pressed, which is left waiting for the caller).
ViewEnding ViewGifFile(std::string_view path, uint32_t playOnMs = PlayUntilKey,
                       PictureKeys keys = PictureKeys::EndView);
// Whether the file at path begins with a GIF signature; false when it
// cannot be read. It draws nothing, so the screen stays as it is.
bool IsGifFile(std::string_view path);
// Whether the last view played an animation through the caller's wait.
bool PlayedThroughWait();

// After a view with PictureKeys::MoveAndFit: waits for a key at the picture.
// For a picture larger than the screen, Z switches between full size and the
// whole picture reduced to fit the screen, and at full size the arrows move
// the view by an eighth of the screen, PgUp and PgDn by a screen, Home and
// End to the top left and bottom right corners; those keys are taken here.
// Returns the first other key (any key, for a picture that fits).
uint16_t ReadPictureKey();
// Shows the comments of the picture last viewed, unless key (the key that
// ended the picture) is Esc or a break, and lets them go; false when it had
// none.
bool ShowCommentsAfter(uint16_t key);

// Puts every process-wide variable of the viewer back to its initial value.
void ResetViewerState();

}  // namespace viewer
