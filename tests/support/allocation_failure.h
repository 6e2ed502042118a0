// Makes the program's next allocation that may fail (new (std::nothrow) of an
// array) fail, as when memory runs out, without a seam in the program.
#pragma once
#include <cstddef>

namespace testsupport {

// The next nothrow array allocation of more than bytes returns null; every
// other allocation, and every one after it, is served as usual.
void FailNextArrayAllocationAbove(std::size_t bytes);

}  // namespace testsupport
