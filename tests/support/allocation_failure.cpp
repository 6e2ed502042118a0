#include "allocation_failure.h"

#include <atomic>
#include <new>

namespace {

constexpr std::size_t Disarmed = ~std::size_t(0);
std::atomic<std::size_t> failAbove{Disarmed};

}  // namespace

namespace testsupport {

void FailNextArrayAllocationAbove(std::size_t bytes) { failAbove = bytes; }

}  // namespace testsupport

// Replaces the global nothrow array allocation of the test binary; served by
// the ordinary array allocation, so that delete[] matches it.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  std::size_t limit = failAbove.load();
  if (size > limit && failAbove.compare_exchange_strong(limit, Disarmed)) return nullptr;
  try {
    return ::operator new[](size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
