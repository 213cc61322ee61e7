#include <windows.h>

#include "shared/Utf.h"
#include "tests/peers/fake_discord/FakeDiscordChannel.h"

namespace qor::test {
namespace {

HANDLE AsHandle(intptr_t value) { return reinterpret_cast<HANDLE>(value); }

intptr_t NewInstance(const std::string& name) {
  HANDLE pipe = CreateNamedPipeW(Utf8ToWide(name).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                 PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 65536,
                                 65536, 0, nullptr);
  return pipe == INVALID_HANDLE_VALUE ? FakeDiscordChannel::kNone : reinterpret_cast<intptr_t>(pipe);
}

// Waits for an overlapped operation or the stop event; a stopped one is cancelled. -1 on failure.
long Finish(HANDLE handle, OVERLAPPED& overlapped, BOOL started, HANDLE stop) {
  DWORD count = 0;
  if (!started) {
    const DWORD error = GetLastError();
    if (error == ERROR_PIPE_CONNECTED) return 0;
    if (error != ERROR_IO_PENDING) return -1;
    const HANDLE events[] = {overlapped.hEvent, stop};
    if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) CancelIo(handle);
  }
  if (!GetOverlappedResult(handle, &overlapped, &count, TRUE)) return -1;
  return static_cast<long>(count);
}

struct Overlapped {
  Overlapped() { value.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  ~Overlapped() { CloseHandle(value.hEvent); }
  OVERLAPPED value{};
};

}  // namespace

FakeDiscordChannel::FakeDiscordChannel(std::string name) : name_(std::move(name)) {
  stop_ = reinterpret_cast<intptr_t>(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  listening_ = NewInstance(name_);
}

FakeDiscordChannel::~FakeDiscordChannel() {
  if (listening_ != kNone) CloseHandle(AsHandle(listening_));
  CloseHandle(AsHandle(stop_));
}

bool FakeDiscordChannel::Listening() const { return listening_ != kNone; }

intptr_t FakeDiscordChannel::Accept() {
  if (listening_ == kNone || WaitForSingleObject(AsHandle(stop_), 0) == WAIT_OBJECT_0) return kNone;
  HANDLE pipe = AsHandle(listening_);
  Overlapped overlapped;
  if (Finish(pipe, overlapped.value, ConnectNamedPipe(pipe, &overlapped.value), AsHandle(stop_)) < 0 ||
      WaitForSingleObject(AsHandle(stop_), 0) == WAIT_OBJECT_0) {
    return kNone;
  }
  // A fresh instance at once: a client that reconnects right away must find one listening.
  const intptr_t connected = listening_;
  listening_ = NewInstance(name_);
  return connected;
}

long FakeDiscordChannel::Read(intptr_t connection, char* buffer, size_t size) {
  HANDLE pipe = AsHandle(connection);
  Overlapped overlapped;
  const BOOL started = ReadFile(pipe, buffer, static_cast<DWORD>(size), nullptr, &overlapped.value);
  return Finish(pipe, overlapped.value, started, AsHandle(stop_));
}

bool FakeDiscordChannel::Write(intptr_t connection, std::string_view bytes) {
  HANDLE pipe = AsHandle(connection);
  Overlapped overlapped;
  const BOOL started = WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &overlapped.value);
  return Finish(pipe, overlapped.value, started, AsHandle(stop_)) == static_cast<long>(bytes.size());
}

void FakeDiscordChannel::CloseConnection(intptr_t connection) {
  DisconnectNamedPipe(AsHandle(connection));
  CloseHandle(AsHandle(connection));
}

void FakeDiscordChannel::Stop() { SetEvent(AsHandle(stop_)); }

}  // namespace qor::test
