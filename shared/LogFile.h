#pragma once
// The platform-specific steps of the log: the file, the clock, the thread, the write past the stream.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace qor {

// Opens the file for writing, truncated, shared for read, write and delete; null on failure.
std::FILE* OpenSharedLogFile(const std::filesystem::path& path);

struct LogClock {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The local wall-clock time of day; takes no lock and no heap, so a faulting thread may read it.
LogClock ReadLogClock();

// The calling thread's number, never 0; takes no lock and no heap.
uint64_t CurrentThreadNumber();

// Writes the bytes to the stream's system file, past the stream's lock and buffer, which the calling thread
// may hold; the stream must have no buffered bytes of its own for the order to hold.
void WriteStreamDirect(std::FILE* stream, const char* data, size_t size);

}  // namespace qor
