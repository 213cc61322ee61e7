#include "launcher/ServerQueryEntries.h"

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

std::vector<PendingLookup> CollectUnresolved(const std::vector<QueryEntry>& entries) {
  std::vector<PendingLookup> pending;
  for (const QueryEntry& entry : entries) {
    if (entry.resolved || entry.info.status == kQueryInvalidAddress) continue;
    bool listed = false;
    for (const PendingLookup& lookup : pending) listed = listed || lookup.address == entry.info.address;
    if (!listed) pending.push_back({entry.info.address, entry.host});
  }
  return pending;
}

void ApplyLookup(std::vector<QueryEntry>& entries, const std::string& address, std::optional<uint32_t> ipv4) {
  for (QueryEntry& entry : entries) {
    if (entry.info.address != address || entry.info.status == kQueryInvalidAddress) continue;
    entry.resolved = ipv4.has_value();
    entry.ipv4 = ipv4.value_or(0);
    if (!ipv4) entry.info.status = kQueryNotResponding;
  }
}

void StampRequests(std::vector<QueryEntry>& entries, uint32_t& next_sequence, int64_t now,
                   const std::function<void(const QueryEntry&)>& send) {
  for (QueryEntry& entry : entries) {
    if (!entry.resolved) continue;
    entry.request_sequence = next_sequence++;
    entry.send_time = now;
    send(entry);
  }
}

void ApplyReply(std::vector<QueryEntry>& entries, const QueryReply& reply, uint32_t sender_ipv4, uint16_t sender_port,
                int64_t now) {
  for (QueryEntry& entry : entries) {
    if (!entry.resolved || entry.request_sequence != reply.sequence || entry.ipv4 != sender_ipv4 ||
        entry.port != sender_port) {
      continue;
    }
    ServerInfo& info = entry.info;
    info.status = kQueryAnswered;
    info.protocol = reply.protocol;
    info.edition = reply.edition;
    info.players = reply.players;
    info.max_players = reply.max_players;
    info.name = reply.name;
    info.world = reply.world;
    info.tags = reply.tags;
    info.ping = static_cast<int>((now - entry.send_time) / 1000000);
    info.has_ping = true;
    entry.last_answer_time = now;
  }
}

void ExpireRequests(std::vector<QueryEntry>& entries, int64_t now, int64_t timeout_ns) {
  for (QueryEntry& entry : entries) {
    if (!entry.resolved || entry.send_time == 0 || entry.last_answer_time >= entry.send_time) continue;
    if (now - entry.send_time <= timeout_ns) continue;
    entry.info.status = kQueryNotResponding;
    entry.info.has_ping = false;
  }
}

}  // namespace qor::launcher
