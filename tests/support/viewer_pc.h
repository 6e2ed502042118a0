// Readies the current PC for a view: the program and machine reset, drive C:
// on the given folder, text mode 3. Header-only, so that the benchmarks and
// the fuzz target use it without the test library.
#pragma once
#include <filesystem>

#include "machine/dos/drives.h"
#include "support/reset.h"
#include "toolkit/screen.h"

namespace testsupport {

inline void PrepareViewerPc(const std::filesystem::path& driveC) {
  ResetProgramAndMachine();
  dos::MapDrive('C', driveC);
  toolkit::SetTextMode(3);
}

}  // namespace testsupport
