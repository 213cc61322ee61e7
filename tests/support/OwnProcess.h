#pragma once
// For cases whose hooks stay in the process for good: each such case runs in a process of its own, this test
// program started again with only that case, whatever else runs in the same process.

namespace qor::test {

// True inside the process started for the current case.
bool InOwnProcessOfThisCase();
// Starts the current case in a process of its own and fails when that process does not pass exactly it.
void RunThisCaseInOwnProcess();

}  // namespace qor::test

// The body of a case runs in its own process; the first process only starts it and reads its result.
#define QOR_IN_OWN_PROCESS()                    \
  if (!::qor::test::InOwnProcessOfThisCase()) { \
    ::qor::test::RunThisCaseInOwnProcess();     \
    return;                                     \
  }
