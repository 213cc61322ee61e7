#include <windows.h>

#include <fmt/format.h>

#include "shared/DiscordPipe.h"
#include "shared/Utf.h"

namespace qor {
namespace {

HANDLE AsHandle(intptr_t value) { return reinterpret_cast<HANDLE>(value); }

// Starts an overlapped transfer and waits for it at most `limit`; a late transfer is cancelled.
template <typename Start>
long BoundedTransfer(HANDLE pipe, std::chrono::milliseconds limit, Start start) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (overlapped.hEvent == nullptr) return -1;
  long result = -1;
  DWORD count = 0;
  if (start(&overlapped)) {
    if (GetOverlappedResult(pipe, &overlapped, &count, FALSE)) result = static_cast<long>(count);
  } else if (GetLastError() == ERROR_IO_PENDING) {
    if (WaitForSingleObject(overlapped.hEvent, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) CancelIo(pipe);
    // Waits for the cancellation too: the kernel must be done with `overlapped` before it goes.
    if (GetOverlappedResult(pipe, &overlapped, &count, TRUE)) result = static_cast<long>(count);
  } else if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_PIPE_NOT_CONNECTED) {
    result = 0;
  }
  CloseHandle(overlapped.hEvent);
  return result;
}

}  // namespace

std::string DefaultDiscordPipePrefix() { return R"(\\.\pipe\discord-ipc-)"; }

uint32_t DiscordProcessId() { return GetCurrentProcessId(); }

bool DiscordPipe::Open(const std::string& prefix) {
  Close();
  for (int slot = 0; slot <= 9; ++slot) {
    const std::wstring name = Utf8ToWide(fmt::format("{}{}", prefix, slot));
    HANDLE pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<intptr_t>(pipe);
      return true;
    }
  }
  return false;
}

bool DiscordPipe::Write(std::string_view bytes) {
  if (!IsOpen()) return false;
  HANDLE pipe = AsHandle(handle_);
  const long written = BoundedTransfer(pipe, ioLimit_, [&](OVERLAPPED* overlapped) {
    return WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, overlapped) != FALSE;
  });
  return written >= 0 && static_cast<size_t>(written) == bytes.size();
}

long DiscordPipe::Read(char* buffer, size_t size) {
  if (!IsOpen()) return -1;
  HANDLE pipe = AsHandle(handle_);
  return BoundedTransfer(pipe, ioLimit_, [&](OVERLAPPED* overlapped) {
    return ReadFile(pipe, buffer, static_cast<DWORD>(size), nullptr, overlapped) != FALSE;
  });
}

void DiscordPipe::Close() {
  if (!IsOpen()) return;
  CloseHandle(AsHandle(handle_));
  handle_ = kInvalid;
}

}  // namespace qor
