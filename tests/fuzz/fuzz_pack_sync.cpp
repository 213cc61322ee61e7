// A content-pack server's list and chunk replies, over loopback ENet to the real sync. Segments split at
// 0xFF 0xFE: the first is the list (after 'R'), each later one a chunk (after 'T'). The server answers the
// list request with all of them at once and hangs up, so that no input waits for a time-out. Whatever
// arrives, nothing is written outside the server's folder.

#include <enet/enet.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "launcher/DlcSync.h"
#include "launcher/PackPaths.h"
#include "shared/Enet.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class HostileServer {
 public:
  HostileServer() {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = 0;
    host_ = enet_host_create(&address, 4, 2, 0, 0);
    if (host_ == nullptr) std::abort();
    port_ = host_->address.port;
    thread_ = std::thread([this] { Run(); });
  }
  ~HostileServer() {
    stop_ = true;
    thread_.join();
    enet_host_destroy(host_);
  }
  uint16_t port() const { return port_; }

  void SetReplies(std::vector<std::string> replies) {
    std::lock_guard guard(lock_);
    replies_ = std::move(replies);
  }

 private:
  void Run() {
    while (!stop_) {
      ENetEvent event;
      if (enet_host_service(host_, &event, 1) <= 0 || event.type != ENET_EVENT_TYPE_RECEIVE) continue;
      const char kind = event.packet->dataLength > 0 ? static_cast<char>(event.packet->data[0]) : 0;
      enet_packet_destroy(event.packet);
      if (kind != 'Q') continue;
      std::lock_guard guard(lock_);
      for (size_t i = 0; i < replies_.size(); ++i) Send(event.peer, (i == 0 ? 'R' : 'T') + replies_[i]);
      enet_peer_disconnect_later(event.peer, 0);
    }
  }
  static void Send(ENetPeer* peer, const std::string& bytes) {
    qor::EnetSend(peer, std::vector<uint8_t>(bytes.begin(), bytes.end()), 0);
  }

  ENetHost* host_ = nullptr;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex lock_;
  std::vector<std::string> replies_;
};

struct Fixture {
  qor::EnetGuard enet;
  qor::test::TempFolder folder;
  HostileServer server;
  fs::path root = folder.path() / "packs";
  fs::path serverFolder = root / qor::launcher::ServerFolderName("127.0.0.1", server.port());
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The sync's log writes each line to standard output; the fuzzer reports on standard error.
  std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One server and one pack folder for the process: later inputs meet the files earlier ones left.
  static Fixture fixture;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> replies;
  for (size_t start = 0; start <= input.size();) {
    size_t end = input.find("\xFF\xFE", start);
    if (end == std::string_view::npos) end = input.size();
    replies.emplace_back(input.substr(start, end - start));
    start = end + 2;
  }
  fixture.server.SetReplies(std::move(replies));

  qor::launcher::DlcSyncOptions options;
  options.serviceWaitMs = 1;
  options.connectTimeout = std::chrono::milliseconds(5000);
  options.listTimeout = std::chrono::milliseconds(5000);
  options.silenceTimeout = std::chrono::milliseconds(200);
  qor::launcher::DlcSync sync(fixture.root, options);
  const qor::launcher::DlcStatus status = sync.RunNow("127.0.0.1", fixture.server.port());
  if (status.state != qor::launcher::DlcState::Ready && status.state != qor::launcher::DlcState::Failed) std::abort();
  // What one visit made ready, the next visit finds ready: a list must not make a file download every time.
  if (status.state == qor::launcher::DlcState::Ready) {
    const qor::launcher::DlcStatus again = sync.RunNow("127.0.0.1", fixture.server.port());
    if (again.state != qor::launcher::DlcState::Ready || again.filesTotal != 0) std::abort();
  }

  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fixture.folder.path())) {
    const fs::path path = entry.path();
    if (path == fixture.root || path == fixture.serverFolder) continue;
    if (!qor::launcher::IsInsideFolder(fixture.serverFolder, path) || entry.is_symlink()) std::abort();
  }
  return 0;
}
