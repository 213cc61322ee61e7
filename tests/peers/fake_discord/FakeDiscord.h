#pragma once
// A stand-in for the Discord desktop client's IPC server: one name (prefix and digit), clients served one
// after another on a thread of its own, every frame received recorded. Written from the wire format:
// frames of a u32 opcode, a u32 length (both little-endian) and a JSON payload.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/peers/fake_discord/FakeDiscordChannel.h"

namespace qor::test {

enum class FakeDiscordMode {
  Accept,  // answers the handshake with READY and every command with its reply
  Refuse,  // answers the handshake with a close frame
  Close,   // hangs up on the handshake without an answer
  Stall,   // reads everything and never answers
  Drop,    // answers the handshake, hangs up on every command
  Error,   // answers the handshake, answers commands with an ERROR event
};

struct FakeDiscordFrame {
  int connection = 0;  // 1 for the first client
  uint32_t opcode = 0;
  std::string payload;
};

class FakeDiscord {
 public:
  using Clock = std::chrono::steady_clock;

  FakeDiscord(const std::string& prefix, int slot, FakeDiscordMode mode = FakeDiscordMode::Accept);
  ~FakeDiscord();
  FakeDiscord(const FakeDiscord&) = delete;
  FakeDiscord& operator=(const FakeDiscord&) = delete;

  bool Listening() const { return channel_.Listening(); }
  void SetMode(FakeDiscordMode mode) { mode_ = mode; }
  // The message of the ERROR event.
  void SetErrorMessage(std::string message);

  std::vector<FakeDiscordFrame> Frames();
  std::vector<Clock::time_point> ConnectionTimes();
  // Waits until `ready` holds for the frames and connection times so far, at most `limit`.
  bool WaitFor(const std::function<bool(const std::vector<FakeDiscordFrame>&, size_t connections)>& ready,
               std::chrono::milliseconds limit);
  bool WaitForFrames(size_t count, std::chrono::milliseconds limit);
  bool WaitForConnections(size_t count, std::chrono::milliseconds limit);

 private:
  void Run();
  void Serve(intptr_t connection, int index);
  bool ReadExactly(intptr_t connection, char* buffer, size_t size);
  bool WriteFrame(intptr_t connection, uint32_t opcode, const std::string& payload);
  std::string ReplyTo(const std::string& command, bool error);

  FakeDiscordChannel channel_;
  std::atomic<FakeDiscordMode> mode_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::string errorMessage_ = "Invalid Payload";
  std::vector<FakeDiscordFrame> frames_;
  std::vector<Clock::time_point> connections_;
  std::thread worker_;
};

}  // namespace qor::test
