#pragma once
// The client end of Discord's local IPC channel: a named pipe on Windows, a local socket elsewhere.
// Every read and write is bounded in time, so an unresponsive Discord cannot hold the caller.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

// "\\.\pipe\discord-ipc-" on Windows; the runtime folder's "discord-ipc-" elsewhere.
std::string DefaultDiscordPipePrefix();
// The program itself, as named in each presence.
uint32_t DiscordProcessId();

class DiscordPipe {
 public:
  explicit DiscordPipe(std::chrono::milliseconds ioLimit) : ioLimit_(ioLimit) {}
  ~DiscordPipe() { Close(); }
  DiscordPipe(const DiscordPipe&) = delete;
  DiscordPipe& operator=(const DiscordPipe&) = delete;

  // Tries the names ending in 0 to 9 in turn; the first that opens is kept.
  bool Open(const std::string& prefix);
  bool IsOpen() const { return handle_ != kInvalid; }
  // True only when every byte went out in this one write.
  bool Write(std::string_view bytes);
  // One read of at most `size` bytes: the count read, 0 for a closed end, -1 for an error or the time limit.
  long Read(char* buffer, size_t size);
  void Close();

 private:
  static constexpr intptr_t kInvalid = -1;
  std::chrono::milliseconds ioLimit_;
  intptr_t handle_ = kInvalid;
};

}  // namespace qor
