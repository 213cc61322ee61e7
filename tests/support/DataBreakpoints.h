#pragma once
// Whether this machine's hardware data breakpoints fire. On some virtual machines a breakpoint set in a thread's
// debug registers never traps; tests that need one ask first. Windows only.

#include <gtest/gtest.h>

#include <string>

namespace qor::test {

// Asked once per process: a write watch on a variable of its own, set in the calling thread's debug registers
// through its context from another thread as the crash handler sets its watch, then a write to it. Empty when
// the trap came; otherwise what happened instead.
const std::string& WhyDataBreakpointsDoNotFire();

}  // namespace qor::test

// Skips the current test, with the reason in its output, where no data breakpoint fires.
#define QOR_SKIP_WITHOUT_DATA_BREAKPOINTS()                                                              \
  if (const std::string& qor_why_not = ::qor::test::WhyDataBreakpointsDoNotFire(); !qor_why_not.empty()) \
  GTEST_SKIP() << "hardware data breakpoints do not fire on this machine: " << qor_why_not
