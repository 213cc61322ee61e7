#pragma once
// A DevTools endpoint on loopback that plays Chromium's side of the WebSocket, written from RFC 6455 and the
// DevTools protocol: it answers commands through a function of the test and sends whatever text the test gives.
// After a dropped connection it takes the next one, as a Chromium started again on the same port would.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qor::test {

class FakeDevTools {
 public:
  using Json = nlohmann::json;
  // The result of a command, or nullopt to leave it unanswered.
  using Answer =
      std::function<std::optional<Json>(const std::string& method, const Json& params, const std::string& session)>;

  // With `handshake` false the endpoint accepts the connection and then says nothing.
  explicit FakeDevTools(Answer answer, bool handshake = true) : answer_(std::move(answer)), handshake_(handshake) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    listen(listener_, 4);
    thread_ = std::thread([this] { Run(); });
  }
  ~FakeDevTools() {
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    Drop();
    thread_.join();
    if (peer_ >= 0) close(peer_);
    close(listener_);
  }

  std::string Url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/devtools/browser/fake"; }

  // Sends one text message as it stands, or split into `pieces` fragments.
  void Push(const std::string& text, size_t pieces = 1) {
    std::lock_guard lock(sendLock_);
    size_t step = (text.size() + pieces - 1) / std::max<size_t>(pieces, 1);
    for (size_t at = 0, i = 0; i == 0 || at < text.size(); at += step, ++i) {
      bool last = at + step >= text.size();
      SendFrame(static_cast<uint8_t>((last ? 0x80 : 0) | (i == 0 ? 1 : 0)), text.substr(at, step));
    }
  }
  void PushEvent(const std::string& session, const std::string& method, const Json& params) {
    Push(Json{{"sessionId", session}, {"method", method}, {"params", params}}.dump());
  }
  void Ping(const std::string& payload) {
    std::lock_guard lock(sendLock_);
    SendFrame(0x89, payload);
  }
  // Chromium going away: the connection closes.
  void Drop() {
    std::lock_guard lock(sendLock_);
    if (peer_ >= 0) shutdown(peer_, SHUT_RDWR);
  }
  std::vector<std::string> Methods() {
    std::lock_guard lock(seenLock_);
    return methods_;
  }
  std::vector<std::string> Pongs() {
    std::lock_guard lock(seenLock_);
    return pongs_;
  }
  // The parameters of the last command of that method.
  std::optional<Json> LastParams(const std::string& method) {
    std::lock_guard lock(seenLock_);
    for (size_t i = methods_.size(); i-- > 0;) {
      if (methods_[i] == method) return params_[i];
    }
    return std::nullopt;
  }
  // The parameters of every command of that method so far, in order.
  std::vector<Json> AllParams(const std::string& method) {
    std::lock_guard lock(seenLock_);
    std::vector<Json> all;
    for (size_t i = 0; i < methods_.size(); ++i) {
      if (methods_[i] == method) all.push_back(params_[i]);
    }
    return all;
  }
  // The id of the last command of that method, so that a test can answer one it left unanswered.
  std::optional<Json> LastId(const std::string& method) {
    std::lock_guard lock(seenLock_);
    for (size_t i = methods_.size(); i-- > 0;) {
      if (methods_[i] == method) return ids_[i];
    }
    return std::nullopt;
  }
  // The command gets an error reply from now on, or again its answer.
  void Refuse(const std::string& method, bool refused = true) {
    std::lock_guard lock(seenLock_);
    if (refused) {
      refused_.insert(method);
    } else {
      refused_.erase(method);
    }
  }
  // Connections taken so far.
  int Connections() {
    std::lock_guard lock(seenLock_);
    return connections_;
  }

 private:
  void SendFrame(uint8_t head, const std::string& payload) {
    std::string frame(1, static_cast<char>(head));
    size_t n = payload.size();
    if (n < 126) {
      frame.push_back(static_cast<char>(n));
    } else if (n <= 0xFFFF) {
      frame += {static_cast<char>(126), static_cast<char>(n >> 8), static_cast<char>(n)};
    } else {
      frame.push_back(static_cast<char>(127));
      for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<char>(uint64_t{n} >> shift));
    }
    frame += payload;
    if (peer_ >= 0) send(peer_, frame.data(), frame.size(), MSG_NOSIGNAL);
  }
  bool Fill(size_t want) {
    char buffer[4096];
    while (in_.size() < want) {
      ssize_t n = recv(peer_, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      in_.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
  void Run() {
    while (!stopping_) {
      int peer = accept(listener_, nullptr, nullptr);
      if (peer < 0) return;
      {
        std::lock_guard lock(sendLock_);
        if (peer_ >= 0) close(peer_);
        peer_ = peer;
        in_.clear();
      }
      {
        std::lock_guard lock(seenLock_);
        ++connections_;
      }
      Serve(peer);
    }
  }
  void Serve(int peer) {
    if (!handshake_) {
      char byte;
      while (recv(peer, &byte, 1, 0) > 0) {
      }
      return;
    }
    while (in_.find("\r\n\r\n") == std::string::npos) {
      if (!Fill(in_.size() + 1)) return;
    }
    in_.erase(0, in_.find("\r\n\r\n") + 4);
    const std::string accept = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n";
    send(peer, accept.data(), accept.size(), MSG_NOSIGNAL);
    for (;;) {
      if (!Fill(2)) return;
      auto b0 = static_cast<uint8_t>(in_[0]), b1 = static_cast<uint8_t>(in_[1]);
      size_t length = b1 & 0x7F, head = 2;
      if (length >= 126) {
        size_t bytes = length == 126 ? 2 : 8;
        if (!Fill(2 + bytes)) return;
        length = 0;
        for (size_t i = 0; i < bytes; ++i) length = (length << 8) | static_cast<uint8_t>(in_[2 + i]);
        head += bytes;
      }
      if (!Fill(head + 4 + length)) return;
      std::string payload = in_.substr(head + 4, length);
      for (size_t i = 0; i < length; ++i) payload[i] ^= in_[head + i % 4];
      in_.erase(0, head + 4 + length);
      if ((b0 & 0x0F) == 0x0A) {
        std::lock_guard lock(seenLock_);
        pongs_.push_back(payload);
        continue;
      }
      Json command = Json::parse(payload, nullptr, false);
      if (!command.is_object()) continue;
      std::string method = command.value("method", ""), session = command.value("sessionId", "");
      bool refused;
      {
        std::lock_guard lock(seenLock_);
        methods_.push_back(method);
        params_.push_back(command.value("params", Json::object()));
        ids_.push_back(command.value("id", Json()));
        refused = refused_.count(method) > 0;
      }
      if (refused) {
        Push(Json{{"id", command["id"]}, {"error", {{"code", -32000}, {"message", "refused"}}}}.dump());
        continue;
      }
      auto result = answer_(method, command.value("params", Json::object()), session);
      if (result) Push(Json{{"id", command["id"]}, {"result", *result}}.dump());
    }
  }

  Answer answer_;
  const bool handshake_;
  int listener_ = -1;
  int peer_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::string in_;
  std::mutex sendLock_, seenLock_;
  std::vector<std::string> methods_, pongs_;
  std::vector<Json> params_, ids_;
  std::set<std::string> refused_;
  int connections_ = 0;
  std::thread thread_;
};

}  // namespace qor::test
