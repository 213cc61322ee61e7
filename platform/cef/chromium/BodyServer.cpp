#include "platform/cef/chromium/BodyServer.h"

#include <memory>
#include <random>

#include "shared/AsciiText.h"
#include "shared/HexDigit.h"

namespace cef_chromium {
namespace {

constexpr size_t kHeadLimit = 16384;

std::string NewToken() {
  std::random_device random;
  std::string token;
  for (int i = 0; i < 8; ++i) {
    uint32_t word = random();
    for (int shift = 0; shift < 32; shift += 4) token.push_back(qor::HexDigitChar(word >> shift, qor::HexCase::Lower));
  }
  return token;
}

// The token of "GET /TOKEN HTTP/1.x"; empty for any other request.
std::string RequestedToken(const std::string& head) {
  const std::string prefix = "GET /";
  if (head.compare(0, prefix.size(), prefix) != 0) return {};
  size_t end = head.find(' ', prefix.size());
  if (end == std::string::npos || head.compare(end, 6, " HTTP/") != 0) return {};
  return head.substr(prefix.size(), end - prefix.size());
}

bool OneLine(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

std::string ResponseHead(const HttpBody& body) {
  std::string head = "HTTP/1.1 " + std::to_string(body.status) + " " + (OneLine(body.phrase) ? body.phrase : "") +
                     "\r\nContent-Length: " + std::to_string(body.body.size()) + "\r\nConnection: close\r\n";
  for (auto& [name, value] : body.headers) {
    // The framing is ours: a header that would break it, or would restate it, is left out.
    if (!OneLine(name) || !OneLine(value) || name.empty() || name.find(':') != std::string::npos) continue;
    const std::string lower = qor::AsciiLower(name);
    if (lower == "content-length" || lower == "connection" || lower == "transfer-encoding") continue;
    head += name + ": " + value + "\r\n";
  }
  return head + "\r\n";
}

}  // namespace

BodyServer::BodyServer() : BodyServer(Options()) {}

BodyServer::BodyServer(Options options) : options_(std::move(options)) {}

BodyServer::~BodyServer() {
  listener_.Shutdown();
  if (acceptor_.joinable()) acceptor_.join();
  std::unique_lock lock(lock_);
  stopping_ = true;
  for (LoopbackSocket* socket : connections_) socket->Shutdown();
  served_.wait(lock, [this] { return connections_.empty(); });
}

bool BodyServer::Start() {
  if (!listener_.Listen()) return false;
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

std::string BodyServer::Offer(HttpBody body) {
  std::string token = NewToken();
  std::lock_guard lock(lock_);
  DropExpiredLocked();
  offers_[token] = {options_.clock(), std::move(body)};
  return "http://127.0.0.1:" + std::to_string(listener_.Port()) + "/" + token;
}

std::optional<HttpBody> BodyServer::Withdraw(const std::string& url) {
  std::lock_guard lock(lock_);
  return TakeLocked(url.substr(url.rfind('/') + 1));
}

void BodyServer::OnIdle(std::function<void()> idle) {
  std::lock_guard lock(lock_);
  idle_ = std::move(idle);
}

std::optional<HttpBody> BodyServer::TakeLocked(const std::string& token) {
  auto it = offers_.find(token);
  if (it == offers_.end()) return std::nullopt;
  HttpBody body = std::move(it->second.second);
  offers_.erase(it);
  IdleLocked(true);
  return body;
}

void BodyServer::DropExpiredLocked() {
  bool had = !offers_.empty();
  auto now = options_.clock();
  for (auto it = offers_.begin(); it != offers_.end();) {
    it = now - it->second.first >= options_.lifetime ? offers_.erase(it) : std::next(it);
  }
  IdleLocked(had);
}

void BodyServer::IdleLocked(bool hadOffers) {
  if (hadOffers && offers_.empty() && idle_) idle_();
}

void BodyServer::AcceptLoop() {
  for (;;) {
    auto socket = std::make_unique<LoopbackSocket>();
    if (!listener_.Accept(*socket)) return;
    std::lock_guard lock(lock_);
    if (stopping_) return;
    connections_.insert(socket.get());
    std::thread([this, socket = socket.release()] {
      Serve(*socket);
      std::lock_guard lock(lock_);
      connections_.erase(socket);
      delete socket;
      served_.notify_all();
    }).detach();
  }
}

void BodyServer::Serve(LoopbackSocket& socket) {
  socket.SetReceiveTimeout(static_cast<long>(options_.readTimeout.count()));
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kHeadLimit) {
    long n = socket.Receive(buffer, sizeof buffer);
    if (n <= 0) break;
    head.append(buffer, static_cast<size_t>(n));
  }
  std::optional<HttpBody> body;
  if (head.find("\r\n\r\n") != std::string::npos) {
    std::string token = RequestedToken(head);
    std::lock_guard lock(lock_);
    DropExpiredLocked();
    if (!token.empty()) body = TakeLocked(token);
  }
  if (!body) body = HttpBody{404, "Not Found", {{"Content-Type", "text/plain"}}, "Not found"};
  if (socket.SendAll(ResponseHead(*body))) socket.SendAll(body->body);
  socket.Shutdown();
}

}  // namespace cef_chromium
