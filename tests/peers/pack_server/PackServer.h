#pragma once
// A game server's content-pack side on loopback ENet, written from the wire layout:
// 'Q' list request -> 'R' list; 'S' chunk request -> 'T' chunk.

#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qor::test {

struct PackServerFile {
  PackServerFile(std::string p, std::string b, std::optional<uint64_t> listed = std::nullopt, bool damage = false)
      : path(std::move(p)), bytes(std::move(b)), listedSize(listed), damaged(damage) {}
  std::string path;
  std::string bytes;
  std::optional<uint64_t> listedSize;  // a size other than the bytes' length
  bool damaged = false;                // listed with the right digest, sent with other bytes
};

struct PackServerPack {
  std::string name;
  std::vector<PackServerFile> files;
};

struct ChunkRequest {
  uint16_t pack, file;
  uint64_t offset;
};

class PackServer {
 public:
  // Serves ENet on 127.0.0.1 at a free port.
  PackServer();
  ~PackServer();

  void SetPacks(std::vector<PackServerPack> packs);
  // Replaces the 'R' message with these bytes.
  void SetRawList(std::string bytes);
  void SetAnswerList(bool on) { answerList_ = on; }
  // Chunk requests after this many are recorded and left unanswered.
  void SetAnswerChunks(size_t count) { answerChunks_ = count; }
  void SetDisconnectOnList(bool on) { disconnectOnList_ = on; }
  // Sent before each real chunk, to prove they are dropped.
  void SetStrayChunks(bool on) { strayChunks_ = on; }
  // Right after the list, every chunk of every file is queued unasked: a bulk stream.
  void SetPushAll(bool on) { pushAll_ = on; }
  // Chunk requests are held until this many wait, then answered last first (0: each at once).
  void SetAnswerReversed(size_t count) { answerReversed_ = count; }

  uint16_t port() const { return port_; }
  std::vector<ChunkRequest> ChunkRequests();
  int ListRequests() const { return listRequests_; }

 private:
  void Run();
  void Handle(ENetPeer* peer, const uint8_t* data, size_t size);
  void SendChunk(ENetPeer* peer, uint16_t pack, uint16_t file, uint64_t offset);

  ENetHost* host_ = nullptr;
  uint16_t port_ = 0;
  std::mutex lock_;
  std::vector<PackServerPack> packs_;
  std::string list_;  // made once per SetPacks: digests of large packs take a while
  std::optional<std::string> rawList_;
  std::vector<ChunkRequest> requests_;
  std::vector<ChunkRequest> held_;
  std::atomic<bool> answerList_{true};
  std::atomic<size_t> answerChunks_{SIZE_MAX};
  std::atomic<bool> disconnectOnList_{false};
  std::atomic<bool> strayChunks_{false};
  std::atomic<bool> pushAll_{false};
  std::atomic<size_t> answerReversed_{0};
  std::atomic<int> listRequests_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace qor::test
