// How the tests print the program's own values in their messages.
#pragma once
#include <ostream>

#include "viewer/viewer.h"

namespace viewer {

inline void PrintTo(ViewEnding ending, std::ostream* os) {
  constexpr const char* names[] = {"Trailer", "Cut", "Aborted"};
  *os << names[static_cast<int>(ending)];
}

}  // namespace viewer
