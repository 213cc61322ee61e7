#pragma once
// The few memory services the hook engine needs from the platform.

#include <cstddef>
#include <cstdint>

namespace qor::hook {

// Readable, writable and executable memory within 2 GiB of `nearTo` (so rel32 reaches it); null when none.
void* AllocateExecutableNear(uintptr_t nearTo, size_t size);

// Copies bytes over code (changing protection for the write), then flushes the instruction cache.
bool WriteCode(void* address, const void* bytes, size_t size);

// How many bytes from address are readable (at most `wanted`).
size_t ReadableBytes(uintptr_t address, size_t wanted);

}  // namespace qor::hook
