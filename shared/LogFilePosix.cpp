#include <pthread.h>
#include <unistd.h>

#include <ctime>

#include "shared/LogFile.h"

namespace qor {

std::FILE* OpenSharedLogFile(const std::filesystem::path& path) { return std::fopen(path.c_str(), "wb"); }

LogClock ReadLogClock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1000000)};
}

uint64_t CurrentThreadNumber() { return static_cast<uint64_t>(pthread_self()); }

void WriteStreamDirect(std::FILE* stream, const char* data, size_t size) {
  const int fd = fileno(stream);
  while (fd >= 0 && size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written <= 0) return;
    data += written;
    size -= static_cast<size_t>(written);
  }
}

}  // namespace qor
