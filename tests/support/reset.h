// The one reset of the whole program and machine: every process-wide record
// of the shell, the viewer, the display and the toolkit, and the emulated
// DOS (its handles, drives and switches), back as a fresh process has them.
// The PC itself is each test's own (TestPc). Every test starts and ends with
// it (main.cpp); a test that runs the program twice calls it between.
// Header-only, so that the benchmarks and the fuzz targets use it without the
// test library.
#pragma once
#include "display/display.h"
#include "machine/dos/drives.h"
#include "shell/shell.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "viewer/viewer.h"

namespace testsupport {

inline void ResetProgramAndMachine() {
  shell::ResetShellState();
  viewer::ResetViewerState();
  display::ResetDisplayState();
  toolkit::ResetScreenState();
  toolkit::ResetMouseState();
  dos::ResetDosState();
}

}  // namespace testsupport
