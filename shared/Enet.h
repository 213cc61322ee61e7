#pragma once
// ENet set-up and sending, shared by the game-server connection and the content-pack download.

#include <enet/enet.h>

#include <cstdint>
#include <vector>

namespace qor {

// Initialises ENet for one session; each successful start is matched by one de-initialisation.
class EnetGuard {
 public:
  EnetGuard();
  ~EnetGuard();
  EnetGuard(const EnetGuard&) = delete;
  EnetGuard& operator=(const EnetGuard&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

// Queues a copy of the bytes: reliable on channel 0, unreliable sequenced on any other.
// 0 when queued; negative when the packet could not be made or ENet refused it (the packet is freed).
int EnetSend(ENetPeer* peer, const std::vector<uint8_t>& bytes, uint8_t channel);

}  // namespace qor
