#pragma once
// A game server on loopback ENet, scripted per test: it welcomes, rejects, streams players in
// and out, goes silent or disconnects, and checks the channel and reliable flag of every client message.

#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/peers/game_server/GameServerWire.h"

namespace qor::test {

struct ClientMessage {
  int connection = 0;  // 1 for the first client connection, counting up
  uint8_t channel = 0;
  bool reliable = false;
  std::vector<uint8_t> bytes;  // the whole message, id first
  uint8_t id() const { return bytes.empty() ? 0 : bytes[0]; }
};

class GameServerPeer {
 public:
  // What the server does when a hello arrives.
  enum class HelloAnswer { Welcome, Reject, Nothing };

  // Serves ENet on 127.0.0.1 at the port (0: a free one), on a thread of its own.
  // `intercept` sees every datagram first (the query protocol shares the port).
  explicit GameServerPeer(uint16_t port = 0, ENetInterceptCallback intercept = nullptr);
  ~GameServerPeer();
  GameServerPeer(const GameServerPeer&) = delete;
  GameServerPeer& operator=(const GameServerPeer&) = delete;

  uint16_t port() const { return port_; }

  void AnswerHelloWithWelcome(wire::Welcome welcome);
  // Rejects with the reason and then closes the connection.
  void AnswerHelloWithReject(std::string reason);
  void AnswerHelloWithNothing();
  // Extra messages sent right after the welcome, in order.
  void SetAfterWelcome(std::vector<std::vector<uint8_t>> messages);
  // A client resource: its manifest follows the welcome and its extra messages; a resource request gets the
  // files it names, and is checked against the manifest.
  void ServeResource(std::string name, std::vector<wire::ResourceFile> files);
  // Requested files from this index on wait for ReleaseResourceFiles, so that a download stays under way.
  void HoldResourceFilesFrom(size_t index);
  void ReleaseResourceFiles();

  // Sends to the newest live connection; false without one.
  bool Send(const std::vector<uint8_t>& message, uint8_t channel = 0);
  // Closes the newest live connection.
  void Disconnect();
  // A silent server services nothing: no acknowledgement, no answer.
  void SetSilent(bool silent) { silent_ = silent; }

  std::vector<ClientMessage> Messages();
  // Client messages that came on the wrong channel or with the wrong reliable flag.
  std::vector<std::string> ChannelFaults();
  // What was wrong with the resource requests: unreadable, an unknown resource, indices out of order or
  // beyond the manifest, digests that are not the files'.
  std::vector<std::string> RequestFaults();
  int Connections();
  int Disconnections();
  // The client's UDP port of each connection, in order.
  std::vector<uint16_t> ClientPorts();

  // Called on the peer's thread for every client message, after it was recorded.
  void SetObserver(std::function<void(const ClientMessage&)> observer);

  // Waits (real time, polling) until the predicate holds or the timeout passes.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(3));

 private:
  void Run();
  void OnReceive(ENetPeer* peer, const ENetEvent& event);
  void OnResourceRequest(ENetPeer* peer, const std::vector<uint8_t>& message);

  ENetHost* host_ = nullptr;
  uint16_t port_ = 0;
  std::recursive_mutex lock_;
  HelloAnswer answer_ = HelloAnswer::Welcome;
  wire::Welcome welcome_;
  std::string rejectReason_;
  std::vector<std::vector<uint8_t>> afterWelcome_;
  ENetPeer* newest_ = nullptr;
  std::vector<ClientMessage> messages_;
  std::vector<std::string> faults_;
  std::vector<std::string> requestFaults_;
  std::string resourceName_;
  std::vector<wire::ResourceFile> resourceFiles_;
  size_t holdFrom_ = SIZE_MAX;
  std::vector<std::tuple<ENetPeer*, void*, uint16_t>> held_;  // peer, its connection, file
  std::vector<uint16_t> clientPorts_;
  std::function<void(const ClientMessage&)> observer_;
  int connections_ = 0;
  int disconnections_ = 0;
  std::atomic<bool> silent_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace qor::test
