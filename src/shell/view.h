// Viewing from the browser: the browser screen saved while pictures are
// shown, and the view-or-enter step.
#pragma once
#include <cstdint>
#include <memory>

#include "toolkit/screen.h"
#include "viewer/viewer.h"

namespace shell {

// The browser screen and cursor while a picture is shown.
extern std::unique_ptr<toolkit::ScreenCopy> SavedScreen;

// Thrown when there is no memory to save the screen: the program stops at
// once with exit code 0.
struct StopProgram {};

// Saves the whole text screen and the cursor.
void SaveBrowserScreen();
// Puts the saved screen and cursor back and releases the copy.
void RestoreBrowserScreen();

// Whether the view that ended so found no GIF file: the signature it read
// is none.
bool FoundNoGifFile(viewer::ViewEnding ending);

// CmdView and CmdEnter on the current entry.
void ViewOrEnter(uint8_t command);

// The pictures of the command line, all in the current directory: one is
// shown at once and highlighted, several are tagged and shown one after
// another (the first highlighted).
void ViewGivenPictures();

}  // namespace shell
