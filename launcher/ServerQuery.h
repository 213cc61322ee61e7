#pragma once
// Asks every listed server over UDP for its name, players, world and tags, on a worker thread of
// its own with one IPv4 socket. The UI hands over addresses and copies the results; it never waits
// on the network.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "launcher/HostLookups.h"
#include "launcher/ServerQueryEntries.h"

namespace qor::launcher {

// IPv4 address in network byte order, or nullopt when the host has none.
using HostResolver = std::function<std::optional<uint32_t>(const std::string& host)>;
using SteadyNanos = std::function<int64_t()>;

struct ServerQueryOptions {
  std::chrono::milliseconds roundInterval{3000};
  std::chrono::milliseconds answerTimeout{2000};
  std::chrono::milliseconds pollWait{100};
  int receiveBuffer = 1 << 20;  // bytes asked of the socket; 0 keeps the system's
  size_t receiveBatch = 4096;   // datagrams taken per pass at most
  // Empty: the system's name lookup. Each runs on a thread of its own that may outlive the query.
  HostResolver resolve;
  size_t lookupsInFlight = 8;  // at most one per host, and this many in all
  SteadyNanos clock;           // empty: std::chrono::steady_clock
};

// The system's name lookup: IPv4, datagram sockets, first result.
std::optional<uint32_t> ResolveHostIpv4(const std::string& host);

class ServerQuery {
 public:
  explicit ServerQuery(ServerQueryOptions options = {});
  ~ServerQuery();
  ServerQuery(const ServerQuery&) = delete;
  ServerQuery& operator=(const ServerQuery&) = delete;

  void SetAddresses(const std::vector<std::string>& addresses);
  void RequestRefresh();
  std::vector<ServerInfo> Snapshot();
  // Ends within about two passes, also while a name lookup hangs.
  void Stop();

 private:
  struct LookupResults;
  void Run();
  int64_t Now() const;
  // Sends to every resolved entry; the hosts still unresolved are queued for lookup.
  void RunRound(uintptr_t socket, uint32_t& nextSequence, HostLookups& lookups);
  void StartLookups(HostLookups& lookups, const std::shared_ptr<LookupResults>& results);
  // Ended lookups are applied, and the entries they resolved are asked at once.
  void ApplyLookups(uintptr_t socket, uint32_t& nextSequence, HostLookups& lookups, LookupResults& results);
  void Send(uintptr_t socket, const QueryEntry& entry);
  void ReceiveAvailable(uintptr_t socket);
  void DrainSocket(uintptr_t socket);

  ServerQueryOptions options_;
  std::mutex mutex_;
  std::vector<QueryEntry> entries_;
  std::atomic<bool> refresh_{true};
  std::atomic<bool> running_{true};
  bool winsockStarted_ = false;
  bool systemResolver_ = false;
  std::thread worker_;
};

}  // namespace qor::launcher
