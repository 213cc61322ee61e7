#pragma once
// The player's activity in the Discord desktop client, over its local IPC pipe.
// Callers hand over the wanted presence and never wait for the pipe; one worker talks to Discord.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shared/DiscordActivity.h"
#include "shared/DiscordPipe.h"

namespace qor {

struct DiscordPresenceTiming {
  std::chrono::milliseconds reconnectInterval{15000};
  std::chrono::milliseconds ioLimit{5000};  // bounds each pipe read and write, and so Stop
};

class DiscordPresence {
 public:
  DiscordPresence();
  // For tests and tools: another pipe name (the digit 0 to 9 is appended) and other times.
  explicit DiscordPresence(std::string pipePrefix, DiscordPresenceTiming timing = {});
  ~DiscordPresence();
  DiscordPresence(const DiscordPresence&) = delete;
  DiscordPresence& operator=(const DiscordPresence&) = delete;

  // Only the latest presence counts; both return at once.
  void SetActivity(const DiscordActivity& activity);
  void ClearActivity();
  void Stop();

 private:
  void Run();
  // One round after a wake-up: connect when needed, then send the presence.
  void Send(const DiscordActivity& activity, bool enabled);
  bool Handshake(const std::string& applicationId);
  bool WriteFrame(uint32_t opcode, std::string_view payload);
  std::optional<std::string> ReadFrame(uint32_t& opcode);
  void ClosePipe();

  const std::string pipePrefix_;
  const DiscordPresenceTiming timing_;

  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool dirty_ = false;
  bool enabled_ = false;
  DiscordActivity activity_;
  std::thread worker_;

  // The worker's alone.
  DiscordPipe pipe_;
  std::string connectedId_;
  uint64_t nonce_ = 0;
  bool lastSendFailed_ = false;
};

}  // namespace qor
