#include "tests/peers/query_responder/QueryResponder.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <stdexcept>

namespace qor::test {
namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutText(std::vector<uint8_t>& out, const std::string& text) {
  PutU16(out, static_cast<uint16_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

SOCKET BindLoopback(uint16_t& port) {
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) throw std::runtime_error("responder: no socket");
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof(local);
  if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
    closesocket(s);
    throw std::runtime_error("responder: cannot bind");
  }
  port = ntohs(local.sin_port);
  return s;
}

}  // namespace

std::vector<uint8_t> EncodeReply(const ResponderPlan& plan, uint32_t sequence) {
  std::vector<uint8_t> out{'Q', 'O', 'R', 'I'};
  PutU32(out, sequence);
  PutU32(out, plan.protocol);
  out.push_back(plan.edition);
  PutU16(out, plan.players);
  PutU16(out, plan.maxPlayers);
  PutText(out, plan.name);
  out.push_back(plan.world);
  if (plan.tags) PutText(out, *plan.tags);
  out.insert(out.end(), plan.trailing.begin(), plan.trailing.end());
  return out;
}

QueryResponder::QueryResponder(size_t portCount) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  for (size_t i = 0; i < portCount; ++i) {
    uint16_t port = 0;
    sockets_.push_back(BindLoopback(port));
    ports_.push_back(port);
  }
  otherSocket_ = BindLoopback(otherPort_);
  worker_ = std::thread([this] { Run(); });
}

QueryResponder::~QueryResponder() {
  running_ = false;
  worker_.join();
  for (uintptr_t s : sockets_) closesocket(s);
  closesocket(otherSocket_);
  WSACleanup();
}

void QueryResponder::SetPlan(const ResponderPlan& plan) {
  std::lock_guard lock(mutex_);
  plan_ = plan;
  answers_ = 0;
}

std::vector<SeenRequest> QueryResponder::Seen() {
  std::lock_guard lock(mutex_);
  return seen_;
}

size_t QueryResponder::SeenCount() {
  std::lock_guard lock(mutex_);
  return seen_.size();
}

void QueryResponder::SendDue() {
  std::lock_guard lock(mutex_);
  auto now = std::chrono::steady_clock::now();
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->due > now) {
      ++it;
      continue;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = it->ipv4;
    to.sin_port = it->port;
    SOCKET from = it->fromOtherPort ? otherSocket_ : sockets_[it->socketIndex];
    sendto(from, reinterpret_cast<const char*>(it->bytes.data()), static_cast<int>(it->bytes.size()), 0,
           reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    it = pending_.erase(it);
  }
}

void QueryResponder::Run() {
  std::vector<WSAPOLLFD> polls(sockets_.size());
  for (size_t i = 0; i < sockets_.size(); ++i) polls[i] = {sockets_[i], POLLRDNORM, 0};
  while (running_) {
    SendDue();
    for (WSAPOLLFD& p : polls) p.revents = 0;
    if (WSAPoll(polls.data(), static_cast<ULONG>(polls.size()), 5) <= 0) continue;
    for (size_t i = 0; i < polls.size(); ++i) {
      if (!(polls[i].revents & POLLRDNORM)) continue;
      uint8_t buffer[64];
      sockaddr_in from{};
      int fromSize = sizeof(from);
      int got = recvfrom(sockets_[i], reinterpret_cast<char*>(buffer), sizeof(buffer), 0,
                         reinterpret_cast<sockaddr*>(&from), &fromSize);
      if (got != 8 || std::memcmp(buffer, "QORQ", 4) != 0) continue;
      uint32_t sequence = buffer[4] | (buffer[5] << 8) | (buffer[6] << 16) | (static_cast<uint32_t>(buffer[7]) << 24);
      std::lock_guard lock(mutex_);
      seen_.push_back({i, sequence});
      if (plan_.silent || (plan_.maxAnswers >= 0 && answers_ >= plan_.maxAnswers)) continue;
      ++answers_;
      pending_.push_back({std::chrono::steady_clock::now() + plan_.delay, i, from.sin_addr.s_addr, from.sin_port,
                          EncodeReply(plan_, sequence + static_cast<uint32_t>(plan_.sequenceShift)),
                          plan_.fromOtherPort});
    }
    SendDue();
  }
}

}  // namespace qor::test
