#pragma once
// The calling thread's own stack, as the system made it.

#include <cstdint>

namespace qor::client {

// The lowest address that the calling thread's stack can grow down to before the system ends the thread, or 0
// when the system does not tell.
uintptr_t ThreadStackLowLimit();

}  // namespace qor::client
