#pragma once
// Response bodies too large for one DevTools message, served over plain HTTP on 127.0.0.1 to the Chromium that
// a rewritten request sends there. Each body is taken once, under a path nobody can guess, and is dropped
// when nobody came for it in time.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/cef/chromium/LoopbackSocket.h"

namespace cef_chromium {

struct HttpBody {
  int status = 200;
  std::string phrase;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

class BodyServer {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  struct Options {
    std::chrono::milliseconds lifetime{60000};     // an offer nobody fetched is dropped after this
    std::chrono::milliseconds readTimeout{10000};  // for the request head of a connection
    Clock clock = std::chrono::steady_clock::now;
  };

  BodyServer();
  explicit BodyServer(Options options);
  ~BodyServer();
  // False when no port can be had.
  bool Start();
  // The URL that serves the body once.
  std::string Offer(HttpBody body);
  // The body of an offer nobody took yet.
  std::optional<HttpBody> Withdraw(const std::string& url);
  // Runs under the server's lock once the last offer was taken or dropped, so that whatever it sends goes out
  // before anything sent for a later offer.
  void OnIdle(std::function<void()> idle);

 private:
  void AcceptLoop();
  void Serve(LoopbackSocket& socket);
  // The caller holds lock_.
  std::optional<HttpBody> TakeLocked(const std::string& token);
  void DropExpiredLocked();
  void IdleLocked(bool hadOffers);

  const Options options_;
  LoopbackListener listener_;
  std::thread acceptor_;
  std::mutex lock_;
  std::function<void()> idle_;
  std::map<std::string, std::pair<std::chrono::steady_clock::time_point, HttpBody>> offers_;
  // Each connection is served on a thread of its own, which ends it; the destructor waits for them.
  std::set<LoopbackSocket*> connections_;
  std::condition_variable served_;
  bool stopping_ = false;
};

}  // namespace cef_chromium
