#include "platform/cef/chromium/DevToolsConnection.h"

#include <future>
#include <memory>

#include "platform/cef/chromium/DevToolsMessage.h"
#include "platform/cef/chromium/JsonFields.h"

namespace cef_chromium {
namespace {

// A paint frame is megabytes, and each receive is a call into the system (under Wine a round trip to its server
// too): read in small pieces, the reader fell behind Chromium's writes, and the page events queued behind a frame
// with it.
constexpr size_t kReceiveChunk = 1 << 20;

}  // namespace

DevToolsConnection::~DevToolsConnection() {
  socket_.Shutdown();
  if (reader_.joinable()) reader_.join();
}

bool DevToolsConnection::Open(const Endpoint& endpoint, EventSink sink, std::chrono::milliseconds timeout,
                              std::function<void()> closed) {
  sink_ = std::move(sink);
  closed_ = std::move(closed);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!socket_.Connect(endpoint.port)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Loopback only, so the key needs no randomness.
  if (!socket_.SendAll(HandshakeRequest(endpoint, "cW9yLWRldnRvb2xzLWtleQ=="))) return false;
  char buffer[4096];
  size_t head = 0;
  // An endpoint that takes the connection and never answers must not hold the caller past the timeout.
  while ((head = HandshakeHeadLength(received_)) == 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    socket_.SetReceiveTimeout(static_cast<long>(left.count()));
    long n = socket_.Receive(buffer, sizeof buffer);
    if (n <= 0 || received_.size() > 65536) return false;
    received_.append(buffer, static_cast<size_t>(n));
  }
  socket_.SetReceiveTimeout(0);
  if (!HandshakeAccepted(received_.substr(0, head))) return false;
  received_.erase(0, head);
  connected_ = true;
  reader_ = std::thread([this] { ReadLoop(); });
  return true;
}

void DevToolsConnection::Send(const std::string& method, Json params, const std::string& session, Reply reply) {
  std::lock_guard send(sendLock_);
  Json message = {{"method", method}, {"params", params.is_null() ? Json::object() : std::move(params)}};
  if (!session.empty()) message["sessionId"] = session;
  int64_t id;
  {
    std::lock_guard lock(pendingLock_);
    id = nextId_++;
    if (reply) pending_[id] = std::move(reply);
  }
  message["id"] = id;
  nextMask_ = nextMask_ * 1664525u + 1013904223u;
  const std::string frame = ClientFrame(kText, message.dump(), nextMask_);
  const bool tooLarge = frame.size() > sendLimit_;
  if (tooLarge && log_) {
    log_("a DevTools message of " + std::to_string(frame.size()) + " bytes is over Chromium's limit of " +
         std::to_string(sendLimit_) + " and was not sent: " + method);
  }
  if (tooLarge || !connected_ || !socket_.SendAll(frame)) {
    Reply failed;
    {
      std::lock_guard lock(pendingLock_);
      auto it = pending_.find(id);
      if (it != pending_.end()) failed = std::move(it->second), pending_.erase(it);
    }
    if (failed) failed(Json());
  }
}

std::optional<DevToolsConnection::Json> DevToolsConnection::Call(const std::string& method, Json params,
                                                                 const std::string& session,
                                                                 std::chrono::milliseconds timeout) {
  auto promise = std::make_shared<std::promise<Json>>();
  auto future = promise->get_future();
  Send(method, std::move(params), session, [promise](const Json& reply) { promise->set_value(reply); });
  if (future.wait_for(timeout) != std::future_status::ready) return std::nullopt;
  Json reply = future.get();
  if (!reply.is_object() || !reply.contains("result")) return std::nullopt;
  return reply["result"];
}

void DevToolsConnection::ReadLoop() {
  const std::unique_ptr<char[]> buffer(new char[kReceiveChunk]);
  MessageJoiner joiner(messageLimit_);
  ServerFrame frame;  // kept, so that its buffer is reused from frame to frame
  std::string fault;
  while (TakeFrames(joiner, frame, fault)) {
    long n = socket_.Receive(buffer.get(), kReceiveChunk);
    if (n <= 0) break;
    received_.append(buffer.get(), static_cast<size_t>(n));
  }
  // Ours to end: what follows a message that was not read whole cannot be read either.
  if (!fault.empty()) {
    socket_.Shutdown();
    if (log_) log_(fault);
  }
  connected_ = false;
  FailPending();
  if (closed_) closed_();
}

bool DevToolsConnection::TakeFrames(MessageJoiner& joiner, ServerFrame& frame, std::string& fault) {
  const std::string tooLarge = "a DevTools message over " + std::to_string(messageLimit_) + " bytes; connection closed";
  for (;;) {
    switch (TakeServerFrame(received_, frame, messageLimit_)) {
      case FrameRead::Incomplete:
        return true;
      case FrameRead::TooLarge:
        fault = tooLarge;
        return false;
      case FrameRead::Bad:
        fault = "a DevTools frame that is not WebSocket; connection closed";
        return false;
      case FrameRead::Frame:
        break;
    }
    if (frame.opcode == kPing) {
      std::lock_guard send(sendLock_);
      socket_.SendAll(ClientFrame(kPong, frame.payload, nextMask_ = nextMask_ * 1664525u + 1013904223u));
      continue;
    }
    if (frame.opcode == kPong) continue;
    if (frame.opcode == kClose) return false;
    switch (joiner.Add(std::move(frame))) {
      case MessageJoiner::Result::Pending:
        break;
      case MessageJoiner::Result::Whole:
        if (joiner.MessageOpcode() == kText) Deliver(joiner.Message());
        break;
      case MessageJoiner::Result::TooLarge:
        fault = tooLarge;
        return false;
      case MessageJoiner::Result::Bad:
        fault = "a DevTools message fragment out of order; connection closed";
        return false;
    }
  }
}

void DevToolsConnection::Deliver(std::string& text) {
  Json message = ParseDevToolsMessage(text);
  if (!message.is_object()) return;
  if (message.contains("id") && message["id"].is_number_integer()) {
    Reply reply;
    {
      std::lock_guard lock(pendingLock_);
      auto it = pending_.find(message["id"].get<int64_t>());
      if (it == pending_.end()) return;
      reply = std::move(it->second);
      pending_.erase(it);
    }
    reply(message);
    return;
  }
  std::string method = Text(message, "method");
  if (method.empty()) return;
  Json params = message.contains("params") ? std::move(message["params"]) : Json();
  sink_(Text(message, "sessionId"), method, params);
}

void DevToolsConnection::FailPending() {
  std::map<int64_t, Reply> pending;
  {
    std::lock_guard lock(pendingLock_);
    pending.swap(pending_);
  }
  for (auto& [id, reply] : pending) reply(Json());
}

}  // namespace cef_chromium
