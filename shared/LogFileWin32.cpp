#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "shared/LogFile.h"

namespace qor {
namespace {

constexpr size_t kLogFileBuffer = 64 * 1024;

}  // namespace

std::FILE* OpenSharedLogFile(const std::filesystem::path& path) {
  // A launcher restarted by its own update truncates the file while the old one still writes it. The old one
  // writes with append access only, so each of its lines lands whole at the end the file has then, never at
  // its old position after a run of zero bytes; so does the new one.
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE truncating =
      CreateFileW(path.c_str(), GENERIC_WRITE, kShare, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (truncating == INVALID_HANDLE_VALUE) return nullptr;
  CloseHandle(truncating);
  HANDLE handle = CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, kShare, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) {
    _close(fd);
    return nullptr;
  }
  // Room for the longest line, so that each flush is one write of whole lines.
  std::setvbuf(file, nullptr, _IOFBF, kLogFileBuffer);
  return file;
}

LogClock ReadLogClock() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

uint64_t CurrentThreadNumber() { return GetCurrentThreadId(); }

void WriteStreamDirect(std::FILE* stream, const char* data, size_t size) {
  const int fd = _fileno(stream);
  if (fd < 0) return;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return;
  // One call for the whole line, so that it never interleaves with another writer's.
  DWORD written = 0;
  WriteFile(handle, data, static_cast<DWORD>(size), &written, nullptr);
}

}  // namespace qor
