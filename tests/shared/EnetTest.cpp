#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "shared/Enet.h"

namespace qor {
namespace {

std::atomic<long> g_liveBlocks{0};

void* CountingMalloc(size_t size) {
  ++g_liveBlocks;
  return std::malloc(size);
}

void CountingFree(void* memory) {
  if (memory != nullptr) --g_liveBlocks;
  std::free(memory);
}

struct Loopback {
  ENetHost* server = nullptr;
  ENetHost* client = nullptr;
  ENetPeer* toServer = nullptr;
  ENetPeer* toClient = nullptr;

  Loopback() {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = 0;
    server = enet_host_create(&address, 4, 2, 0, 0);
    client = enet_host_create(nullptr, 1, 2, 0, 0);
    if (server == nullptr || client == nullptr) return;
    ENetAddress target{};
    enet_address_set_host_ip(&target, "127.0.0.1");
    target.port = server->address.port;
    toServer = enet_host_connect(client, &target, 2, 0);
  }
  ~Loopback() {
    if (client) enet_host_destroy(client);
    if (server) enet_host_destroy(server);
  }

  // Services both hosts until `want` is seen on the server or two seconds pass.
  bool Pump(ENetEventType want, ENetEvent* out) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
      ENetEvent event;
      while (enet_host_service(client, &event, 1) > 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      }
      if (enet_host_service(server, &event, 1) > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) toClient = event.peer;
        if (event.type == want) {
          *out = event;
          return true;
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      }
    }
    return false;
  }
};

TEST(Enet, SendsReliablyOnChannelZeroAndUnreliablyOnOthers) {
  EnetGuard guard;
  ASSERT_TRUE(guard.ok());
  Loopback net;
  ASSERT_NE(net.toServer, nullptr);
  ENetEvent event;
  ASSERT_TRUE(net.Pump(ENET_EVENT_TYPE_CONNECT, &event));
  // The client side sees the connection once its host is serviced.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (net.toServer->state != ENET_PEER_STATE_CONNECTED && std::chrono::steady_clock::now() < deadline) {
    enet_host_service(net.client, &event, 1);
    enet_host_service(net.server, &event, 1);
  }
  ASSERT_EQ(net.toServer->state, ENET_PEER_STATE_CONNECTED);

  const struct {
    uint8_t channel;
    bool reliable;
  } cases[] = {{0, true}, {1, false}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = {c.channel, 0xAB, 0xCD};
    ASSERT_EQ(EnetSend(net.toServer, bytes, c.channel), 0);
    enet_host_flush(net.client);
    ASSERT_TRUE(net.Pump(ENET_EVENT_TYPE_RECEIVE, &event));
    EXPECT_EQ(event.channelID, c.channel);
    EXPECT_EQ((event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0, c.reliable);
    EXPECT_EQ(std::vector<uint8_t>(event.packet->data, event.packet->data + event.packet->dataLength), bytes);
    enet_packet_destroy(event.packet);
  }
  EXPECT_LT(EnetSend(net.toServer, {1}, 2), 0);  // channel out of range
}

TEST(Enet, RefusedSendFreesItsPacket) {
  ENetCallbacks callbacks{CountingMalloc, CountingFree, nullptr};
  ASSERT_EQ(enet_initialize_with_callbacks(ENET_VERSION, &callbacks), 0);
  {
    EnetGuard guard;
    ASSERT_TRUE(guard.ok());
    Loopback net;
    ASSERT_NE(net.toServer, nullptr);  // still connecting: every send is refused
    const long before = g_liveBlocks.load();
    EXPECT_LT(EnetSend(net.toServer, std::vector<uint8_t>(100, 7), 0), 0);
    EXPECT_LT(EnetSend(net.toServer, std::vector<uint8_t>(100, 7), 1), 0);
    EXPECT_EQ(g_liveBlocks.load(), before);
  }
  enet_deinitialize();
}

}  // namespace
}  // namespace qor
