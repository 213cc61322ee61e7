#include "shared/DiscordPresence.h"

#include <system_error>

#include "shared/DiscordPayload.h"
#include "shared/Log.h"

namespace qor {
namespace {

constexpr size_t kLoggedReplyBytes = 300;

}  // namespace

DiscordPresence::DiscordPresence() : DiscordPresence(DefaultDiscordPipePrefix()) {}

DiscordPresence::DiscordPresence(std::string pipePrefix, DiscordPresenceTiming timing)
    : pipePrefix_(std::move(pipePrefix)), timing_(timing), pipe_(timing.ioLimit) {
  try {
    worker_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // Without a worker the presence is simply never shown; the program goes on.
    Log("[discord] could not start the presence worker");
  }
}

DiscordPresence::~DiscordPresence() { Stop(); }

void DiscordPresence::SetActivity(const DiscordActivity& activity) {
  {
    std::lock_guard guard(lock_);
    activity_ = activity;
    dirty_ = true;
    enabled_ = true;
  }
  wake_.notify_one();
}

void DiscordPresence::ClearActivity() {
  {
    std::lock_guard guard(lock_);
    dirty_ = true;
    enabled_ = false;
  }
  wake_.notify_one();
}

void DiscordPresence::Stop() {
  {
    std::lock_guard guard(lock_);
    stop_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

void DiscordPresence::Run() {
  for (;;) {
    DiscordActivity activity;
    bool enabled = false;
    {
      std::unique_lock guard(lock_);
      const auto deadline = std::chrono::steady_clock::now() + timing_.reconnectInterval;
      wake_.wait_until(guard, deadline, [this] { return stop_ || dirty_; });
      if (stop_) {
        guard.unlock();
        if (pipe_.IsOpen()) {
          WriteFrame(static_cast<uint32_t>(DiscordOpcode::Close), kDiscordClosePayload);
          ClosePipe();
        }
        return;
      }
      // Nothing new and still connected: nothing to do this round.
      if (!dirty_ && pipe_.IsOpen()) continue;
      dirty_ = false;
      activity = activity_;
      enabled = enabled_;
    }
    Send(activity, enabled);
  }
}

void DiscordPresence::Send(const DiscordActivity& activity, bool enabled) {
  const std::string applicationId =
      activity.applicationId.empty() ? std::string(DefaultDiscordApplicationId()) : activity.applicationId;
  if (pipe_.IsOpen() && connectedId_ != applicationId) ClosePipe();

  if (!pipe_.IsOpen()) {
    if (!enabled) return;  // nothing is shown while disconnected, so a clear needs no message
    if (!pipe_.Open(pipePrefix_)) return;
    if (!Handshake(applicationId)) {
      Log("[discord] handshake failed");
      ClosePipe();
      return;
    }
    connectedId_ = applicationId;
    Log("[discord] connected");
  }

  ++nonce_;
  const std::string payload = DiscordSetActivityPayload(enabled ? &activity : nullptr, DiscordProcessId(), nonce_);
  uint32_t opcode = 0;
  std::optional<std::string> reply;
  if (WriteFrame(static_cast<uint32_t>(DiscordOpcode::Frame), payload)) reply = ReadFrame(opcode);
  if (!reply) {
    ClosePipe();
    // One new connection at once; when that fails too, the closed pipe waits for the next round, so a
    // Discord that takes the handshake but drops every command is not hammered.
    if (!lastSendFailed_) {
      std::lock_guard guard(lock_);
      dirty_ = true;
    }
    lastSendFailed_ = true;
    return;
  }
  lastSendFailed_ = false;

  LogFormat("[discord] status: {}", enabled ? DumpDiscordJson(BuildDiscordActivityJson(activity)) : "none");
  if (IsDiscordErrorReply(*reply)) LogFormat("[discord] {}", CutUtf8(*reply, kLoggedReplyBytes));
}

bool DiscordPresence::Handshake(const std::string& applicationId) {
  if (!WriteFrame(static_cast<uint32_t>(DiscordOpcode::Handshake), DiscordHandshakePayload(applicationId))) {
    return false;
  }
  uint32_t opcode = 0;
  return ReadFrame(opcode).has_value() && opcode == static_cast<uint32_t>(DiscordOpcode::Frame);
}

bool DiscordPresence::WriteFrame(uint32_t opcode, std::string_view payload) {
  return pipe_.Write(EncodeDiscordFrame(opcode, payload));
}

std::optional<std::string> DiscordPresence::ReadFrame(uint32_t& opcode) {
  char header[kDiscordHeaderSize];
  if (pipe_.Read(header, sizeof header) != static_cast<long>(sizeof header)) return std::nullopt;
  const std::optional<DiscordFrameHeader> decoded = DecodeDiscordFrameHeader(header);
  if (!decoded) return std::nullopt;
  std::string payload(decoded->length, '\0');
  size_t got = 0;
  while (got < payload.size()) {
    const long n = pipe_.Read(payload.data() + got, payload.size() - got);
    if (n <= 0) return std::nullopt;
    got += static_cast<size_t>(n);
  }
  opcode = decoded->opcode;
  return payload;
}

void DiscordPresence::ClosePipe() {
  pipe_.Close();
  connectedId_.clear();
}

}  // namespace qor
