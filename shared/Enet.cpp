#include "shared/Enet.h"

namespace qor {

EnetGuard::EnetGuard() : ok_(enet_initialize() == 0) {}

EnetGuard::~EnetGuard() {
  if (ok_) enet_deinitialize();
}

int EnetSend(ENetPeer* peer, const std::vector<uint8_t>& bytes, uint8_t channel) {
  const enet_uint32 flags = channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (packet == nullptr) return -1;
  const int result = enet_peer_send(peer, channel, packet);
  // ENet leaves a refused packet to its caller; nothing resends it.
  if (result < 0 && packet->referenceCount == 0) enet_packet_destroy(packet);
  return result;
}

}  // namespace qor
