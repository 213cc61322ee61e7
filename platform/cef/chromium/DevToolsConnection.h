#pragma once
// One WebSocket connection to Chromium's DevTools endpoint: commands with replies matched by id, and events,
// both delivered on the connection's reader thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "platform/cef/chromium/LoopbackSocket.h"
#include "platform/cef/chromium/WebSocketFrames.h"

namespace cef_chromium {

class DevToolsConnection {
 public:
  using Json = nlohmann::json;
  // The whole reply message: "result", or "error" when the command failed; a closed connection gives null.
  using Reply = std::function<void(const Json& reply)>;
  // `params` may be taken from.
  using EventSink = std::function<void(const std::string& session, const std::string& method, Json& params)>;
  using Log = std::function<void(const std::string& line)>;
  // The largest message Chromium sends here is a full-screen PNG frame in base64.
  static constexpr size_t kMessageLimit = 256u << 20;
  // What Chromium buffers of one frame it is sent: a larger one ends the whole connection, and every page on it.
  static constexpr size_t kChromiumMessageLimit = size_t{100} << 20;

  // `log` hears why the connection closed itself, and of each message refused as too large for Chromium. Frames
  // over `sendLimit` bytes are not sent.
  explicit DevToolsConnection(Log log = {}, size_t messageLimit = kMessageLimit,
                              size_t sendLimit = kChromiumMessageLimit)
      : log_(std::move(log)), messageLimit_(messageLimit), sendLimit_(sendLimit) {}
  ~DevToolsConnection();
  // `closed` runs once on the reader thread when an opened connection ends, after the pending replies.
  bool Open(const Endpoint& endpoint, EventSink sink, std::chrono::milliseconds timeout,
            std::function<void()> closed = {});
  void Send(const std::string& method, Json params, const std::string& session = {}, Reply reply = {});
  // Waits for the result; nullopt on an error reply, a closed connection or the timeout. Never call it on the
  // reader thread (from a reply or an event).
  std::optional<Json> Call(const std::string& method, Json params, const std::string& session,
                           std::chrono::milliseconds timeout);
  bool Connected() const { return connected_; }

 private:
  void ReadLoop();
  // Handles the whole frames received so far; false once the connection is to end, with `fault` saying why when
  // the end is ours.
  bool TakeFrames(MessageJoiner& joiner, ServerFrame& frame, std::string& fault);
  void Deliver(std::string& text);
  void FailPending();

  const Log log_;
  const size_t messageLimit_;
  const size_t sendLimit_;
  LoopbackSocket socket_;
  EventSink sink_;
  std::function<void()> closed_;
  std::mutex sendLock_;
  std::mutex pendingLock_;
  std::map<int64_t, Reply> pending_;
  int64_t nextId_ = 1;
  uint32_t nextMask_ = 0x5a17c3e1;
  std::string received_;
  std::atomic<bool> connected_{false};
  std::thread reader_;
};

}  // namespace cef_chromium
