#include "tests/peers/fake_discord/FakeDiscord.h"

#include <nlohmann/json.hpp>

namespace qor::test {
namespace {

constexpr uint32_t kHandshake = 0;
constexpr uint32_t kFrame = 1;
constexpr uint32_t kClose = 2;
constexpr uint32_t kLargestPayload = 1 << 20;

uint32_t LittleEndian(const unsigned char* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

}  // namespace

FakeDiscord::FakeDiscord(const std::string& prefix, int slot, FakeDiscordMode mode)
    : channel_(prefix + std::to_string(slot)), mode_(mode) {
  worker_ = std::thread([this] { Run(); });
}

FakeDiscord::~FakeDiscord() {
  channel_.Stop();
  worker_.join();
}

void FakeDiscord::SetErrorMessage(std::string message) {
  std::lock_guard guard(lock_);
  errorMessage_ = std::move(message);
}

std::vector<FakeDiscordFrame> FakeDiscord::Frames() {
  std::lock_guard guard(lock_);
  return frames_;
}

std::vector<FakeDiscord::Clock::time_point> FakeDiscord::ConnectionTimes() {
  std::lock_guard guard(lock_);
  return connections_;
}

bool FakeDiscord::WaitFor(const std::function<bool(const std::vector<FakeDiscordFrame>&, size_t)>& ready,
                          std::chrono::milliseconds limit) {
  std::unique_lock guard(lock_);
  return changed_.wait_for(guard, limit, [&] { return ready(frames_, connections_.size()); });
}

bool FakeDiscord::WaitForFrames(size_t count, std::chrono::milliseconds limit) {
  return WaitFor([count](const auto& frames, size_t) { return frames.size() >= count; }, limit);
}

bool FakeDiscord::WaitForConnections(size_t count, std::chrono::milliseconds limit) {
  return WaitFor([count](const auto&, size_t connections) { return connections >= count; }, limit);
}

void FakeDiscord::Run() {
  for (;;) {
    const intptr_t connection = channel_.Accept();
    if (connection == FakeDiscordChannel::kNone) return;
    int index;
    {
      std::lock_guard guard(lock_);
      connections_.push_back(Clock::now());
      index = static_cast<int>(connections_.size());
    }
    changed_.notify_all();
    Serve(connection, index);
    channel_.CloseConnection(connection);
  }
}

void FakeDiscord::Serve(intptr_t connection, int index) {
  for (;;) {
    unsigned char header[8];
    if (!ReadExactly(connection, reinterpret_cast<char*>(header), sizeof header)) return;
    const uint32_t opcode = LittleEndian(header);
    const uint32_t length = LittleEndian(header + 4);
    if (length > kLargestPayload) return;
    std::string payload(length, '\0');
    if (!ReadExactly(connection, payload.data(), length)) return;
    // The mode that holds when a frame is seen answers it, even if a waiting test changes it at once.
    const FakeDiscordMode mode = mode_;
    {
      std::lock_guard guard(lock_);
      frames_.push_back({index, opcode, payload});
    }
    changed_.notify_all();
    if (opcode == kClose || mode == FakeDiscordMode::Stall) continue;
    if (opcode == kHandshake) {
      if (mode == FakeDiscordMode::Close) return;
      if (mode == FakeDiscordMode::Refuse) {
        WriteFrame(connection, kClose, R"({"code":4000,"message":"Invalid Client ID"})");
      } else {
        WriteFrame(connection, kFrame, R"({"cmd":"DISPATCH","data":{"v":1},"evt":"READY","nonce":null})");
      }
    } else if (opcode == kFrame) {
      if (mode == FakeDiscordMode::Drop) return;
      WriteFrame(connection, kFrame, ReplyTo(payload, mode == FakeDiscordMode::Error));
    }
  }
}

bool FakeDiscord::ReadExactly(intptr_t connection, char* buffer, size_t size) {
  size_t got = 0;
  while (got < size) {
    const long n = channel_.Read(connection, buffer + got, size - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

bool FakeDiscord::WriteFrame(intptr_t connection, uint32_t opcode, const std::string& payload) {
  std::string frame;
  for (const uint32_t value : {opcode, static_cast<uint32_t>(payload.size())}) {
    for (int shift = 0; shift < 32; shift += 8) frame.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
  frame += payload;
  return channel_.Write(connection, frame);
}

std::string FakeDiscord::ReplyTo(const std::string& command, bool error) {
  const nlohmann::json parsed = nlohmann::json::parse(command, nullptr, false);
  nlohmann::json reply = {{"cmd", parsed.is_object() ? parsed.value("cmd", "") : ""},
                          {"nonce", parsed.is_object() ? parsed.value("nonce", "") : ""}};
  if (error) {
    std::lock_guard guard(lock_);
    reply["evt"] = "ERROR";
    reply["data"] = {{"code", 4000}, {"message", errorMessage_}};
  } else {
    reply["evt"] = nullptr;
    reply["data"] = parsed.is_object() && parsed.contains("args") ? parsed["args"].value("activity", nlohmann::json())
                                                                  : nlohmann::json();
  }
  return reply.dump();
}

}  // namespace qor::test
