#include "launcher/ServerQueryEntries.h"

#include <set>
#include <string_view>

namespace qor::launcher {
namespace {

QueryEntry NewEntry(const std::string& address) {
  QueryEntry entry;
  entry.info.address = address;
  if (!ParseHostPort(address, entry.host, entry.port)) entry.info.status = kQueryInvalidAddress;
  return entry;
}

}  // namespace

std::vector<QueryEntry> MergeQueryEntries(const std::vector<QueryEntry>& current,
                                          const std::vector<std::string>& addresses) {
  std::vector<QueryEntry> merged;
  merged.reserve(addresses.size());
  for (const std::string& address : addresses) {
    const QueryEntry* kept = nullptr;
    for (const QueryEntry& entry : current) {
      if (entry.info.address == address) {
        kept = &entry;
        break;
      }
    }
    merged.push_back(kept ? *kept : NewEntry(address));
  }
  return merged;
}

std::vector<std::string> HostsToResolve(const std::vector<QueryEntry>& entries) {
  std::vector<std::string> hosts;
  std::set<std::string_view> listed;
  for (const QueryEntry& entry : entries) {
    if (entry.resolved || entry.info.status == kQueryInvalidAddress) continue;
    if (listed.insert(entry.host).second) hosts.push_back(entry.host);
  }
  return hosts;
}

void ApplyLookup(std::vector<QueryEntry>& entries, const std::string& host, std::optional<uint32_t> ipv4) {
  for (QueryEntry& entry : entries) {
    if (entry.resolved || entry.host != host || entry.info.status == kQueryInvalidAddress) continue;
    entry.resolved = ipv4.has_value();
    entry.ipv4 = ipv4.value_or(0);
    if (!ipv4) entry.info.status = kQueryNotResponding;
  }
}

void StampRequests(std::vector<QueryEntry>& entries, uint32_t& nextSequence, int64_t now,
                   const std::function<void(const QueryEntry&)>& send,
                   const std::function<bool(const QueryEntry&)>& which) {
  for (QueryEntry& entry : entries) {
    if (!entry.resolved || (which && !which(entry))) continue;
    entry.requestSequence = nextSequence++;
    entry.sendTime = now;
    send(entry);
  }
}

void ApplyReply(std::vector<QueryEntry>& entries, const QueryReply& reply, uint32_t senderIpv4, uint16_t senderPort,
                int64_t now) {
  for (QueryEntry& entry : entries) {
    if (!entry.resolved || entry.requestSequence != reply.sequence || entry.ipv4 != senderIpv4 ||
        entry.port != senderPort) {
      continue;
    }
    ServerInfo& info = entry.info;
    info.status = kQueryAnswered;
    info.protocol = reply.protocol;
    info.edition = reply.edition;
    info.players = reply.players;
    info.maxPlayers = reply.maxPlayers;
    info.name = reply.name;
    info.world = reply.world;
    info.tags = reply.tags;
    info.ping = static_cast<int>((now - entry.sendTime) / 1000000);
    info.hasPing = true;
    entry.lastAnswerTime = now;
  }
}

void ExpireRequests(std::vector<QueryEntry>& entries, int64_t now, int64_t timeoutNs) {
  for (QueryEntry& entry : entries) {
    if (!entry.resolved || entry.sendTime == 0 || entry.lastAnswerTime >= entry.sendTime) continue;
    if (now - entry.sendTime <= timeoutNs) continue;
    entry.info.status = kQueryNotResponding;
    entry.info.hasPing = false;
  }
}

}  // namespace qor::launcher
