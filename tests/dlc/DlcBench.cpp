// Not a test: how fast a content pack comes down compared with plain ENet moving the same bytes,
// and how long the digest check of the file takes. Prints the numbers; the file stays for sha256sum.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "launcher/DlcSync.h"
#include "launcher/PackPaths.h"
#include "shared/Enet.h"
#include "shared/Sha256.h"
#include "tests/peers/pack_server/PackServer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The same bytes in 64 KiB reliable packets on one channel, all queued at once.
double PlainEnetSeconds(const std::string& bytes) {
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  ENetHost* server = enet_host_create(&address, 1, 1, 0, 0);
  ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
  address.port = server->address.port;
  ENetPeer* toServer = enet_host_connect(client, &address, 1, 0);
  ENetPeer* toClient = nullptr;
  ENetEvent event;
  while (toClient == nullptr || toServer->state != ENET_PEER_STATE_CONNECTED) {
    if (enet_host_service(server, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) toClient = event.peer;
    enet_host_service(client, &event, 1);
  }
  const auto start = Clock::now();
  for (size_t at = 0; at < bytes.size(); at += 65536) {
    const size_t n = std::min<size_t>(65536, bytes.size() - at);
    enet_peer_send(toClient, 0, enet_packet_create(bytes.data() + at, n, ENET_PACKET_FLAG_RELIABLE));
  }
  size_t received = 0;
  while (received < bytes.size()) {
    enet_host_service(server, &event, 0);
    while (enet_host_service(client, &event, 1) > 0) {
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        received += event.packet->dataLength;
        enet_packet_destroy(event.packet);
      }
    }
  }
  const double seconds = Seconds(Clock::now() - start);
  enet_host_destroy(client);
  enet_host_destroy(server);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path root = argc > 1 ? argv[1] : "dlc-bench";
  const size_t size = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 200) << 20;
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);

  qor::EnetGuard enet;
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  qor::test::PackServer server;
  server.SetPacks({{"bench", {{"pack.bin", bytes}}}});
  qor::launcher::DlcSync sync(root);
  const auto start = Clock::now();
  const qor::launcher::DlcStatus status = sync.RunNow("127.0.0.1", server.port());
  const double packSeconds = Seconds(Clock::now() - start);
  if (status.state != qor::launcher::DlcState::Ready) {
    std::printf("pack sync failed: %s\n", status.error.c_str());
    return 1;
  }
  const double plainSeconds = PlainEnetSeconds(bytes);
  const double mib = static_cast<double>(size) / (1 << 20);
  std::printf("pack download: %.1f MiB in %.2f s = %.1f MiB/s\n", mib, packSeconds, mib / packSeconds);
  std::printf("plain ENet:    %.1f MiB in %.2f s = %.1f MiB/s\n", mib, plainSeconds, mib / plainSeconds);
  std::printf("ratio pack/plain: %.2f\n", plainSeconds / packSeconds);

  const auto file = root / qor::launcher::ServerFolderName("127.0.0.1", server.port()) / "bench" / "pack.bin";
  const auto hashStart = Clock::now();
  const auto digest = qor::FileSha256(file);
  std::printf("digest check: %.2f s (%s)\n", Seconds(Clock::now() - hashStart),
              digest ? qor::Sha256Hex(*digest).c_str() : "failed");
  std::printf("file: %s\n", file.string().c_str());
  return 0;
}
