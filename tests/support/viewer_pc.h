// Readies the current PC for a view: the viewer and every layer under it
// (display, toolkit screen and mouse, DOS drives) back at their initial state, drive C:
// on the given folder, text mode 3. Header-only, so that the benchmarks and
// the fuzz target use it without the test library.
#pragma once
#include <filesystem>

#include "display/display.h"
#include "machine/dos/drives.h"
#include "platform/dos.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "viewer/viewer.h"

namespace testsupport {

inline void ResetViewerLayers() {
  viewer::ResetViewerState();
  display::ResetDisplayState();
  toolkit::ResetScreenState();
  toolkit::ResetMouseState();
  dos::ResetDosState();
}

inline void PrepareViewerPc(const std::filesystem::path& driveC) {
  ResetViewerLayers();
  dos::MapDrive('C', driveC);
  toolkit::SetTextMode(3);
}

}  // namespace testsupport
