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
  uint16_t maxPlayers = 0;
  std::string name;
  uint8_t world = 1;
  std::string tags;
  int ping = 0;
  bool hasPing = false;
};

struct QueryEntry {
  ServerInfo info;
  std::string host;
  uint16_t port = kDefaultServerPort;
  bool resolved = false;
  uint32_t ipv4 = 0;  // network byte order
  uint32_t requestSequence = 0;
  int64_t sendTime = 0;
  int64_t lastAnswerTime = 0;
};

// The new list in the order given; an address already held keeps its entry as it is.
std::vector<QueryEntry> MergeQueryEntries(const std::vector<QueryEntry>& current,
                                          const std::vector<std::string>& addresses);

// The hosts of the entries still to resolve, each once, in list order.
std::vector<std::string> HostsToResolve(const std::vector<QueryEntry>& entries);

// The lookup of a host, for every unresolved entry of it. A failed one (nullopt) shows not responding; the
// host is tried again in a later round.
void ApplyLookup(std::vector<QueryEntry>& entries, const std::string& host, std::optional<uint32_t> ipv4);

// Every resolved entry (of those `which` takes, when given) gets the next sequence and `now` as its send time,
// then goes to `send`.
void StampRequests(std::vector<QueryEntry>& entries, uint32_t& nextSequence, int64_t now,
                   const std::function<void(const QueryEntry&)>& send,
                   const std::function<bool(const QueryEntry&)>& which = {});

// The reply counts for entries whose sequence and address both match the sender.
void ApplyReply(std::vector<QueryEntry>& entries, const QueryReply& reply, uint32_t senderIpv4, uint16_t senderPort,
                int64_t now);

// Requests unanswered for longer than `timeoutNs` show not responding.
void ExpireRequests(std::vector<QueryEntry>& entries, int64_t now, int64_t timeoutNs);

}  // namespace qor::launcher
