#include "launcher/ServerQuery.h"

#include <winsock2.h>
#include <ws2tcpip.h>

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

ServerQuery::ServerQuery(ServerQueryOptions options) : options_(std::move(options)) {
  if (!options_.resolve) options_.resolve = ResolveHostIpv4;
  WSADATA data;
  winsock_started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  worker_ = std::thread([this] { Run(); });
}

ServerQuery::~ServerQuery() { Stop(); }

void ServerQuery::Stop() {
  running_ = false;
  if (worker_.joinable()) worker_.join();
  if (winsock_started_) {
    WSACleanup();
    winsock_started_ = false;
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
  u_long non_blocking = 1;
  ioctlsocket(socket, FIONBIO, &non_blocking);
  // Room for a round's answers that arrive while its requests are still going out.
  int buffer_size = options_.receive_buffer;
  if (buffer_size > 0) {
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&buffer_size), sizeof(buffer_size));
  }
  const int64_t interval = std::chrono::nanoseconds(options_.round_interval).count();
  const int64_t timeout = std::chrono::nanoseconds(options_.answer_timeout).count();
  uint32_t next_sequence = 1;
  int64_t next_round = Now();
  while (running_) {
    if (refresh_.exchange(false) || Now() >= next_round) {
      next_round = Now() + interval;
      RunRound(socket, next_sequence);
    }
    ReceiveAvailable(socket);
    std::lock_guard lock(mutex_);
    ExpireRequests(entries_, Now(), timeout);
  }
  closesocket(socket);
}

void ServerQuery::RunRound(uintptr_t socket, uint32_t& next_sequence) {
  std::vector<PendingLookup> pending;
  {
    std::lock_guard lock(mutex_);
    pending = CollectUnresolved(entries_);
  }
  for (const PendingLookup& lookup : pending) {
    std::optional<uint32_t> ipv4 = options_.resolve(lookup.host);
    std::lock_guard lock(mutex_);
    ApplyLookup(entries_, lookup.address, ipv4);
  }
  std::lock_guard lock(mutex_);
  StampRequests(entries_, next_sequence, Now(), [socket](const QueryEntry& entry) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = entry.ipv4;
    to.sin_port = htons(entry.port);
    auto request = BuildQueryRequest(entry.request_sequence);
    sendto(socket, reinterpret_cast<const char*>(request.data()), static_cast<int>(request.size()), 0,
           reinterpret_cast<const sockaddr*>(&to), sizeof(to));
  });
}

void ServerQuery::ReceiveAvailable(uintptr_t socket) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(socket, &readable);
  long wait_us = static_cast<long>(std::chrono::microseconds(options_.poll_wait).count());
  timeval wait{wait_us / 1000000, wait_us % 1000000};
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
  for (size_t i = 0; i < options_.receive_batch; ++i) {
    uint8_t buffer[kQueryReplyMax];
    sockaddr_in from{};
    int from_size = sizeof(from);
    int got = recvfrom(socket, reinterpret_cast<char*>(buffer), sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from),
                       &from_size);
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
