#pragma once
// A game server's query side on loopback, written from the datagram layout alone: every "QORQ"
// request on one of its ports is answered with a "QORI" reply as the current plan says, from the
// socket that was asked unless the plan says otherwise.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qor::test {

struct ResponderPlan {
  bool silent = false;  // requests are counted, never answered
  uint32_t protocol = 7;
  uint8_t edition = 2;
  uint16_t players = 3;
  uint16_t maxPlayers = 16;
  std::string name = "Loopback";
  uint8_t world = 2;
  std::optional<std::string> tags;  // none: the reply ends with the world byte
  std::string trailing;             // stray bytes after the last field
  int32_t sequenceShift = 0;        // answers this far from the asked sequence
  bool fromOtherPort = false;       // answers from a socket nobody asked
  std::chrono::milliseconds delay{0};
  int maxAnswers = -1;  // below 0: every request
};

// The reply bytes for one request, little-endian, exactly as the plan lays them out.
std::vector<uint8_t> EncodeReply(const ResponderPlan& plan, uint32_t sequence);

struct SeenRequest {
  size_t socketIndex;
  uint32_t sequence;
};

class QueryResponder {
 public:
  explicit QueryResponder(size_t portCount = 1);
  ~QueryResponder();
  QueryResponder(const QueryResponder&) = delete;
  QueryResponder& operator=(const QueryResponder&) = delete;

  uint16_t port(size_t index = 0) const { return ports_[index]; }
  uint16_t other_port() const { return otherPort_; }
  std::string address(size_t index = 0) const { return "127.0.0.1:" + std::to_string(port(index)); }
  void SetPlan(const ResponderPlan& plan);
  std::vector<SeenRequest> Seen();
  size_t SeenCount();

 private:
  struct Pending {
    std::chrono::steady_clock::time_point due;
    size_t socketIndex;
    uint32_t ipv4;
    uint16_t port;
    std::vector<uint8_t> bytes;
    bool fromOtherPort;
  };
  void Run();
  void SendDue();

  std::vector<uintptr_t> sockets_;
  std::vector<uint16_t> ports_;
  uintptr_t otherSocket_ = 0;
  uint16_t otherPort_ = 0;
  std::mutex mutex_;
  ResponderPlan plan_;
  int answers_ = 0;
  std::vector<SeenRequest> seen_;
  std::vector<Pending> pending_;
  std::atomic<bool> running_{true};
  std::thread worker_;
};

}  // namespace qor::test
