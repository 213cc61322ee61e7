#include "tests/support/LargestAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};

}  // namespace

// The replacements take from malloc and give back to it; the compiler cannot see that they pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  if (g_watching) {
    size_t largest = g_largest;
    while (size > largest && !g_largest.compare_exchange_weak(largest, size)) {
    }
  }
  if (void* p = std::malloc(size > 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace qor::test {

LargestAllocation::LargestAllocation() {
  g_largest = 0;
  g_watching = true;
}

LargestAllocation::~LargestAllocation() { g_watching = false; }

size_t LargestAllocation::bytes() const { return g_largest; }

}  // namespace qor::test
