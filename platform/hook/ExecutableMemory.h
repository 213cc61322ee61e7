#pragma once
// The few memory services the hook engine needs from the platform.

#include <cstddef>
#include <cstdint>

namespace qor::hook {

// Readable, writable and executable memory within 2 GiB of `nearTo` (so rel32 reaches it); null when none.
void* AllocateExecutableNear(uintptr_t nearTo, size_t size);

// An instruction pointer to move: a thread about to run `from` continues at `to` instead.
struct CodeMove {
  uintptr_t from = 0;
  uintptr_t to = 0;
};

// Copies bytes over code (changing protection for the write), then flushes the instruction cache. On Windows
// every other thread of the process is suspended meanwhile, and one whose instruction pointer is a move's
// `from` is moved to its `to`, so no thread resumes inside the new bytes.
bool WriteCode(void* address, const void* bytes, size_t size, const CodeMove* moves, size_t moveCount);

// How many bytes from address are readable (at most `wanted`).
size_t ReadableBytes(uintptr_t address, size_t wanted);

}  // namespace qor::hook
