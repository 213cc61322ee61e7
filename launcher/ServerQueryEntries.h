#pragma once
// The server query's entries and the rules the worker applies to them; times are steady-clock
// nanoseconds handed in by the caller, so every rule can be driven without waiting.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launcher/HostPort.h"
#include "launcher/ServerQueryReply.h"

namespace qor::launcher {

enum QueryStatus : int {
  kQueryQuerying = 0,
  kQueryAnswered = 1,
  kQueryNotResponding = 2,
  kQueryInvalidAddress = 3,
};

struct ServerInfo {
  std::string address;
  int status = kQueryQuerying;
  uint32_t protocol = 0;
  uint8_t edition = 2;
  uint16_t players = 0;
  uint16_t max_players = 0;
  std::string name;
  uint8_t world = 1;
  std::string tags;
  int ping = 0;
  bool has_ping = false;
};

struct QueryEntry {
  ServerInfo info;
  std::string host;
  uint16_t port = kDefaultServerPort;
  bool resolved = false;
  uint32_t ipv4 = 0;  // network byte order
  uint32_t request_sequence = 0;
  int64_t send_time = 0;
  int64_t last_answer_time = 0;
};

// The new list in the order given; an address already held keeps its entry as it is.
std::vector<QueryEntry> MergeQueryEntries(const std::vector<QueryEntry>& current,
                                          const std::vector<std::string>& addresses);

struct PendingLookup {
  std::string address;
  std::string host;
};

// Entries still to resolve, each address once.
std::vector<PendingLookup> CollectUnresolved(const std::vector<QueryEntry>& entries);

// A failed lookup (nullopt) shows not responding; the host is tried again next round.
void ApplyLookup(std::vector<QueryEntry>& entries, const std::string& address, std::optional<uint32_t> ipv4);

// Every resolved entry gets the next sequence and `now` as its send time, then goes to `send`.
void StampRequests(std::vector<QueryEntry>& entries, uint32_t& next_sequence, int64_t now,
                   const std::function<void(const QueryEntry&)>& send);

// The reply counts for entries whose sequence and address both match the sender.
void ApplyReply(std::vector<QueryEntry>& entries, const QueryReply& reply, uint32_t sender_ipv4, uint16_t sender_port,
                int64_t now);

// Requests unanswered for longer than `timeout_ns` show not responding.
void ExpireRequests(std::vector<QueryEntry>& entries, int64_t now, int64_t timeout_ns);

}  // namespace qor::launcher
