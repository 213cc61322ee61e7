#include "launcher/ServerQuery.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <condition_variable>
#include <memory>
#include <system_error>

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

namespace {

// One name lookup on a thread of its own, which Stop does not wait for: a lookup can take seconds, and
// closing the launcher must not. The thread holds what it needs; the worker may leave before it ends.
struct Lookup {
  std::mutex mutex;
  std::condition_variable doneChanged;
  bool done = false;
  std::optional<uint32_t> ipv4;
};

}  // namespace

std::optional<std::optional<uint32_t>> ServerQuery::ResolveWhileRunning(const std::string& host) {
  if (systemResolver_) {
    in_addr literal{};
    if (inet_pton(AF_INET, host.c_str(), &literal) == 1) return std::optional<uint32_t>(literal.s_addr);
  }
  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, resolve = options_.resolve, host] {
      // Its own hold on the socket library: Stop may end the query's while this lookup still runs.
      WSADATA data;
      const bool started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
      std::optional<uint32_t> ipv4 = resolve(host);
      if (started) WSACleanup();
      std::lock_guard lock(lookup->mutex);
      lookup->ipv4 = ipv4;
      lookup->done = true;
      lookup->doneChanged.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return std::nullopt;  // no thread for it now: the host stays unresolved and is tried next round
  }
  std::unique_lock lock(lookup->mutex);
  while (!lookup->done && running_) lookup->doneChanged.wait_for(lock, options_.pollWait);
  // A lookup about to end still ends here rather than after the query is gone.
  if (!lookup->done) lookup->doneChanged.wait_for(lock, options_.pollWait, [&] { return lookup->done; });
  if (!lookup->done) return std::nullopt;
  return lookup->ipv4;
}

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
  uint32_t nextSequence = 1;
  int64_t nextRound = Now();
  while (running_) {
    if (refresh_.exchange(false) || Now() >= nextRound) {
      nextRound = Now() + interval;
      RunRound(socket, nextSequence);
    }
    ReceiveAvailable(socket);
    std::lock_guard lock(mutex_);
    ExpireRequests(entries_, Now(), timeout);
  }
  closesocket(socket);
}

void ServerQuery::RunRound(uintptr_t socket, uint32_t& nextSequence) {
  std::vector<PendingLookup> pending;
  {
    std::lock_guard lock(mutex_);
    pending = CollectUnresolved(entries_);
  }
  for (const PendingLookup& lookup : pending) {
    if (!running_) return;
    const std::optional<std::optional<uint32_t>> ipv4 = ResolveWhileRunning(lookup.host);
    if (!ipv4) continue;
    std::lock_guard lock(mutex_);
    ApplyLookup(entries_, lookup.address, *ipv4);
  }
  std::lock_guard lock(mutex_);
  StampRequests(entries_, nextSequence, Now(), [this, socket](const QueryEntry& entry) {
    if (!running_) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = entry.ipv4;
    to.sin_port = htons(entry.port);
    auto request = BuildQueryRequest(entry.requestSequence);
    sendto(socket, reinterpret_cast<const char*>(request.data()), static_cast<int>(request.size()), 0,
           reinterpret_cast<const sockaddr*>(&to), sizeof(to));
  });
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
