#pragma once
// The largest block the program takes with operator new while a watch is held: for a test that a path does not
// copy a large buffer. Its .cpp replaces the program's operator new, so a program that lists it holds nothing else
// that counts on the standard one.

#include <cstddef>

namespace qor::test {

class LargestAllocation {
 public:
  LargestAllocation();
  ~LargestAllocation();
  LargestAllocation(const LargestAllocation&) = delete;
  LargestAllocation& operator=(const LargestAllocation&) = delete;
  // Bytes of the largest block taken since the watch began.
  size_t bytes() const;
};

}  // namespace qor::test
