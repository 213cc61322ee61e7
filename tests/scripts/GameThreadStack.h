#pragma once
// Script code run on a thread whose stack is as small as the game's threads have it, and the stack it took.

#include <cstddef>
#include <functional>

#include "client/scripts/ClientScripts.h"

namespace qor::test {

// Windows' default reserve, which the game's threads run on; sanitized frames get the same room in frames.
inline constexpr size_t kGameThreadStackBytes = (size_t{1} << 20) * client::ClientScripts::kStackScale;

// Runs `body` on a new thread with a stack reserve of `bytes` and waits for it to end; a check fails when the
// thread ended before `body` returned.
void RunOnThreadWithStack(size_t bytes, const std::function<void()>& body);

// Runs `body` below `bytes` of the calling thread's stack taken first, as on a thread deep in its own calls. (Wine
// gives no thread less than the program's default reserve, so a short stack is made this way.)
void RunBelowStackUsed(size_t bytes, const std::function<void()>& body);

// The most stack below the caller that `body` took, at most `within` bytes (the thread must have that room):
// the stack is painted first, and the lowest byte that no longer holds the paint is the deepest one used.
size_t PeakStackUse(size_t within, const std::function<void()>& body);

}  // namespace qor::test
