#include "launcher/ServerQuery.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <memory>
#include <system_error>
#include <utility>

namespace qor::launcher {

std::optional<uint32_t> ResolveHostIpv4(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
  std::optional<uint32_t> ipv4;
  if (found->ai_family == AF_INET && found->ai_addr) {
    ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  }
  freeaddrinfo(found);
  return ipv4;
}

// What the lookup threads hand back: shared with them, since the query may be gone before they end.
struct ServerQuery::LookupResults {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::optional<uint32_t>>> done;
};

ServerQuery::ServerQuery(ServerQueryOptions options) : options_(std::move(options)) {
  systemResolver_ = !options_.resolve;
  if (systemResolver_) options_.resolve = ResolveHostIpv4;
  WSADATA data;
  winsockStarted_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  worker_ = std::thread([this] { Run(); });
}

ServerQuery::~ServerQuery() { Stop(); }

void ServerQuery::Stop() {
  running_ = false;
  if (worker_.joinable()) worker_.join();
  if (winsockStarted_) {
    WSACleanup();
    winsockStarted_ = false;
  }
  std::lock_guard lock(mutex_);
  entries_.clear();
}

void ServerQuery::SetAddresses(const std::vector<std::string>& addresses) {
  std::lock_guard lock(mutex_);
  entries_ = MergeQueryEntries(entries_, addresses);
  refresh_ = true;
}

void ServerQuery::RequestRefresh() { refresh_ = true; }

std::vector<ServerInfo> ServerQuery::Snapshot() {
  std::lock_guard lock(mutex_);
  std::vector<ServerInfo> infos;
  infos.reserve(entries_.size());
  for (const QueryEntry& entry : entries_) infos.push_back(entry.info);
  return infos;
}

int64_t ServerQuery::Now() const {
  if (options_.clock) return options_.clock();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void ServerQuery::Run() {
  SOCKET socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (socket == INVALID_SOCKET) return;
  u_long nonBlocking = 1;
  ioctlsocket(socket, FIONBIO, &nonBlocking);
  // Room for a round's answers that arrive while its requests are still going out.
  int bufferSize = options_.receiveBuffer;
  if (bufferSize > 0) {
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bufferSize), sizeof(bufferSize));
  }
  const int64_t interval = std::chrono::nanoseconds(options_.roundInterval).count();
  const int64_t timeout = std::chrono::nanoseconds(options_.answerTimeout).count();
  HostLookups lookups(options_.lookupsInFlight);
  const auto results = std::make_shared<LookupResults>();
  uint32_t nextSequence = 1;
  int64_t nextRound = Now();
  // No step of a pass waits on a name lookup: a slow one must not keep the other rows from their answers.
  while (running_) {
    ApplyLookups(socket, nextSequence, lookups, *results);
    if (refresh_.exchange(false) || Now() >= nextRound) {
      RunRound(socket, nextSequence, lookups);
      nextRound = Now() + interval;  // from the end of the sends, however long they took
    }
    StartLookups(lookups, results);
    ReceiveAvailable(socket);
    std::lock_guard lock(mutex_);
    ExpireRequests(entries_, Now(), timeout);
  }
  closesocket(socket);
}

void ServerQuery::RunRound(uintptr_t socket, uint32_t& nextSequence, HostLookups& lookups) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> hosts = HostsToResolve(entries_);
  if (systemResolver_) {
    // A dotted address needs no lookup and no thread.
    std::erase_if(hosts, [this](const std::string& host) {
      in_addr literal{};
      if (inet_pton(AF_INET, host.c_str(), &literal) != 1) return false;
      ApplyLookup(entries_, host, literal.s_addr);
      return true;
    });
  }
  lookups.Queue(hosts);
  StampRequests(entries_, nextSequence, Now(), [this, socket](const QueryEntry& entry) { Send(socket, entry); });
}

void ServerQuery::StartLookups(HostLookups& lookups, const std::shared_ptr<LookupResults>& results) {
  if (!running_) return;  // no lookup begins once the query stops
  for (const std::string& host : lookups.TakeStartable()) {
    try {
      // Not joined: closing the launcher must not wait for a lookup that takes seconds.
      std::thread([results, resolve = options_.resolve, host] {
        // Its own hold on the socket library: Stop may end the query's while this lookup still runs.
        WSADATA data;
        const bool started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        std::optional<uint32_t> ipv4 = resolve(host);
        if (started) WSACleanup();
        std::lock_guard lock(results->mutex);
        results->done.emplace_back(host, ipv4);
      }).detach();
    } catch (const std::system_error&) {
      lookups.Finished(host);  // no thread for it now: a later round queues it again
    }
  }
}

void ServerQuery::ApplyLookups(uintptr_t socket, uint32_t& nextSequence, HostLookups& lookups, LookupResults& results) {
  std::vector<std::pair<std::string, std::optional<uint32_t>>> done;
  {
    std::lock_guard lock(results.mutex);
    done.swap(results.done);
  }
  if (done.empty()) return;
  std::lock_guard lock(mutex_);
  for (const auto& [host, ipv4] : done) {
    lookups.Finished(host);
    ApplyLookup(entries_, host, ipv4);
    if (!ipv4) continue;
    // Asked now, as the round would have asked them, rather than up to a round later.
    StampRequests(
        entries_, nextSequence, Now(), [this, socket](const QueryEntry& entry) { Send(socket, entry); },
        [&host](const QueryEntry& entry) { return entry.host == host && entry.requestSequence == 0; });
  }
}

void ServerQuery::Send(uintptr_t socket, const QueryEntry& entry) {
  if (!running_) return;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = entry.ipv4;
  to.sin_port = htons(entry.port);
  auto request = BuildQueryRequest(entry.requestSequence);
  sendto(socket, reinterpret_cast<const char*>(request.data()), static_cast<int>(request.size()), 0,
         reinterpret_cast<const sockaddr*>(&to), sizeof(to));
}

void ServerQuery::ReceiveAvailable(uintptr_t socket) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(socket, &readable);
  long waitUs = static_cast<long>(std::chrono::microseconds(options_.pollWait).count());
  timeval wait{waitUs / 1000000, waitUs % 1000000};
  if (select(0, &readable, nullptr, nullptr, &wait) > 0) DrainSocket(socket);
}

void ServerQuery::DrainSocket(uintptr_t socket) {
  // Everything already queued is taken in this pass: with thousands of servers one datagram per
  // wait would leave most answers in the socket until the next round.
  struct Received {
    QueryReply reply;
    uint32_t ipv4;
    uint16_t port;
  };
  std::vector<Received> received;
  for (size_t i = 0; i < options_.receiveBatch; ++i) {
    uint8_t buffer[kQueryReplyMax];
    sockaddr_in from{};
    int fromSize = sizeof(from);
    int got = recvfrom(socket, reinterpret_cast<char*>(buffer), sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from),
                       &fromSize);
    if (got < 0 && WSAGetLastError() == WSAEWOULDBLOCK) break;
    if (got <= 0 || from.sin_family != AF_INET) continue;
    std::optional<QueryReply> reply = ParseQueryReply(buffer, static_cast<size_t>(got));
    if (reply) received.push_back({std::move(*reply), from.sin_addr.s_addr, ntohs(from.sin_port)});
  }
  if (received.empty()) return;
  std::lock_guard lock(mutex_);
  int64_t now = Now();
  for (const Received& r : received) ApplyReply(entries_, r.reply, r.ipv4, r.port, now);
}

}  // namespace qor::launcher
